#pragma once
// Internal steps of generate(): the fixed master data, the credentials and the random stock.

#include <cstdint>
#include <vector>

#include "plantdb/generator.h"
#include "plantdb/prng.h"
#include "plantdb/row_sink.h"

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
    std::vector<std::int64_t> companies;
    std::vector<ProductSlot> products;
    std::vector<ChamberSlots> chambers;
};

// Companies, warehouses, chambers with addresses sized for `options.pallets`, products.
PlantLayout insertMasterData(PlantWriter& writer, const GeneratorOptions& options,
                             GenerationSummary& summary);

// Users, the role DRAXO_USER, its grants and the users' company permissions.
void insertCredentials(PlantWriter& writer, const GeneratorOptions& options,
                       const PlantLayout& layout);

// Pallets and their lots.
void insertStock(PlantWriter& writer, const GeneratorOptions& options, PlantLayout& layout,
                 SplitMix64& rng, GenerationSummary& summary);

}  // namespace plantdb::detail
