#pragma once
// Per-connection memo of split storage addresses for DADOS_ENDERECO, which the pallet report
// may call once per lot row. Entries are dropped as soon as the database changes (through this
// connection or any other), so a changed address format or description is seen at once.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "plantdb/address_format.h"

struct sqlite3;

namespace plantdb {

class AddressMemo {
  public:
    // Result for one (chamber, description): the parts, or nullopt when the chamber is unknown
    // or the description does not fit the chamber's format.
    using Entry = std::optional<AddressParts>;

    // Clears the memo when the main database changed since it was filled.
    void dropIfStale(sqlite3* db);

    // nullptr when (chamber, description) is not memoised.
    const Entry* find(std::int64_t chamber, std::string_view description) const;
    const Entry& remember(std::int64_t chamber, std::string_view description, Entry entry);

    // The chamber's FORMATO_ENDERECO as last read: nullptr when not memoised; a memoised
    // nullopt means no such chamber or a NULL format.
    const std::optional<std::string>* format(std::int64_t chamber) const;
    void rememberFormat(std::int64_t chamber, std::optional<std::string> format);

  private:
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    using Descriptions = std::unordered_map<std::string, Entry, StringHash, std::equal_to<>>;

    struct Stamp {
        unsigned dataVersion = 0;
        std::int64_t totalChanges = -1;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(sqlite3* db);

    Stamp stamp_;
    std::size_t size_ = 0;
    std::unordered_map<std::int64_t, Descriptions> entries_;
    std::unordered_map<std::int64_t, std::optional<std::string>> formats_;
};

}  // namespace plantdb
