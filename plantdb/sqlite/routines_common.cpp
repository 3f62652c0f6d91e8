/*
 * Carries values and failures between SQLite's C function interface and the plant routines. NULL
 * and empty text both arrive as an empty optional, as in Oracle, and results go back through the
 * context. reportCurrentException turns a failure into the call's error result.
 */
#include <cmath>
#include <cstdio>
#include <new>

#include "plantdb/sqlite/routines.h"
#include "plantdb/sqlite/sqlite_util.h"
#include "platform/db/sqlite/engine_errors.h"

namespace plantdb::routines {

PlantSession& session(sqlite3_context* context) {
    return *static_cast<PlantSession*>(sqlite3_user_data(context));
}

// Must be called from within a catch block: the bare throw raises the current exception again to
// sort it by type, and with none active it ends the process. The SqliteError and bad_alloc
// handlers must stay ahead of std::exception, their base.
void reportCurrentException(sqlite3_context* context) {
    auto raise = [context](int code, const std::string& text) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
        const std::string message = prefix + text;
        sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
    };
    try {
        throw;
    } catch (const RoutineError& error) {
        raise(error.code, error.text);
    } catch (const SqliteError& error) {
        // A statement run by the routine failed: in the server's words, never its statement.
        sqlite3* db = sqlite3_context_db_handle(context);
        const platform::db::DbError mapped = platform::db::sqlite::engineError(
            db, error.sqliteMessage(), sqlite3_extended_errcode(db));
        const std::string text = mapped.what();
        sqlite3_result_error(context, text.c_str(), static_cast<int>(text.size()));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception& error) {
        raise(600, std::string("internal error code: ") + error.what());
    } catch (...) {
        raise(600, "internal error code: unknown exception");
    }
}

// Text that reads as a number counts as one: '12' gives 12.0, while 'abc' stays text and raises
// 6502. Empty text is tested first because it would raise 6502 too.
std::optional<double> numberArgument(sqlite3_value* value) {
    if (sqlite3_value_type(value) == SQLITE_TEXT && sqlite3_value_bytes(value) == 0)
        return std::nullopt;
    switch (sqlite3_value_numeric_type(value)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            return static_cast<double>(sqlite3_value_int64(value));
        case SQLITE_FLOAT:
            return sqlite3_value_double(value);
        default:
            throw RoutineError{6502,
                               "PL/SQL: numeric or value error: character to number conversion "
                               "error"};
    }
}

// NaN never equals itself, so the first test drops it along with fractions such as 12.5;
// infinities fail the range test.
std::optional<std::int64_t> wholeKey(double value) {
    // -2^63 is a 64-bit integer, 2^63 is not.
    if (std::trunc(value) != value || value < -9223372036854775808.0 ||
        value >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::optional<std::string_view> textArgument(sqlite3_value* value) {
    // Fetch the text before its byte count, since fetching may convert the value. The view points
    // into SQLite's memory and must not outlive the routine call.
    const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (!data) return std::nullopt;
    const std::string_view text(data, static_cast<std::size_t>(sqlite3_value_bytes(value)));
    if (text.empty()) return std::nullopt;
    return text;
}

void resultNumber(sqlite3_context* context, double value) {
    // Below 9.0e15, just under 2^53, doubles hold whole numbers exactly: 5.0 goes back as integer
    // 5, 2.5 as a real.
    if (std::trunc(value) == value && std::fabs(value) < 9.0e15)
        sqlite3_result_int64(context, static_cast<sqlite3_int64>(value));
    else
        sqlite3_result_double(context, value);
}

void resultText(sqlite3_context* context, std::string_view text) {
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace plantdb::routines
