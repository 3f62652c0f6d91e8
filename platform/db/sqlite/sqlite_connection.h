#pragma once
// The embedded backend: an Oracle-speaking session on an SQLite database file. Statements are
// translated once per distinct text and parameter types, and the prepared SQLite statements
// are kept for reuse; both caches keep the most recently used entries only (kCachedStatements),
// so a session sending ever new texts runs in bounded memory. Like the server, the session has an
// implicit transaction that DML opens and COMMIT or ROLLBACK ends; a PL/SQL block runs all or
// nothing.

#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/db/connection.h"
#include "platform/db/oracle/lru_cache.h"
#include "platform/db/oracle/translate.h"
#include "platform/db/oracle/translation_cache.h"
#include "platform/db/sqlite/oracle_functions.h"
#include "platform/db/sqlite/server_extension.h"
#include "platform/db/sqlite/sqlite_catalog.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::db::sqlite {

using oracle::ColumnInfo;
using oracle::LruCache;
using oracle::Step;
using oracle::Translation;

class SqliteConnection : public Connection {
  public:
    static constexpr std::size_t kCachedStatements = 256;

    // Opens `path` (which must exist) and logs on through the installed server extension.
    SqliteConnection(const std::string& path, const std::string& user, const std::string& password);
    ~SqliteConnection() override;

    ExecResult execute(const std::string& sql, const std::vector<ParamValue>& params,
                       RowCache* rows) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    std::string userName() const override { return ora_.user; }

    // The SQLite text a statement translates to (tests, benchmarks, diagnostics).
    const Translation& translation(const std::string& sql, const std::vector<ParamValue>& params);

    // Makes SYSDATE run ahead of (positive) or behind the local clock.
    void setClockSkewSeconds(double seconds) { ora_.clockSkewDays = seconds / 86400.0; }
    // Stops SYSDATE at `dayNumber` (plus the skew); nullopt lets it run again.
    void setFixedClock(std::optional<double> dayNumber) { ora_.fixedNow = dayNumber; }

    sqlite3* handle() const { return db_; }
    size_t cachedTranslations() const { return translations_ ? translations_->size() : 0; }
    size_t cachedStatements() const { return statements_.size(); }

  private:
    std::shared_ptr<const Translation> cachedTranslation(const std::string& sql,
                                                         const std::vector<ParamValue>& params);
    sqlite3_stmt* prepare(const std::string& sql, bool& owned);
    void runStep(const Step& step, const std::vector<ParamValue>& params, RowCache* rows,
                 const std::vector<ColumnInfo>* columns, ExecResult& result);
    void exec(const char* sql);
    [[noreturn]] void fail(int rc);
    bool changesRows(const Step& step);
    void beginWrite(bool changesRows, sqlite3_stmt* running);

    sqlite3* db_ = nullptr;
    int blockDepth_ = 0;  // blocks running: their savepoint must stay
    OracleSession ora_;
    std::unique_ptr<ServerSession> server_;
    std::unique_ptr<SqliteCatalog> catalog_;
    std::unique_ptr<oracle::TranslationCache> translations_;
    // A statement still running (a re-entrant call) is never finalized under its user.
    LruCache<sqlite3_stmt*> statements_;
};

}  // namespace platform::db::sqlite
