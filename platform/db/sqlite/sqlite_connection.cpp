#include "platform/db/sqlite/sqlite_connection.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <array>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/core/day_number.h"
#include "platform/db/db_error.h"
#include "platform/db/oracle/bound_params.h"
#include "platform/db/oracle/formats.h"
#include "platform/db/sqlite/engine_errors.h"
#include "platform/db/sqlite/number_value.h"
#include "platform/db/sqlite/sqlite_dialect.h"

namespace platform::db::sqlite {

using oracle::dayNumberOf;
using oracle::Decimal;
using oracle::fieldTypeOf;
using oracle::findParam;
using oracle::Routine;
using oracle::SqlType;
using oracle::sqlTypeOf;
using oracle::StmtKind;
namespace ora = oracle::ora;

namespace {

void bind(sqlite3_stmt* st, int index, const ParamValue& p) {
    const QVariant& v = p.value;
    if (v.isNull() || !v.isValid()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (p.type) {
        case FieldType::Float:
            sqlite3_bind_double(st, index, v.toDouble());
            return;
        case FieldType::Integer:
            sqlite3_bind_int64(st, index, v.toLongLong());
            return;
        case FieldType::DateTime:
            sqlite3_bind_double(st, index, dayNumberOf(v));
            return;
        case FieldType::Blob: {
            QByteArray b = v.toByteArray();
            sqlite3_bind_blob(st, index, b.constData(), static_cast<int>(b.size()),
                              SQLITE_TRANSIENT);
            return;
        }
        default: {
            // The server takes an empty text as NULL.
            QByteArray s = v.toString().toUtf8();
            // SQLite's text functions stop at a NUL: the value would be compared cut short.
            if (s.contains('\0'))
                throw DbError::oracle(
                    911, "invalid character: NUL (character code 0) in the value of :" + p.name);
            if (s.isEmpty())
                sqlite3_bind_null(st, index);
            else
                sqlite3_bind_text(st, index, s.constData(), static_cast<int>(s.size()),
                                  SQLITE_TRANSIENT);
            return;
        }
    }
}

// A NUMBER of more than 15 digits (or a text where a number is due): its double, and its
// exact digits for printing.
void storeLongNumber(sqlite3_stmt* st, int col, RowCache& rows, int row) {
    const void* p = sqlite3_column_blob(st, col);
    int n = sqlite3_column_bytes(st, col);
    if (p && isNumberCarrier(p, n)) {
        auto d = Decimal::parse(carrierText(p, n));
        if (d) return rows.setRealExact(row, col, d->toDouble(), carrierText(p, n));
    }
    rows.setReal(row, col, sqlite3_column_double(st, col));
}

// Reads a result cell by the column's static type.
void storeCell(sqlite3_stmt* st, int col, SqlType type, RowCache& rows, int row) {
    int storage = sqlite3_column_type(st, col);
    if (storage == SQLITE_NULL) return;
    switch (type) {
        case SqlType::Number:
        case SqlType::Date:
            if (storage == SQLITE_INTEGER)
                rows.setInteger(row, col, sqlite3_column_int64(st, col));
            else if (storage == SQLITE_FLOAT)
                rows.setReal(row, col, sqlite3_column_double(st, col));
            else
                storeLongNumber(st, col, rows, row);
            return;
        case SqlType::Text:
            if (storage == SQLITE_FLOAT) {
                rows.setText(row, col, ora::numberText(sqlite3_column_double(st, col)));
            } else if (storage == SQLITE_BLOB) {
                const void* p = sqlite3_column_blob(st, col);
                int n = sqlite3_column_bytes(st, col);
                if (p && isNumberCarrier(p, n))
                    rows.setText(row, col, carrierText(p, n));
                else
                    rows.setBlob(
                        row, col,
                        std::string_view(static_cast<const char*>(p), static_cast<size_t>(n)));
            } else {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
                rows.setText(row, col,
                             std::string_view(p ? p : "",
                                              static_cast<size_t>(sqlite3_column_bytes(st, col))));
            }
            return;
        default:
            if (storage == SQLITE_INTEGER)
                rows.setInteger(row, col, sqlite3_column_int64(st, col));
            else if (storage == SQLITE_FLOAT)
                rows.setReal(row, col, sqlite3_column_double(st, col));
            else if (storage == SQLITE_BLOB) {
                const char* p = static_cast<const char*>(sqlite3_column_blob(st, col));
                rows.setBlob(row, col,
                             std::string_view(p ? p : "",
                                              static_cast<size_t>(sqlite3_column_bytes(st, col))));
            } else {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
                rows.setText(row, col,
                             std::string_view(p ? p : "",
                                              static_cast<size_t>(sqlite3_column_bytes(st, col))));
            }
            return;
    }
}

}  // namespace

static bool finalizeIdle(sqlite3_stmt*& st) {
    if (sqlite3_stmt_busy(st)) return false;
    sqlite3_finalize(st);
    st = nullptr;
    return true;
}

// The first bytes of a database file: its header. Throws for a file that is there but is no
// database (empty, text, anything else), before the engine opens it: opened, such a file would
// get journal files beside it. nullopt when the file cannot be read here (the engine says why).
static std::optional<std::array<unsigned char, 100>> databaseHeader(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::array<unsigned char, 100> header{};
    const ssize_t got = ::read(fd, header.data(), header.size());
    ::close(fd);
    if (got != static_cast<ssize_t>(header.size()) ||
        std::memcmp(header.data(), "SQLite format 3", 16) != 0)
        throw DbError::oracle(12154, "TNS:could not resolve the connect identifier specified (" +
                                         path + " is not a plant database file)");
    return header;
}

// How to open a database file this process may not be able to write. A file it cannot write is
// opened for reading; in a folder it cannot write (a read-only medium, another user's folder)
// no one can keep a WAL journal beside the file, so it is also read as immutable, without the
// shared-memory file SQLite would otherwise fail to create ("attempt to write a readonly
// database"). So is a WAL file it cannot write that no session has open (no journal files
// beside it): a reader would otherwise leave journal files of its own there, which the file's
// owner could then not use.
static std::pair<std::string, int> openTarget(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const bool exists = ::access(path.c_str(), F_OK) == 0;
    const auto header = exists ? databaseHeader(path) : std::nullopt;
    const bool folderWritable = ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
    if (!exists || (folderWritable && ::access(path.c_str(), W_OK) == 0))
        return {path, SQLITE_OPEN_READWRITE};
    const bool wal = header && (*header)[18] == 2 && (*header)[19] == 2;
    const bool journals = ::access((path + "-wal").c_str(), F_OK) == 0 ||
                          ::access((path + "-shm").c_str(), F_OK) == 0;
    if (folderWritable && (!wal || journals)) return {path, SQLITE_OPEN_READONLY};
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[static_cast<unsigned char>(c) >> 4];
            uri += hex[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    return {uri + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI};
}

SqliteConnection::SqliteConnection(const std::string& path, const std::string& user,
                                   const std::string& password)
    : statements_(kCachedStatements, finalizeIdle) {
    const auto [target, mode] = openTarget(path);
    int rc = sqlite3_open_v2(target.c_str(), &db_, mode | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError::oracle(
            12154, "TNS:could not resolve the connect identifier specified (" + path + ")");
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    // A double-quoted name is always a name, never a string literal.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    try {
        exec("PRAGMA case_sensitive_like = ON");
        exec("PRAGMA foreign_keys = ON");
        // Pages read through a memory map rather than copied by a read call each: the calls and
        // copies are 5 to 10% of the report query's processor time over a large plant. 64 MiB
        // gains as much as a map of the whole plant on 100,000 pallets (bench_batch_pdf
        // --mmap-sweep) while the process's resident size stays at a third of it.
        exec("PRAGMA mmap_size = 67108864");
        std::string upper = user;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ora_.user = upper;
        registerOracleFunctions(db_, &ora_);
        std::vector<Routine> routines;
        if (ServerExtension* ext = serverExtension()) {
            ext->authenticate(db_, user, password);
            server_ = ext->attach(db_, upper);
            routines = ext->routines();
        }
        catalog_ = std::make_unique<SqliteCatalog>(db_, std::move(routines));
        // A changed schema makes the prepared statements stale with the translations.
        translations_ = std::make_unique<oracle::TranslationCache>(
            *catalog_, sqliteDialect(), kCachedStatements, [this] { statements_.clear(); });
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteConnection::~SqliteConnection() {
    if (!db_) return;
    statements_.clear();
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    server_.reset();
    sqlite3_close_v2(db_);
}

void SqliteConnection::exec(const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw engineError(db_, msg, sqlite3_extended_errcode(db_));
    }
}

void SqliteConnection::fail(int rc) {
    throw engineError(db_, sqlite3_errmsg(db_),
                      sqlite3_extended_errcode(db_) ? sqlite3_extended_errcode(db_) : rc);
}

bool SqliteConnection::inTransaction() const { return !sqlite3_get_autocommit(db_); }

void SqliteConnection::commit() {
    if (inTransaction()) exec("COMMIT");
}

void SqliteConnection::rollback() {
    if (inTransaction()) exec("ROLLBACK");
}

const Translation& SqliteConnection::translation(const std::string& sql,
                                                 const std::vector<ParamValue>& params) {
    return *cachedTranslation(sql, params);
}

std::shared_ptr<const Translation> SqliteConnection::cachedTranslation(
    const std::string& sql, const std::vector<ParamValue>& params) {
    return translations_->get(sql, params);
}

// The cached statement for `sql`, or a new one; `owned` tells the caller to finalize it (the
// cached one is busy in an outer call).
sqlite3_stmt* SqliteConnection::prepare(const std::string& sql, bool& owned) {
    sqlite3_stmt** cached = statements_.find(sql);
    if (cached && !sqlite3_stmt_busy(*cached)) {
        sqlite3_reset(*cached);
        sqlite3_clear_bindings(*cached);
        owned = false;
        return *cached;
    }
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        fail(rc);
    }
    owned = cached != nullptr;
    if (!owned) statements_.insert(sql, st);
    return st;
}

// Whether a writing step changes rows (a DML statement), not only calls a routine.
bool SqliteConnection::changesRows(const Step& step) {
    if (step.kind != Step::Kind::Sql || !step.writes) return false;
    bool owned = false;
    sqlite3_stmt* st = prepare(step.sql, owned);
    const bool changes = !sqlite3_stmt_readonly(st);
    if (owned) sqlite3_finalize(st);
    return changes;
}

// The transaction for a statement that writes. One that changes rows takes the write lock at
// its start, waiting the busy timeout for it as every statement waits for a lock. The engine
// never waits when a transaction that has already read asks for the lock (two such could wait
// for each other), so such a transaction, which holds no change, is ended first: each statement
// reads the committed rows anyway. A running block's savepoint, or a statement still running
// (`running` aside), keeps the transaction as it is.
void SqliteConnection::beginWrite(bool changes, sqlite3_stmt* running) {
    const bool writable = sqlite3_db_readonly(db_, "main") == 0;
    if (changes && writable && blockDepth_ == 0 &&
        sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_READ) {
        bool busy = false;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s && !busy;
             s = sqlite3_next_stmt(db_, s))
            busy = s != running && sqlite3_stmt_busy(s);
        if (!busy) exec("COMMIT");
    }
    if (!inTransaction()) exec(changes && writable ? "BEGIN IMMEDIATE" : "BEGIN");
}

void SqliteConnection::runStep(const Step& step, const std::vector<ParamValue>& params,
                               RowCache* rows, const std::vector<ColumnInfo>* columns,
                               ExecResult& result) {
    switch (step.kind) {
        case Step::Kind::Commit:
            commit();
            return;
        case Step::Kind::Rollback:
            rollback();
            return;
        case Step::Kind::SetRole: {
            ServerExtension* ext = serverExtension();
            if (!ext || !server_)
                throw DbError::oracle(1919, "role '" + step.role + "' does not exist");
            ext->setRole(db_, *server_, step.role, step.password);
            return;
        }
        case Step::Kind::Sql:
            break;
    }
    bool owned = false;
    sqlite3_stmt* st = prepare(step.sql, owned);
    struct Finish {
        sqlite3_stmt* st;
        bool owned;
        ~Finish() {
            if (owned)
                sqlite3_finalize(st);
            else
                sqlite3_reset(st);
        }
    } finish{st, owned};
    if (step.writes) beginWrite(!sqlite3_stmt_readonly(st), st);
    for (size_t k = 0; k < step.params.size(); ++k) {
        const ParamValue* p = findParam(params, step.params[k]);
        if (!p) throw DbError::oracle(1008, "not all variables bound (" + step.params[k] + ")");
        bind(st, static_cast<int>(k + 1), *p);
    }
    if (columns && rows) rows->reset(static_cast<int>(columns->size()));
    const int ncols = columns ? static_cast<int>(columns->size()) : 0;
    for (;;) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail(rc);
        if (!columns || !rows) continue;
        int row = rows->appendRow();
        for (int c = 0; c < ncols; ++c)
            storeCell(st, c, (*columns)[static_cast<size_t>(c)].type, *rows, row);
    }
    if (step.writes) result.rowsAffected += sqlite3_changes64(db_);
}

ExecResult SqliteConnection::execute(const std::string& sql, const std::vector<ParamValue>& params,
                                     RowCache* rows) {
    // Held for the whole run: a nested call may push it out of the cache meanwhile.
    const std::shared_ptr<const Translation> held = cachedTranslation(sql, params);
    const Translation& t = *held;
    ExecResult result;
    if (t.kind == StmtKind::Select) {
        result.isQuery = true;
        for (const ColumnInfo& c : t.columns)
            result.columns.push_back({c.name, fieldTypeOf(c.type)});
        RowCache discard;
        runStep(t.steps.front(), params, rows ? rows : &discard, &t.columns, result);
        return result;
    }
    if (!t.atomic) {
        for (const Step& s : t.steps) runStep(s, params, nullptr, nullptr, result);
        return result;
    }
    // A block: a failing statement undoes what the block did before it.
    bool writes = false, changes = false;
    for (const Step& s : t.steps) {
        writes = writes || s.writes;
        changes = changes || changesRows(s);
    }
    if (writes) beginWrite(changes, nullptr);
    bool savepoint = inTransaction();
    if (savepoint) exec("SAVEPOINT plsql_block");
    struct InBlock {
        int& depth;
        explicit InBlock(int& d) : depth(++d) {}
        ~InBlock() { --depth; }
    } inBlock(blockDepth_);
    try {
        for (const Step& s : t.steps) runStep(s, params, nullptr, nullptr, result);
    } catch (...) {
        if (savepoint && inTransaction()) {
            sqlite3_exec(db_, "ROLLBACK TO plsql_block", nullptr, nullptr, nullptr);
            sqlite3_exec(db_, "RELEASE plsql_block", nullptr, nullptr, nullptr);
        }
        throw;
    }
    if (savepoint && inTransaction()) exec("RELEASE plsql_block");
    return result;
}

}  // namespace platform::db::sqlite
