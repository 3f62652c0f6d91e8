#pragma once
// A complete plant database file in one call: schema, generated plant and planner statistics,
// in WAL journal mode.
//
//   plantdb::GeneratorOptions options;
//   options.pallets = 20000;
//   auto summary = plantdb::createDatabase("/tmp/plant.db", options);

#include <string>

#include "plantdb/generator.h"

namespace plantdb {

// Removes a database file with its WAL, shared-memory and journal files, where present; with
// `journalsOnly` the database file itself stays.
void removeDatabaseFiles(const std::string& path, bool journalsOnly = false);

// Creates `path`, which must not exist yet (std::runtime_error otherwise), readable and
// writable by its owner only: it holds password hashes. On failure the partly written file is
// removed and the error is rethrown.
GenerationSummary createDatabase(const std::string& path, const GeneratorOptions& options);

}  // namespace plantdb
