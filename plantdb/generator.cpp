/*
 * Fills the plant database with demo rows and keeps the row generation apart from the storage.
 * generateRows checks the sizes and runs the three steps against an abstract PlantWriter. generate
 * supplies a writer for SQLite, which builds one INSERT per table, and wraps the run in a
 * transaction with the bulk indexes removed meanwhile.
 */
#include "plantdb/generator.h"

#include <stdexcept>
#include <string>

#include "plantdb/generator_parts.h"
#include "plantdb/sqlite/schema.h"
#include "plantdb/sqlite/sqlite_util.h"

namespace plantdb {

namespace {

// Rows as INSERT statements on the embedded database.
class SqliteRowSink : public RowSink {
  public:
    SqliteRowSink(sqlite3* db, const std::string& sql) : insert_(db, sql) {}
    RowSink& bind(int column, std::int64_t value) override {
        insert_.bind(column, value);
        return *this;
    }
    RowSink& bind(int column, double value) override {
        insert_.bind(column, value);
        return *this;
    }
    RowSink& bind(int column, std::string_view text) override {
        insert_.bind(column, text);
        return *this;
    }
    // Dates go into the embedded database as plain day numbers, with the time of day as the
    // fraction.
    RowSink& bindDate(int column, double dayNumber) override {
        insert_.bind(column, dayNumber);
        return *this;
    }
    RowSink& bindBlob(int column, const void* data, int size) override {
        insert_.bindBlob(column, data, size);
        return *this;
    }
    // The steps reuse one sink for many rows and skip the bind for a NULL column, so they count on
    // no value of the previous row surviving this call.
    void run() override { insert_.run(); }

  private:
    Statement insert_;
};

class SqliteWriter : public PlantWriter {
  public:
    explicit SqliteWriter(sqlite3* db) : db_(db) {}
    std::unique_ptr<RowSink> table(std::string_view table,
                                   const std::vector<std::string_view>& columns) override {
        std::string names, values;
        // Columns {"A", "B"} give "(A, B) VALUES (?1, ?2)", so bind numbers start at 1 and follow
        // the order of the list.
        for (std::size_t i = 0; i < columns.size(); ++i) {
            names += (i ? ", " : "") + std::string(columns[i]);
            values += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        return std::make_unique<SqliteRowSink>(
            db_, "INSERT INTO " + std::string(table) + " (" + names + ") VALUES (" + values + ")");
    }

  private:
    sqlite3* db_;
};

}  // namespace

GenerationSummary generateRows(PlantWriter& writer, const GeneratorOptions& options) {
    if (options.pallets < 0 || options.pallets > kMaxPallets)
        throw std::invalid_argument("pallet count must be 0 to " + std::to_string(kMaxPallets));
    if (options.lotsPerPallet < 1 || options.lotsPerPallet > kMaxLotsPerPallet)
        throw std::invalid_argument("lots per pallet must be 1 to " +
                                    std::to_string(kMaxLotsPerPallet));
    if (options.passwordIterations < 1)
        throw std::invalid_argument("password iterations must be at least 1");

    GenerationSummary summary;
    SplitMix64 rng(options.seed);
    // Master data comes first because the other steps read the layout it returns. Only the stock
    // step draws from rng, so the seed does not affect the master data.
    detail::PlantLayout layout = detail::insertMasterData(writer, options, summary);
    detail::insertCredentials(writer, options, layout);
    detail::insertStock(writer, options, layout, rng, summary);
    return summary;
}

GenerationSummary generate(sqlite3* db, const GeneratorOptions& options) {
    GenerationSummary summary;
    // Outside the try block: if BEGIN fails, there is no transaction of ours to roll back.
    exec(db, "BEGIN");
    try {
        // Building the large indexes once at the end is much faster than keeping them up to
        // date row by row.
        dropBulkIndexes(db);
        SqliteWriter writer(db);
        summary = generateRows(writer, options);
        createBulkIndexes(db);
        exec(db, "COMMIT");
    } catch (...) {
        // Called directly with its result ignored, so a failing ROLLBACK cannot replace the error
        // being rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // The rows are already committed here, so an error no longer undoes them.
    exec(db, "ANALYZE");
    return summary;
}

}  // namespace plantdb
