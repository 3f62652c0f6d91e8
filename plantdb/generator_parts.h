#pragma once
// Internal steps of generate(): the fixed master data, the credentials and the random stock.

#include <cstdint>
#include <vector>

#include "plantdb/generator.h"
#include "plantdb/prng.h"

namespace plantdb::detail {

struct ProductSlot {
    std::int64_t sequencial;
    int shelfLifeDays;
};

// The addresses of one chamber, handed out to pallets in order.
struct ChamberSlots {
    int share;  // relative number of pallets stored in the chamber
    std::vector<std::int64_t> addressIds;
    std::size_t next = 0;
};

struct PlantLayout {
    std::vector<ProductSlot> products;
    std::vector<ChamberSlots> chambers;
};

// Companies, warehouses, chambers with addresses sized for `options.pallets`, products.
PlantLayout insertMasterData(sqlite3* db, const GeneratorOptions& options,
                             GenerationSummary& summary);

// Users, the role DRAXO_USER, its grants and the users' company permissions.
void insertCredentials(sqlite3* db, const GeneratorOptions& options);

// Pallets and their lots.
void insertStock(sqlite3* db, const GeneratorOptions& options, PlantLayout& layout,
                 SplitMix64& rng, GenerationSummary& summary);

}  // namespace plantdb::detail
