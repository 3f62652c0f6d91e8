/*
 * Runs Oracle statements on a PostgreSQL session and reports the outcome as Oracle would. The
 * constructor logs on, fixes the session settings the rest relies on, and refuses a database whose
 * dialect support does not match. execute() takes the translated statement from a cache, opens a
 * transaction if a step writes, guards it with a savepoint and passes each step to runStep(). That
 * binds the parameters, prepares or reuses the server's statement and stores the result's cells in
 * the RowCache. Errors go through fail(), which maps them to Oracle's codes and marks a lost
 * connection as dead.
 */
#include "platform/db/postgresql/pg_connection.h"

#include <QByteArray>
#include <QDateTime>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/db/db_error.h"
#include "platform/db/oracle/bound_params.h"
#include "platform/db/oracle/decimal.h"
#include "platform/db/oracle/formats.h"
#include "platform/db/postgresql/dialect_support.h"
#include "platform/db/postgresql/pg_dialect.h"

namespace platform::db::postgresql {

namespace {

using oracle::ColumnInfo;
using oracle::dayNumberOf;
using oracle::findParam;
using oracle::quoteIdent;
using oracle::SqlType;
using oracle::sqlTypeOf;
using oracle::Step;
namespace ora = oracle::ora;

// The server's fixed object ids of its built-in types, so they need no lookup.
constexpr Oid kNumeric = 1700, kText = 25, kTimestamp = 1114, kBytea = 17;

struct Result {
    PGresult* r = nullptr;
    ~Result() { PQclear(r); }
};

// Integers are bound as NUMERIC too, so that arithmetic on them stays NUMERIC: 5 / 2 gives 2.5,
// where the server's integer types would give 2. The 0 leaves the type for the server to infer.
Oid oidOf(FieldType t) {
    switch (t) {
        case FieldType::Float:
        case FieldType::Integer:
            return kNumeric;
        case FieldType::String:
            return kText;
        case FieldType::DateTime:
            return kTimestamp;
        case FieldType::Blob:
            return kBytea;
        default:
            return 0;
    }
}

// A day number as the server's timestamp text (years before 1 AD as "... BC"). Oracle's
// calendar runs from 4712 BC to 9999 AD; anything outside is refused before converting.
std::string timestampText(double day) {
    // Years are counted with a year 0, which is 1 BC, so -4711 is 4712 BC.
    static const double first = ora::fromParts({-4711, 1, 1, 0, 0, 0});
    static const double last = ora::fromParts({9999, 12, 31, 23, 59, 59});
    // NaN compares false with both bounds, so only the test for a finite value stops it.
    if (!std::isfinite(day) || day < first || day >= last + 1)
        throw DbError::oracle(1841, "(full) year must be between -4713 and +9999, and not be 0");
    ora::DateParts p = ora::toParts(day);
    char buf[64];
    // Year 0 prints as 0001 BC and year -43 as 0044 BC.
    const bool bc = p.year <= 0;
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d%s", bc ? 1 - p.year : p.year,
                  p.month, p.day, p.hour, p.minute, p.second, bc ? " BC" : "");
    return buf;
}

// The server's timestamp text ("2024-01-05 10:00:00", "0044-03-15 00:00:00 BC") as a day number.
// The usual "YYYY-MM-DD HH:MM:SS" (or a plain date) is read field by field, as it comes for every
// date cell of a result; the rest ("... BC", fractions of a second, zones) through sscanf.
std::optional<double> dayNumberOfText(const char* s, size_t length) {
    // Gives -1 when a character is not a digit, which the range test below turns into a retry
    // through sscanf.
    auto field = [s](int at, int n) {
        int v = 0;
        for (int k = at; k < at + n; ++k) {
            const unsigned d = static_cast<unsigned char>(s[k]) - '0';
            if (d > 9) return -1;
            v = v * 10 + static_cast<int>(d);
        }
        return v;
    };
    // The length is tested first, so the fixed positions are read only where the text has them.
    const bool time = length == 19 && s[10] == ' ' && s[13] == ':' && s[16] == ':';
    if ((length == 10 || time) && s[4] == '-' && s[7] == '-') {
        const ora::DateParts p{field(0, 4),
                               field(5, 2),
                               field(8, 2),
                               time ? field(11, 2) : 0,
                               time ? field(14, 2) : 0,
                               time ? field(17, 2) : 0};
        if (p.year > 0 && p.month > 0 && p.day > 0 && p.hour >= 0 && p.minute >= 0 && p.second >= 0)
            return ora::fromParts(p);
    }
    // sscanf needs the text to end in a NUL, which libpq guarantees for its values.
    ora::DateParts p;
    int n = 0;
    // Text without three numbers, such as "infinity", has no day number, and storeDate() then
    // keeps it as text.
    if (std::sscanf(s, "%d-%d-%d%n", &p.year, &p.month, &p.day, &n) < 3) return std::nullopt;
    // Continues where the date ended. The time may be absent, and reading stops after the whole
    // seconds, so a fraction or a zone is dropped.
    std::sscanf(s + n, " %d:%d:%d", &p.hour, &p.minute, &p.second);
    // The reverse of timestampText(): 44 BC becomes year -43.
    if (std::strstr(s, " BC")) p.year = 1 - p.year;
    return ora::fromParts(p);
}

// 1e22 is the largest power of ten a double holds exactly, so the table ends there and
// storeNumber() checks the scale before indexing it.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain decimal as the server prints NUMERIC ("-12", "0.125", "1500.00") read without the
// decimal library: its digits without leading zeros or the fraction's trailing ones as an
// integer and the number of them after the point. False for anything else (an exponent, NaN,
// Infinity, blanks) and for more than 18 digits.
bool plainDecimal(std::string_view s, bool& negative, uint64_t& digits, int& scale) {
    size_t i = 0;
    negative = !s.empty() && s[0] == '-';
    if (negative) ++i;
    digits = 0;
    scale = 0;
    int significant = 0;
    bool point = false, any = false;
    for (; i < s.size(); ++i) {
        const unsigned d = static_cast<unsigned char>(s[i]) - '0';
        if (d > 9) {
            if (s[i] != '.' || point) return false;
            point = true;
            continue;
        }
        any = true;
        // Counted before leading zeros are skipped, so that "0.05" gives digits 5 and scale 2.
        if (point) ++scale;
        if (digits == 0 && d == 0) continue;
        // Zeros at the end of the fraction count here as well, since they are trimmed only after
        // the loop. A longer text takes the slower path in storeNumber() and loses nothing.
        if (++significant > 18) return false;
        digits = digits * 10 + d;
    }
    // Refuses an empty text, a lone "-" and a lone ".".
    if (!any) return false;
    while (scale > 0 && digits % 10 == 0 && digits != 0) {
        digits /= 10;
        --scale;
    }
    if (digits == 0) scale = 0;
    return true;
}

// A date at midnight is a whole day number and is stored as an integer, one with a time of day as
// a real. Text that cannot be read as a date is kept as it came.
void storeDate(const char* s, int length, RowCache& rows, int row, int col) {
    const std::optional<double> day = dayNumberOfText(s, static_cast<size_t>(length));
    if (!day) return rows.setText(row, col, s);
    if (*day == static_cast<double>(static_cast<int64_t>(*day)))
        rows.setInteger(row, col, static_cast<int64_t>(*day));
    else
        rows.setReal(row, col, *day);
}

// Follows the type the server sent rather than the translated one, because the two can differ. The
// translated type matters only where a number is to appear as text.
void storeCell(const PGresult* r, int tuple, int col, SqlType type, RowCache& rows, int row) {
    // A NULL writes nothing, and the cell stays as appendRow() made it.
    if (PQgetisnull(r, tuple, col)) return;
    const char* s = PQgetvalue(r, tuple, col);
    const int length = PQgetlength(r, tuple, col);
    switch (PQftype(r, col)) {
        case kNumeric:
        case 20:
        case 21:
        case 23:
        case 700:
        case 701:  // int8 int2 int4 float4 float8
            if (type == SqlType::Text) {
                // The number is printed by the decimal library, not with the server's digits. What
                // the library cannot parse keeps the server's text.
                auto d = oracle::Decimal::parse(s);
                return rows.setText(row, col, d ? d->text() : std::string(s));
            }
            return storeNumber(std::string_view(s, static_cast<size_t>(length)), rows, row, col);
        case kTimestamp:
        case 1184:
        case 1082:  // timestamptz date
            return storeDate(s, length, rows, row, col);
        case kBytea: {
            size_t n = 0;
            // Results arrive in text format, so the bytes are escaped. libpq allocates the decoded
            // copy, which must go back through PQfreemem, and only after setBlob() has read it.
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
            rows.setBlob(row, col, std::string_view(reinterpret_cast<const char*>(bytes), n));
            PQfreemem(bytes);
            return;
        }
        default:
            rows.setText(row, col, std::string_view(s, static_cast<size_t>(length)));
    }
}

// Accepts a null result and gives an empty text, on which fail() falls back to the connection's
// own message.
std::string primaryText(const PGresult* r) {
    const char* m = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return m ? m : "";
}

// The server's error as Oracle reports it: the Oracle code of its SQLSTATE, the server's own
// text after it. Statement texts never appear (only the primary message is used).
DbError mapError(const std::string& state, const std::string& msg) {
    // An error raised with an Oracle number in its text keeps number and text: "ORA-01843: ..."
    // becomes code 1843. This comes first, because the SQLSTATE of such an error says nothing
    // about the Oracle code.
    if (msg.rfind("ORA-", 0) == 0 && msg.size() > 9 &&
        std::isdigit(static_cast<unsigned char>(msg[4])))
        return DbError(std::atoi(msg.c_str() + 4), msg);
    if (state == "23505") return DbError::oracle(1, "unique constraint violated (" + msg + ")");
    if (state == "23502") return DbError::oracle(1400, "cannot insert NULL (" + msg + ")");
    // One SQLSTATE covers both sides of a foreign key, so the message decides: deleting a parent
    // still in use gives 2292, adding a child without a parent gives 2291.
    if (state == "23503") {
        if (msg.find("still referenced") != std::string::npos ||
            msg.find("update or delete") != std::string::npos)
            return DbError::oracle(
                2292, "integrity constraint violated - child record found (" + msg + ")");
        return DbError::oracle(
            2291, "integrity constraint violated - parent key not found (" + msg + ")");
    }
    // The server gives this state both for NOWAIT and when lock_timeout runs out, see
    // setLockWaitMs().
    if (state == "55P03")
        return DbError::oracle(
            54, "resource busy and acquire with NOWAIT specified or timeout expired (" + msg + ")");
    if (state == "40P01")
        return DbError::oracle(60, "deadlock detected while waiting for resource");
    if (state == "28P01" || state == "28000")
        return DbError::oracle(1017, "invalid username/password; logon denied");
    if (state == "22012") return DbError::oracle(1476, "divisor is equal to zero");
    if (state == "21000")
        return DbError::oracle(1427, "single-row subquery returns more than one row");
    // A column's precision overflows "numeric field"; any other number out of NUMBER's range.
    if (state == "22003" && msg.find("numeric field overflow") != std::string::npos)
        return DbError::oracle(1438,
                               "value larger than specified precision allowed for this column");
    if (state == "22003") return DbError::oracle(1426, "numeric overflow");
    // A logarithm of zero or a negative, a fractional power of a negative.
    if (state == "2201E" || state == "2201F")
        return DbError::oracle(1428, "argument is out of range (" + msg + ")");
    if (state == "22001") return DbError::oracle(12899, "value too large for column (" + msg + ")");
    if (state == "22P02") return DbError::oracle(1722, "invalid number");
    if (state == "22007" || state == "22008")
        return DbError::oracle(1861, "literal does not match format string (" + msg + ")");
    if (state == "42501") return DbError::oracle(1031, "insufficient privileges");
    if (state == "22025")
        return DbError::oracle(1425, "escape character must be character string of length 1");
    // A pattern the dialect's checks let through and the engine refused or could not run.
    if (state == "2201B") return DbError::oracle(12722, "regular expression internal error");
    // The server's statement_timeout is a time limit, not somebody's cancel.
    if (state == "57014" && msg.find("statement timeout") != std::string::npos)
        return DbError::oracle(40, "active time limit exceeded - call aborted (" + msg + ")");
    // Has to follow the test for the time limit, which shares this SQLSTATE.
    if (state == "57014")
        return DbError::oracle(1013, "user requested cancel of current operation");
    // The server's own storage: full, damaged, or out of memory.
    if (state == "53100")
        return DbError::oracle(1653,
                               "unable to extend table: no space left on the server's device");
    if (state == "XX001" || state == "XX002")
        return DbError::oracle(1578, "ORACLE data block corrupted (" + msg + ")");
    if (state == "53200") return DbError::oracle(4030, "out of process memory");
    // A state without a counterpart above keeps the server's message under the general code 604.
    return DbError::oracle(604, "error occurred at recursive SQL level 1: " + msg);
}

// A failed logon as Oracle names it; libpq's own text carries no password.
DbError logonError(const std::string& msg) {
    // There is no SQLSTATE to go by when a logon fails, so the text is searched. The order
    // matters: the broad "invalid" of the second test must not see a message the first one claims.
    // An unknown role gives the same error as a wrong password.
    auto has = [&](const char* s) { return msg.find(s) != std::string::npos; };
    if (has("password authentication failed") || has("no password supplied") || has("role \"") ||
        has("authentication failed"))
        return DbError::oracle(1017, "invalid username/password; logon denied");
    if (has("could not translate host name") || has("database \"") ||
        has("invalid connection option") || has("invalid URI") || has("missing \"=\"") ||
        has("invalid"))
        return DbError::oracle(12154, "TNS:could not resolve the connect identifier specified");
    // Only the first line is kept, as libpq can report several attempts on separate lines.
    return DbError::oracle(12541, "TNS:no listener (" + msg.substr(0, msg.find('\n')) + ")");
}

std::string upperCase(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Called by the statement cache with the server's name of a statement it lets go. In a failed
// transaction the server would refuse the command, so it is not sent. The name then stays taken on
// the server, which cannot clash, because new names come from a counter that only goes up.
bool deallocate(PGconn* conn, std::string& name) {
    if (conn && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_INERROR)
        PQclear(PQexec(conn, ("DEALLOCATE " + name).c_str()));
    return true;
}

}  // namespace

// Tries the cheap reading first: "42" is stored as an integer, and "12.5" as 125 / 10. Whatever
// does not fit goes through the decimal library further down.
void storeNumber(std::string_view s, RowCache& rows, int row, int col) {
    bool negative;
    uint64_t digits;
    int scale;
    if (plainDecimal(s, negative, digits, scale)) {
        // Up to 18 digits fit an int64; up to 15 (below 2^53) over an exact power of ten give
        // the correctly rounded double, as strtod would.
        if (scale == 0) {
            const int64_t v = static_cast<int64_t>(digits);
            return rows.setInteger(row, col, negative ? -v : v);
        }
        if (digits < 1000000000000000ULL && scale <= 22) {
            const double v = static_cast<double>(digits) / kExactPow10[scale];
            return rows.setReal(row, col, negative ? -v : v);
        }
    }
    // Reached by long numbers, exponents and special values. Text the library cannot parse is
    // stored as text.
    const std::string text(s);
    auto d = oracle::Decimal::parse(text);
    if (!d) return rows.setText(row, col, text);
    if (auto i = d->toInt64()) return rows.setInteger(row, col, *i);
    // A double keeps 15 decimal digits reliably. A longer number, such as 0.1234567890123456, is
    // stored with its exact text beside the double.
    if (d->digitCount() > 15) return rows.setRealExact(row, col, d->toDouble(), d->text());
    rows.setReal(row, col, std::strtod(text.c_str(), nullptr));
}

// Besides the two URI forms, a text with '=' in it counts as libpq's keyword form, as in "host=db
// dbname=plant".
bool isServerUri(const std::string& server) {
    return server.rfind("postgresql://", 0) == 0 || server.rfind("postgres://", 0) == 0 ||
           server.find('=') != std::string::npos;
}

PgConnection::PgConnection(const std::string& server, const std::string& user,
                           const std::string& password)
    : statements_(kCachedStatements,
                  [this](std::string& name) { return deallocate(conn_, name); }) {
    // The two lists run in parallel and must stay equally long, each ending in a null pointer.
    std::vector<const char*> keys{"dbname", "fallback_application_name", "connect_timeout",
                                  "client_encoding"};
    std::vector<const char*> values{server.c_str(), "palletreport", "10", "UTF8"};
    // `values` keeps only a pointer to this text, so it must live until the connection call below
    // has returned.
    const std::string upperUser = upperCase(user);
    if (!user.empty()) {
        keys.push_back("user");
        values.push_back(upperUser.c_str());
    }
    if (!password.empty()) {
        keys.push_back("password");
        values.push_back(password.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The final 1 makes libpq expand "dbname" as a URI or keyword text. Settings listed after it
    // override those inside it, so a user or password given separately wins, and an empty one
    // leaves the address's own in force.
    conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the message together with the connection.
        std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
        PQfinish(conn_);
        conn_ = nullptr;
        throw logonError(msg);
    }
    // The destructor does not run when a constructor throws, so the handler below has to close the
    // connection itself. It also sets the pointer to null, which deallocate() checks for.
    try {
        // ISO dates are what the rows are read in; the join limits let the planner reorder
        // the report query's joins as a whole. Plans are made for the bound values each time:
        // the module's optional filters (DECODE(:x, 0, col, :x)) fold away only for known values,
        // and a generic plan would scan for every one of them.
        exec(
            "SET DateStyle = 'ISO, YMD'; SET IntervalStyle = 'postgres'; SET extra_float_digits = "
            "3; "
            "SET join_collapse_limit = 16; SET from_collapse_limit = 16; SET "
            "standard_conforming_strings = on; "
            "SET plan_cache_mode = force_custom_plan");
        setLockWaitMs(kLockWaitMs);
        // Asked of libpq, since the user may have come from the address instead of the argument.
        user_ = upperCase(PQuser(conn_));
        catalog_ = std::make_unique<PgCatalog>(conn_);
        // Built on the catalog, which therefore has to exist first.
        translations_ =
            std::make_unique<oracle::TranslationCache>(*catalog_, pgDialect(), kCachedStatements);
        checkDialectSupport();
    } catch (...) {
        PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

// The order matters: dropping the cached statements still needs the open connection, and the
// translations were built on the catalog, so they go before it.
PgConnection::~PgConnection() {
    statements_.clear();
    translations_.reset();
    if (conn_) PQfinish(conn_);  // an open transaction is rolled back by the server
}

void PgConnection::checkDialectSupport() {
    PGresult* r = PQexec(conn_, "SELECT ora_support.version()");
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
        // The versions must be equal. A newer support is refused just like an older one.
        const bool current = std::string(PQgetvalue(r, 0, 0)) == dialectSupportVersion();
        PQclear(r);
        if (current) return;
    } else {
        // 3F000 is an unknown schema, 42883 an unknown function. For other states fail() clears
        // the result and throws, so the PQclear below it is not reached.
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        // No support schema, or one from before versions were kept: missing. Anything else
        // (a lost connection, a right refused) is reported as it is.
        if (!state || (std::strcmp(state, "3F000") != 0 && std::strcmp(state, "42883") != 0))
            fail(r);
        PQclear(r);
    }
    throw DbError::oracle(4065,
                          "not executed, altered or dropped stored procedure \"ORA_SUPPORT\": "
                          "the database's dialect support is missing or of another version than "
                          "this program's; the database's owner installs it with: plantdb "
                          "upgrade ADDRESS");
}

// The server reads the bare number as milliseconds, and 0 means waiting without limit. A wait that
// runs out comes back as Oracle's error 54. Set inside a transaction, the value is lost again if
// that transaction rolls back.
void PgConnection::setLockWaitMs(int ms) { exec("SET lock_timeout = " + std::to_string(ms)); }

// After a lost connection further statements stop here with 3114. The one that noticed the loss
// reported 3113.
void PgConnection::ensureAlive() const {
    if (dead_ || !conn_) throw DbError::oracle(3114, "not connected to ORACLE");
}

// Takes over the result, clears it and always throws, so a caller must neither clear `r` itself
// nor expect to go on. State and message are copied first, because they point into the result.
void PgConnection::fail(PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    std::string sqlstate = state ? state : "";
    std::string msg = primaryText(r);
    if (msg.empty()) msg = PQerrorMessage(conn_);
    PQclear(r);
    // Class 08 covers connection failures and 57P0x a server shutting down or ending the session.
    // Either way the session is given up, even if libpq still thinks the connection is good.
    if (PQstatus(conn_) != CONNECTION_OK || sqlstate.rfind("08", 0) == 0 ||
        sqlstate.rfind("57P0", 0) == 0) {
        dead_ = true;
        throw DbError::oracle(3113, "end-of-file on communication channel");
    }
    throw mapError(sqlstate, msg);
}

// For the connection's own commands without parameters. The text may hold several statements
// separated by semicolons, as the constructor's settings do.
void PgConnection::exec(const std::string& sql) {
    ensureAlive();
    PGresult* r = PQexec(conn_, sql.c_str());
    ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) fail(r);
    PQclear(r);
}

// A failed transaction counts as open, since it still has to be ended with a ROLLBACK.
bool PgConnection::inTransaction() const {
    if (dead_ || !conn_) return false;
    PGTransactionStatusType s = PQtransactionStatus(conn_);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

// Without an open transaction there is nothing to send, so COMMIT succeeds quietly, as it does in
// Oracle.
void PgConnection::commit() {
    ensureAlive();
    if (inTransaction()) exec("COMMIT");
}

void PgConnection::rollback() {
    // The server has dropped a lost session's transaction already.
    if (dead_ || !conn_) return;
    if (inTransaction()) exec("ROLLBACK");
}

// The reference is good only while the cache keeps the entry. Code that runs further statements
// meanwhile should hold the shared pointer from cachedTranslation(), as execute() does.
const Translation& PgConnection::translation(const std::string& sql,
                                             const std::vector<ParamValue>& params) {
    return *cachedTranslation(sql, params);
}

std::shared_ptr<const Translation> PgConnection::cachedTranslation(
    const std::string& sql, const std::vector<ParamValue>& params) {
    return translations_->get(sql, params);
}

// The role is switched only after the check function has returned without an error; an error it
// raises goes to fail().
void PgConnection::setRole(const std::string& role, const std::string& password) {
    // The password goes as a parameter: it never becomes statement text.
    const char* values[] = {role.c_str(), password.c_str()};
    PGresult* r = PQexecParams(conn_, "SELECT \"DRAXO\".check_role_password($1, $2)", 2, nullptr,
                               values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        // With no check function or no schema for it, the database has no such roles, so the role
        // is reported as unknown.
        if (state && (std::strcmp(state, "42883") == 0 || std::strcmp(state, "3F000") == 0)) {
            PQclear(r);
            throw DbError::oracle(1919, "role '" + role + "' does not exist");
        }
        fail(r);
    }
    PQclear(r);
    // SET ROLE takes no parameters, so the name goes in as a quoted identifier, which also keeps
    // its case.
    exec("SET ROLE " + quoteIdent(role));
}

// Runs one step of a translated statement. `rows` and `columns` are given together for a query and
// are both null otherwise. Affected rows are added to `result`, so a block reports the sum over
// its steps.
void PgConnection::runStep(const Step& step, const std::vector<ParamValue>& params, RowCache* rows,
                           const std::vector<ColumnInfo>* columns, ExecResult& result) {
    switch (step.kind) {
        case Step::Kind::Commit:
            // Noted before the command runs, so that execute() knows its savepoint is gone even if
            // the COMMIT fails.
            endedTransaction_ = true;
            commit();
            return;
        case Step::Kind::Rollback:
            endedTransaction_ = true;
            rollback();
            return;
        case Step::Kind::SetRole:
            setRole(step.role, step.password);
            return;
        case Step::Kind::Sql:
            break;
    }
    // execute() has opened a transaction already, but a COMMIT or ROLLBACK earlier in the same
    // block may have ended it.
    if (step.writes && !inTransaction()) exec("BEGIN");
    const int n = static_cast<int>(step.params.size());
    std::vector<Oid> oids(static_cast<size_t>(n));
    // These own the bytes that `values` points to. They get their full size here and must not grow
    // afterwards, or the pointers handed to the server call would dangle.
    std::vector<std::string> texts(static_cast<size_t>(n));
    std::vector<QByteArray> blobs(static_cast<size_t>(n));
    std::vector<const char*> values(static_cast<size_t>(n), nullptr);
    std::vector<int> lengths(static_cast<size_t>(n), 0), formats(static_cast<size_t>(n), 0);
    // A prepared statement has its parameter types fixed, so the key is the text followed by the
    // type ids. The same SQL bound once with a number and once with a text ends in "1700;" and
    // "25;" and is prepared twice.
    std::string key = step.sql;
    key += '\x01';
    for (int k = 0; k < n; ++k) {
        // Parameters are matched by name and sent in the step's own order, so the caller's list
        // may be in another order.
        const ParamValue* p = findParam(params, step.params[static_cast<size_t>(k)]);
        if (!p)
            throw DbError::oracle(
                1008, "not all variables bound (" + step.params[static_cast<size_t>(k)] + ")");
        const size_t i = static_cast<size_t>(k);
        oids[i] = oidOf(p->type);
        key += std::to_string(oids[i]) + ";";
        const QVariant& v = p->value;
        // The pointer stays null, which libpq sends as NULL. The type has been recorded by then,
        // so a NULL number and a real one share a prepared statement.
        if (v.isNull() || !v.isValid()) continue;
        switch (p->type) {
            case FieldType::Float:
                // Infinity and NaN have no counterpart in Oracle's NUMBER, so they are refused
                // before anything is sent.
                if (!std::isfinite(v.toDouble()))
                    throw DbError::oracle(1426, "numeric overflow (:" + p->name + ")");
                texts[i] = oracle::Decimal::fromDouble(v.toDouble()).text();
                break;
            case FieldType::Integer:
                texts[i] = std::to_string(v.toLongLong());
                break;
            case FieldType::DateTime:
                texts[i] = timestampText(dayNumberOf(v));
                break;
            case FieldType::Blob:
                blobs[i] = v.toByteArray();
                values[i] = blobs[i].constData();
                lengths[i] = static_cast<int>(blobs[i].size());
                // Format 1 is binary: the bytes go unescaped with an explicit length. The
                // `continue` skips the assignment after the switch, which would replace the
                // pointer with an empty text.
                formats[i] = 1;
                continue;
            default: {
                QByteArray s = v.toString().toUtf8();
                // libpq reads a text parameter up to its first NUL, so the rest of the value would
                // be lost without notice.
                if (s.contains('\0'))
                    throw DbError::oracle(
                        911,
                        "invalid character: NUL (character code 0) in the value of :" + p->name);
                if (s.isEmpty()) continue;  // the server takes an empty text as NULL
                texts[i] = s.toStdString();
            }
        }
        values[i] = texts[i].c_str();
    }
    std::string* name = statements_.find(key);
    if (!name) {
        std::string fresh = "ora_" + std::to_string(++statementCounter_);
        PGresult* r = PQprepare(conn_, fresh.c_str(), step.sql.c_str(), n, oids.data());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) fail(r);
        PQclear(r);
        // Entered only after the server has accepted the statement, so a failed PREPARE leaves no
        // name in the cache that does not exist.
        name = &statements_.insert(key, fresh);
    }
    // The final 0 asks for results as text, the form storeCell() reads.
    PGresult* r =
        PQexecPrepared(conn_, name->c_str(), n, values.data(), lengths.data(), formats.data(), 0);
    // Frees the result on each way out, including an exception while the rows are being stored.
    Result held{r};
    ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // fail() clears the result itself, so the holder has to let go of it first or it would be
        // freed twice.
        held.r = nullptr;
        fail(r);
    }
    if (columns && rows) {
        const int ncols = static_cast<int>(columns->size());
        rows->reset(ncols);
        const int tuples = PQntuples(r);
        rows->reserveRows(tuples);
        for (int t = 0; t < tuples; ++t) {
            int row = rows->appendRow();
            // The row's width comes from the translation. The second bound keeps the loop within
            // the columns the server really returned.
            for (int c = 0; c < ncols && c < PQnfields(r); ++c)
                storeCell(r, t, c, (*columns)[static_cast<size_t>(c)].type, *rows, row);
        }
    }
    // A routine called from a block runs as a SELECT of one row: it processes none of its own.
    if (step.writes && std::strncmp(PQcmdStatus(r), "SELECT", 6) != 0)
        result.rowsAffected += std::atoll(PQcmdTuples(r));
}

// A writing statement leaves its transaction open for a later commit() or rollback(), as Oracle
// does. A query outside a transaction opens none. On failure the statement's own changes are
// undone and the error is passed on.
ExecResult PgConnection::execute(const std::string& sql, const std::vector<ParamValue>& params,
                                 RowCache* rows) {
    ensureAlive();
    // Holding the shared pointer keeps the steps alive even if the cache drops the entry while
    // they run.
    const std::shared_ptr<const Translation> held = cachedTranslation(sql, params);
    const Translation& t = *held;
    ExecResult result;
    bool writes = false;
    for (const Step& s : t.steps) writes = writes || s.writes;
    // A lone COMMIT, ROLLBACK or SET ROLE gets no savepoint: the first two would end the
    // transaction that holds it.
    const bool control = t.steps.size() == 1 && t.steps.front().kind != Step::Kind::Sql;
    // Opened before the savepoint, which the server accepts only inside a transaction. That way
    // the first write of a transaction is covered too.
    if (writes && !inTransaction()) exec("BEGIN");
    // Within a transaction a failing statement must undo only itself (a block: all of itself),
    // not leave the server's transaction unusable.
    const bool savepoint = !control && inTransaction();
    if (savepoint) exec("SAVEPOINT ora_statement");
    endedTransaction_ = false;
    try {
        if (t.kind == oracle::StmtKind::Select) {
            result.isQuery = true;
            for (const ColumnInfo& c : t.columns)
                result.columns.push_back({c.name, oracle::fieldTypeOf(c.type)});
            // Takes the rows when the caller wants none, so that runStep() sees a query in either
            // case.
            RowCache discard;
            runStep(t.steps.front(), params, rows ? rows : &discard, &t.columns, result);
        } else {
            for (const Step& s : t.steps) runStep(s, params, nullptr, nullptr, result);
        }
    } catch (...) {
        // The savepoint can be reached only if the connection lives and no step has ended the
        // transaction. The two results are not checked, so that the caller gets the statement's
        // own error. Rolling back to a savepoint keeps it, hence the RELEASE after it.
        if (savepoint && !dead_ && !endedTransaction_ && inTransaction()) {
            PQclear(PQexec(conn_, "ROLLBACK TO SAVEPOINT ora_statement"));
            PQclear(PQexec(conn_, "RELEASE SAVEPOINT ora_statement"));
        }
        throw;
    }
    // Without the release, each statement of a long transaction would leave a savepoint behind.
    // After a COMMIT or ROLLBACK inside the block the savepoint no longer exists, and releasing it
    // would be an error.
    if (savepoint && !endedTransaction_ && inTransaction()) exec("RELEASE SAVEPOINT ora_statement");
    return result;
}

}  // namespace platform::db::postgresql
