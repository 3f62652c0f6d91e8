#include "plantdb/generator.h"

#include <stdexcept>
#include <string>

#include "plantdb/generator_parts.h"
#include "plantdb/schema.h"
#include "plantdb/sqlite_util.h"

namespace plantdb {

GenerationSummary generate(sqlite3* db, const GeneratorOptions& options) {
    if (options.pallets < 0 || options.pallets > kMaxPallets)
        throw std::invalid_argument("pallet count must be 0 to " + std::to_string(kMaxPallets));
    if (options.lotsPerPallet < 1 || options.lotsPerPallet > kMaxLotsPerPallet)
        throw std::invalid_argument("lots per pallet must be 1 to " + std::to_string(kMaxLotsPerPallet));
    if (options.passwordIterations < 1)
        throw std::invalid_argument("password iterations must be at least 1");

    GenerationSummary summary;
    SplitMix64 rng(options.seed);
    exec(db, "BEGIN");
    try {
        // Building the large indexes once at the end is much faster than keeping them up to
        // date row by row.
        dropBulkIndexes(db);
        detail::PlantLayout layout = detail::insertMasterData(db, options, summary);
        detail::insertCredentials(db, options);
        detail::insertStock(db, options, layout, rng, summary);
        createBulkIndexes(db);
        exec(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    exec(db, "ANALYZE");
    return summary;
}

}  // namespace plantdb
