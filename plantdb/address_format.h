#pragma once
// Storage addresses of the cold chambers. A chamber's FORMATO_ENDERECO lists the part names
// RUA (street), COLUNA (shelf column) and NIVEL (level) joined by "-", in the order in which
// that chamber writes its address descriptions:
//
//   format 'RUA-COLUNA-NIVEL'   description "B-07-3"        RUA "B", COLUNA "07", NIVEL "3"
//   format 'RUA-NIVEL-COLUNA'   description "B - 3 - 07"    RUA "B ", NIVEL " 3 ", COLUNA " 07"
//   format 'RUA-NIVEL'          description "C-2"           RUA "C", NIVEL "2", no COLUNA
//
// Parts come back as written, blanks included; callers compare them after trimming.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace plantdb {

enum class AddressPart { Rua = 0, Coluna = 1, Nivel = 2 };

// "RUA", "COLUNA" or "NIVEL", in any letter case; anything else gives nullopt.
std::optional<AddressPart> addressPartByName(std::string_view name);

// The parts of one description, indexed by AddressPart; nullopt where the format has no such
// part.
using AddressParts = std::array<std::optional<std::string>, 3>;

// Splits a description by its chamber's format. nullopt when the format is not a list of
// distinct part names, or when the description does not hold exactly one non-blank piece per
// part of the format.
std::optional<AddressParts> splitAddress(std::string_view format, std::string_view description);

}  // namespace plantdb
