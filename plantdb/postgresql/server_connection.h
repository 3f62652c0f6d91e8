#pragma once
// Thin RAII helpers over libpq for building a plant on a PostgreSQL server. Failures throw
// std::runtime_error with the server's message; statement texts and passwords never go into
// messages.

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace plantdb::pg {

struct FinishConnection {
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
using Connection = std::unique_ptr<PGconn, FinishConnection>;

struct ClearResult {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ClearResult>;

// The connection options of a URI or keyword string (PQconninfoParse), without the empty ones.
// Throws std::runtime_error with libpq's reason when the value does not parse.
using Options = std::map<std::string, std::string>;
Options parseAddress(const std::string& address);

// Connects with `options`; `database` replaces the dbname option when given.
Connection connect(const Options& options, const std::optional<std::string>& database = {});

// Runs statements that return no rows (several, separated by semicolons, when there are no
// parameters).
void exec(PGconn* conn, const std::string& sql);
// Runs one statement with text parameters and returns its result (rows or none).
Result query(PGconn* conn, const std::string& sql,
             std::initializer_list<std::optional<std::string>> params = {});

// "name" quoted as an identifier / 'text' as a literal, by libpq's rules for this connection.
std::string identifier(PGconn* conn, const std::string& name);
std::string literal(PGconn* conn, const std::string& text);

// The server's message of the last failure on `conn`, one line.
std::string lastError(PGconn* conn);

// Stopping the work on a server from a signal handler: requestInterrupt() (async-signal-safe)
// cancels the statement running on the connection an InterruptScope names and makes every
// later exec, query and COPY of this process throw Interrupted.
struct Interrupted : std::runtime_error {
    Interrupted() : std::runtime_error("interrupted") {}
};
void requestInterrupt();
class InterruptScope {
  public:
    explicit InterruptScope(PGconn* conn);
    ~InterruptScope();
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

  private:
    PGcancel* cancel_;
    PGcancel* previous_;
};

}  // namespace plantdb::pg
