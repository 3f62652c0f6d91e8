/*
 * Splits a storage address by walking its chamber's format and the description in step: both are
 * cut at each '-', and the name at one position of the format picks the slot that takes the piece
 * at the same position of the description. Names are matched without outer blanks and letter case,
 * while values are stored untrimmed. A mismatch anywhere gives nullopt for the whole address, not
 * a partly filled result.
 */
#include "plantdb/address_format.h"

#include <vector>

namespace plantdb {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> pieces(std::string_view text) {
    std::vector<std::string_view> result;
    for (std::size_t start = 0;;) {
        const std::size_t dash = text.find('-', start);
        // For the last piece dash is npos, and substr cuts the oversized count at the end of the
        // text. "A--B" gives "A", "" and "B"; an empty text gives one empty piece.
        result.push_back(text.substr(start, dash - start));
        if (dash == std::string_view::npos) return result;
        start = dash + 1;
    }
}

// Folds ASCII letters of `a` only, so `b` has to be passed in upper case.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != b[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<AddressPart> addressPartByName(std::string_view name) {
    if (equalsIgnoringCase(name, "RUA")) return AddressPart::Rua;
    if (equalsIgnoringCase(name, "COLUNA")) return AddressPart::Coluna;
    if (equalsIgnoringCase(name, "NIVEL")) return AddressPart::Nivel;
    return std::nullopt;
}

std::optional<AddressParts> splitAddress(std::string_view format, std::string_view description) {
    const auto names = pieces(format);
    const auto values = pieces(description);
    if (names.size() != values.size()) return std::nullopt;

    AddressParts parts;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto part = addressPartByName(trimmed(names[i]));
        if (!part) return std::nullopt;
        auto& slot = parts[static_cast<std::size_t>(*part)];
        // A filled slot means that the format names a part twice, as "RUA-RUA" does.
        if (slot || trimmed(values[i]).empty()) return std::nullopt;
        slot = std::string(values[i]);
    }
    return parts;
}

}  // namespace plantdb
