#pragma once
// Deterministic demo data for the plant database: the same options give the same plant, row
// for row, on every machine (the credential tables excepted: their salts are random).
//
//   sqlite3* db = ...;                      // empty database
//   plantdb::createSchema(db);
//   plantdb::GeneratorOptions options;      // 40 pallets, about 30 lots each
//   options.users = {{"DEMO", "secret", {}}};
//   options.rolePassword = "...";
//   plantdb::generate(db, options);
//
// The plant: companies 1, 2, 3 and 10 (1 and 10 with a logo picture, 2 without, 3 with bytes
// that are no picture); warehouses of each company plus one shared warehouse without company;
// active and inactive chambers whose addresses follow different formats (one writes blanks
// around the parts, one lower-case streets, one has no columns); products with Portuguese
// names, a few without description; pallets in every status, some without address; lots
// shipped and cancelled, a few without quantity; weights in kilograms with 3 decimals;
// production and validity dates with times of day, up to 120 days before referenceDay.

#include <cstdint>
#include <string>
#include <vector>

#include "plantdb/password_hash.h"
#include "platform/core/day_number.h"

struct sqlite3;

namespace plantdb {

struct UserAccount {
    std::string name;  // logon name; stored in upper case
    std::string password;
    std::vector<std::int64_t> companies;  // companies the user may see; empty: every company
};

// Largest plant the generator makes (up to about 117 million lots).
inline constexpr int kMaxPallets = 1'000'000;
inline constexpr int kMaxLotsPerPallet = 100;

struct GeneratorOptions {
    std::uint64_t seed = 1;
    int pallets = 40;
    int lotsPerPallet = 30;  // average; a complete pallet holds 7/6 of it (35 for 30)
    int referenceDay =
        static_cast<int>(platform::core::dayNumber(2025, 3, 14));  // the plant's "today"
    std::vector<UserAccount> users;  // each is granted the role DRAXO_USER
    std::string rolePassword;        // of DRAXO_USER; empty: the role cannot be enabled
    int passwordIterations = kDefaultPasswordIterations;
};

struct GenerationSummary {
    std::int64_t companies = 0;
    std::int64_t chambers = 0;
    std::int64_t addresses = 0;
    std::int64_t products = 0;
    std::int64_t pallets = 0;
    std::int64_t lots = 0;
};

class PlantWriter;

// Writes the generated rows through `writer`, table by table, in a fixed order (master data,
// credentials, stock); transactions, indexes and statistics are the caller's. Throws
// std::invalid_argument for bad sizes, and whatever the writer throws.
GenerationSummary generateRows(PlantWriter& writer, const GeneratorOptions& options);

// Fills a database that createSchema() has just made, in one transaction, then runs ANALYZE.
// Throws SqliteError (the transaction is rolled back) or std::invalid_argument for bad sizes.
GenerationSummary generate(sqlite3* db, const GeneratorOptions& options);

}  // namespace plantdb
