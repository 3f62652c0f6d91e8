#include "plantdb/database.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "plantdb/sqlite/schema.h"
#include "plantdb/sqlite/sqlite_util.h"

namespace plantdb {

void removeDatabaseFiles(const std::string& path, bool journalsOnly) {
    std::error_code ignored;
    for (const char* suffix : {"-wal", "-shm", "-journal", ""})
        if (*suffix || !journalsOnly) std::filesystem::remove(path + suffix, ignored);
}

GenerationSummary createDatabase(const std::string& path, const GeneratorOptions& options) {
    // SQLite gives the journal files the mode of the database file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) throw std::runtime_error(path + " already exists");
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    }
    ::close(fd);

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        removeDatabaseFiles(path);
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
        db = nullptr;
        // Written without syncs: the file must be on disk before it takes the target's name.
        const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const bool synced = file >= 0 && ::fsync(file) == 0;
        const int syncError = errno;
        if (file >= 0) ::close(file);
        if (!synced)
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(syncError));
        return summary;
    } catch (...) {
        if (db) sqlite3_close(db);
        removeDatabaseFiles(path);
        throw;
    }
}

}  // namespace plantdb
