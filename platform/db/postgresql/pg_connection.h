#pragma once
// The server backend: an Oracle-speaking session on a PostgreSQL database through libpq.
// The server value is a libpq URI (postgresql://, postgres://) or keyword string; the logon's
// user (upper-cased, as Oracle folds unquoted names) and password override any in it.
//
// Statements are translated once per distinct text and parameter types and prepared once on
// the server per translated text and parameter types (kCachedStatements most recently used of
// each are kept). Numbers travel as NUMERIC text, so decimals are the server's; the rows come
// back with the types the embedded backend gives (dates as day numbers).
//
// Like Oracle, the session has an implicit transaction that DML opens and COMMIT or ROLLBACK
// ends; a failing statement undoes only itself (each statement in a transaction runs under a
// savepoint) and a PL/SQL block runs all or nothing. A row another session holds is waited for
// at most kLockWaitMs, then ORA-00054. A connection the server dropped gives ORA-03113, and
// ORA-03114 for every later statement.

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/db/connection.h"
#include "platform/db/oracle/lru_cache.h"
#include "platform/db/oracle/translate.h"
#include "platform/db/oracle/translation_cache.h"
#include "platform/db/postgresql/pg_catalog.h"

namespace platform::db::postgresql {

using oracle::Translation;

// True when a server value names a PostgreSQL server rather than a database file.
bool isServerUri(const std::string& server);

// The server's text of a number (NUMERIC, integer or float output) into a cell as the embedded
// backend holds it: whole numbers that fit 64 bits as integers, others as doubles, and those of
// more than 15 significant digits with their exact text beside. Text that is no number stays
// text.
void storeNumber(std::string_view text, RowCache& rows, int row, int col);

class PgConnection : public Connection {
  public:
    static constexpr std::size_t kCachedStatements = 256;
    static constexpr int kLockWaitMs = 5000;  // as long as the embedded backend waits for a lock

    // Logs on. Throws DbError: ORA-01017 bad user or password, ORA-12154 unknown host or
    // database, ORA-12541 no server listening.
    PgConnection(const std::string& server, const std::string& user, const std::string& password);
    ~PgConnection() override;

    ExecResult execute(const std::string& sql, const std::vector<ParamValue>& params,
                       RowCache* rows) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    std::string userName() const override { return user_; }

    // The server text a statement translates to (tests, benchmarks, diagnostics).
    const Translation& translation(const std::string& sql, const std::vector<ParamValue>& params);
    // How long a locked row is waited for (tests shorten it).
    void setLockWaitMs(int ms);

    PGconn* handle() const { return conn_; }
    size_t cachedTranslations() const { return translations_ ? translations_->size() : 0; }
    size_t cachedStatements() const { return statements_.size(); }

  private:
    std::shared_ptr<const Translation> cachedTranslation(const std::string& sql,
                                                         const std::vector<ParamValue>& params);
    void runStep(const oracle::Step& step, const std::vector<ParamValue>& params, RowCache* rows,
                 const std::vector<oracle::ColumnInfo>* columns, ExecResult& result);
    void setRole(const std::string& role, const std::string& password);
    void exec(const std::string& sql);
    void ensureAlive() const;
    [[noreturn]] void fail(PGresult* r);
    // Throws ORA-04065 when the database's support functions (ora_support) are missing or are
    // not the version this build's statements call.
    void checkDialectSupport();

    PGconn* conn_ = nullptr;
    std::string user_;
    bool dead_ = false;
    bool endedTransaction_ = false;  // a COMMIT or ROLLBACK ran within the current call
    int statementCounter_ = 0;
    std::unique_ptr<PgCatalog> catalog_;
    std::unique_ptr<oracle::TranslationCache> translations_;
    oracle::LruCache<std::string> statements_;  // translated text + types → prepared name
};

}  // namespace platform::db::postgresql
