/*
 * Wraps libpq so that connections and results free themselves and failures become exceptions.
 * exec() and query() first test the interrupt flag, then send the statement and pass the result
 * through check(). requestInterrupt() sets that flag and cancels through the PGcancel object that
 * the innermost InterruptScope has published. The flag is never cleared, so once interrupted, the
 * process can run no further statement through these functions.
 */
#include "plantdb/postgresql/server_connection.h"

#include <atomic>
#include <csignal>
#include <stdexcept>
#include <vector>

namespace plantdb::pg {

namespace {

// libpq ends its messages with a newline, which would break up a message built around the text.
std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

volatile std::sig_atomic_t interrupted = 0;
// Read by the signal handler; the process's only thread changes it, so the handler never sees
// an object being freed.
std::atomic<PGcancel*> activeCancel{nullptr};

void throwIfInterrupted() {
    if (interrupted) throw Interrupted();
}

// COPY_IN counts as success because a COPY ... FROM STDIN answers with it before any data is sent.
// libpq reports a null result as a fatal error, so that case falls through to the connection's own
// message.
void check(PGconn* conn, const PGresult* result) {
    const auto status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN) return;
    const char* message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    throw std::runtime_error(oneLine(message && *message ? message : PQerrorMessage(conn)));
}

}  // namespace

Options parseAddress(const std::string& address) {
    char* error = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(address.c_str(), &error);
    if (!parsed) {
        const std::string reason = error ? oneLine(error) : "out of memory";
        PQfreemem(error);
        throw std::runtime_error("not a PostgreSQL connection address: " + reason);
    }
    Options options;
    // Unset and empty options are dropped, which leaves libpq's own defaults in force for them.
    for (const PQconninfoOption* option = parsed; option->keyword; ++option)
        if (option->val && *option->val) options[option->keyword] = option->val;
    PQconninfoFree(parsed);
    return options;
}

Connection connect(const Options& options, const std::optional<std::string>& database) {
    Options effective = options;
    if (database) effective["dbname"] = *database;
    // try_emplace adds UTF8 only if the address names no encoding of its own.
    effective.try_emplace("client_encoding", "UTF8");
    std::vector<const char*> keywords, values;
    for (const auto& [key, value] : effective) {
        keywords.push_back(key.c_str());
        values.push_back(value.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // The arrays hold pointers into effective, which must live until this call returns. A failed
    // attempt still yields a connection object, and the unique_ptr closes it when the status check
    // throws.
    Connection conn(PQconnectdbParams(keywords.data(), values.data(), 0));
    if (!conn) throw std::runtime_error("out of memory connecting to the server");
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error("cannot connect to the server: " + lastError(conn.get()));
    return conn;
}

void exec(PGconn* conn, const std::string& sql) {
    throwIfInterrupted();
    Result result(PQexec(conn, sql.c_str()));
    check(conn, result.get());
}

Result query(PGconn* conn, const std::string& sql,
             std::initializer_list<std::optional<std::string>> params) {
    throwIfInterrupted();
    std::vector<const char*> values;
    // An empty optional becomes a null pointer, which libpq sends as SQL NULL; an empty string
    // stays an empty string.
    for (const auto& param : params) values.push_back(param ? param->c_str() : nullptr);
    Result result(PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0));
    check(conn, result.get());
    return result;
}

std::string identifier(PGconn* conn, const std::string& name) {
    char* quoted = PQescapeIdentifier(conn, name.data(), name.size());
    if (!quoted) throw std::runtime_error("cannot quote a name: " + lastError(conn));
    std::string text(quoted);
    PQfreemem(quoted);
    return text;
}

std::string literal(PGconn* conn, const std::string& text) {
    char* quoted = PQescapeLiteral(conn, text.data(), text.size());
    if (!quoted) throw std::runtime_error("cannot quote a text: " + lastError(conn));
    std::string result(quoted);
    PQfreemem(quoted);
    return result;
}

std::string lastError(PGconn* conn) { return oneLine(PQerrorMessage(conn)); }

void requestInterrupt() {
    // The flag is set before the cancel, so whatever follows the cancelled statement already sees
    // it. The cancelled statement itself fails in check() with the server's message, not as
    // Interrupted.
    interrupted = 1;
    if (PGcancel* cancel = activeCancel.load()) {
        char reason[256];
        PQcancel(cancel, reason, sizeof reason);
    }
}

// cancel_ is declared before previous_ and so is set first, as the exchange needs. Scopes may
// nest, but must end in reverse order.
InterruptScope::InterruptScope(PGconn* conn)
    : cancel_(PQgetCancel(conn)), previous_(activeCancel.exchange(cancel_)) {}

InterruptScope::~InterruptScope() {
    // The pointer is withdrawn before the object is freed; the other way round, a signal in
    // between would cancel through freed memory.
    activeCancel.store(previous_);
    if (cancel_) PQfreeCancel(cancel_);
}

}  // namespace plantdb::pg
