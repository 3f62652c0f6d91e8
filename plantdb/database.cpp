#include "plantdb/database.h"

#include <filesystem>
#include <stdexcept>

#include "plantdb/schema.h"
#include "plantdb/sqlite_util.h"

namespace plantdb {

void removeDatabaseFiles(const std::string& path) {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(path + suffix, ignored);
}

GenerationSummary createDatabase(const std::string& path, const GeneratorOptions& options) {
    if (std::filesystem::exists(path)) throw std::runtime_error(path + " already exists");

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + path + ": " + message);
    }
    try {
        exec(db, "PRAGMA journal_mode = WAL");
        // A fresh file that is removed on failure needs no durability while it is written.
        exec(db, "PRAGMA synchronous = OFF");
        exec(db, "PRAGMA cache_size = -131072");  // 128 MiB
        exec(db, "PRAGMA temp_store = MEMORY");
        createSchema(db);
        const GenerationSummary summary = generate(db, options);
        exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        if (sqlite3_close(db) != SQLITE_OK) throw SqliteError(sqlite3_errmsg(db));
        return summary;
    } catch (...) {
        sqlite3_close(db);
        removeDatabaseFiles(path);
        throw;
    }
}

}  // namespace plantdb
