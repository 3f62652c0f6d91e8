/*
 * Implements Oracle's built-in SQL functions as SQLite functions, so that Oracle expressions give
 * Oracle's results and ORA errors on a SQLite database. A call reads its arguments through text(),
 * numberOf() or decimalOf(), where NULL becomes an empty optional, computes in C++ and stores one
 * result in the context. Most bodies run inside guarded(), which turns an exception into an SQL
 * error. The OracleSession given at registration is shared by the functions: it supplies the NLS
 * settings, date format, user and clock, and nlsSet changes it for later calls. Dates travel as
 * floating day numbers whose fraction is the time of day, and texts as UTF-8 handled by character
 * rather than by byte.
 */
#include "platform/db/sqlite/oracle_functions.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QString>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/day_number.h"
#include "platform/db/db_error.h"
#include "platform/db/oracle/formats.h"
#include "platform/db/sqlite/function_bindings.h"
#include "platform/db/sqlite/function_impls.h"
#include "platform/db/sqlite/number_value.h"

namespace platform::db::sqlite {

using oracle::Decimal;
namespace ora = oracle::ora;

namespace {

using Args = sqlite3_value**;

// The cast holds only if the user data registered with the function is an OracleSession pointer;
// nothing checks it at run time.
OracleSession* session(sqlite3_context* ctx) {
    return static_cast<OracleSession*>(sqlite3_user_data(ctx));
}

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// Text of any value as Oracle converts it implicitly; nullopt for NULL.
std::optional<std::string> text(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return Decimal::fromDouble(sqlite3_value_double(v)).text();
        // A BLOB may be a number carrier, in which case its decimal text is returned; the bytes of
        // another BLOB are taken as text unchanged.
        case SQLITE_BLOB: {
            const void* p = sqlite3_value_blob(v);
            int n = sqlite3_value_bytes(v);
            if (p && isNumberCarrier(p, n)) return std::string(carrierText(p, n));
            return std::string(static_cast<const char*>(p), static_cast<size_t>(n));
        }
        default: {
            // The text is fetched before its byte count, because sqlite3_value_bytes then measures
            // the UTF-8 form just produced. Taking the length from SQLite also keeps embedded zero
            // bytes.
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            std::string s(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v)));
            // Oracle does not tell an empty string from NULL, so empty TEXT reads as NULL here;
            // resultText applies the same rule on the way out.
            if (s.empty()) return std::nullopt;
            return s;
        }
    }
}

// SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns. This is needed because
// callers pass strings that die with their own scope.
void resultText(sqlite3_context* ctx, const std::string& s) {
    if (s.empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// The length of -1 lets SQLite read the message up to its terminating zero and copy it, so the
// exception may be destroyed afterwards.
void resultError(sqlite3_context* ctx, const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
}

// Number of any value as Oracle converts it implicitly; throws ORA-01722.
std::optional<double> numberOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            // A double holds integers exactly only up to 2^53. That is ample for day numbers,
            // positions and counts; code that needs every digit uses decimalOf instead.
            return static_cast<double>(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return sqlite3_value_double(v);
        default: {
            auto d = decimalOf(v);
            if (!d) return std::nullopt;
            return d->toDouble();
        }
    }
}

// Code point boundaries of a UTF-8 text.
std::vector<size_t> charStarts(const std::string& s) {
    std::vector<size_t> out;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
    return out;
}

// Cuts `count` characters from the zero-based character `from`, with `starts` being charStarts(s).
// In "aéb" with starts {0, 1, 3}, from 1 and count 1 give bytes 1 to 3, the whole "é". A start
// past the end gives an empty text, and a count past the end stops at the end.
std::string chars(const std::string& s, const std::vector<size_t>& starts, size_t from,
                  size_t count) {
    if (from >= starts.size()) return {};
    size_t b = starts[from];
    size_t e = from + count >= starts.size() ? s.size() : starts[from + count];
    return s.substr(b, e - b);
}

// The session's NLS settings, overridden by the function's own NLS argument at `index`.
ora::Nls nlsOf(sqlite3_context* ctx, int argc, Args argv, int index) {
    // This is a copy, so a call's own NLS argument never alters the session. A missing or NULL
    // argument leaves the session's settings in force.
    ora::Nls nls = session(ctx)->nls;
    if (argc > index) {
        auto t = text(argv[index]);
        if (t) nls = ora::parseNlsParams(*t, nls);
    }
    return nls;
}

// A number's text with the decimal character of the settings.
std::string withDecimal(std::string s, const ora::Nls& nls) {
    if (nls.decimal != '.')
        for (char& c : s)
            if (c == '.') c = nls.decimal;
    return s;
}

// Text of a value converted implicitly in the session: numbers with its decimal character.
std::optional<std::string> implicitText(sqlite3_context* ctx, sqlite3_value* v) {
    auto t = text(v);
    // Reading the type after text() is sound because text() never makes SQLite convert a number to
    // text in place, which could change the reported type.
    int type = sqlite3_value_type(v);
    if (t && (type == SQLITE_INTEGER || type == SQLITE_FLOAT || type == SQLITE_BLOB))
        return withDecimal(*t, session(ctx)->nls);
    return t;
}

// A number argument truncated to an integer and kept within [lo, hi], so that a huge or
// fractional value can neither overflow a conversion nor index outside a text.
long long clampInt(double v, long long lo, long long hi) {
    // NaN fails both comparisons below and would reach the cast, where its conversion to an
    // integer is undefined.
    if (std::isnan(v)) return lo;
    double t = std::trunc(v);
    // The bounds are tested on the double before the cast, since casting a value outside the range
    // of long long is undefined. With bounds 0 and 10, 3.9 gives 3, -0.5 gives 0 and 1e300 gives
    // 10.
    if (t <= static_cast<double>(lo)) return lo;
    if (t >= static_cast<double>(hi)) return hi;
    return static_cast<long long>(t);
}

// The longest text the server's SQL functions return (VARCHAR2 in SQL).
constexpr size_t kMaxText = 4000;

// The limit counts bytes, not characters: 2000 characters of two bytes each just fit.
void checkLength(const std::string& s) {
    if (s.size() > kMaxText)
        throw DbError::oracle(1489, "result of string concatenation is too long");
}

// Exceptions must not pass through SQLite's C frames, so they end here as the statement's error. A
// lambda passed in may set a result and return early, as nothing else runs after it.
template <typename F>
void guarded(sqlite3_context* ctx, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        resultError(ctx, e);
    }
}

// The date format of argument `index`, or the session's when the call has no such argument,
// for `use`; nullopt, without calling it, for NULL. A format given as a constant is read once
// per statement: SQLite keeps it beside the statement as the argument's auxiliary data.
template <typename F>
bool withDateFormat(sqlite3_context* ctx, int argc, Args argv, int index, F&& use) {
    // A call without the argument uses the session's format, which is already parsed; a NULL
    // argument is different and makes the function return false.
    if (argc <= index) {
        use(session(ctx)->nlsDateFormat);
        return true;
    }
    // SQLite drops it when the argument changes; the text is compared all the same, as cheap.
    const auto* kept = static_cast<const ora::DateFormat*>(sqlite3_get_auxdata(ctx, index));
    // The type is tested first so that the argument is read as text only when it already is TEXT.
    // Other types take the path below and have their format read again.
    if (kept && sqlite3_value_type(argv[index]) == SQLITE_TEXT &&
        kept->text() ==
            std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(argv[index])),
                             static_cast<size_t>(sqlite3_value_bytes(argv[index])))) {
        use(*kept);
        return true;
    }
    auto fmt = text(argv[index]);
    if (!fmt) return false;
    // Held by unique_ptr, the format is freed if `use` throws, and in that case nothing is stored
    // with the statement.
    auto format = std::make_unique<ora::DateFormat>(*fmt);
    // The format must be used before it is handed over below, because SQLite may already have
    // deleted it when sqlite3_set_auxdata returns.
    use(*format);
    // SQLite owns it from here and may free it at once (an argument that is not a constant).
    sqlite3_set_auxdata(ctx, index, format.release(),
                        [](void* p) { delete static_cast<ora::DateFormat*>(p); });
    return true;
}

}  // namespace

namespace fn {

// NULL arguments add nothing instead of making the result NULL, as in Oracle. When all of them are
// NULL, `out` stays empty and resultText returns NULL.
ORA_FN(concat) {
    guarded(ctx, [&] {
        std::string out;
        for (int i = 0; i < argc; ++i)
            if (auto t = implicitText(ctx, argv[i])) out += *t;
        checkLength(out);
        resultText(ctx, out);
    });
}

ORA_FN(numText) {
    guarded(ctx, [&] {
        auto t = implicitText(ctx, argv[0]);
        if (t)
            resultText(ctx, *t);
        else
            sqlite3_result_null(ctx);
    });
}

// The implicit conversion of a date to text: it takes no format argument and follows the session's
// date format and NLS settings.
ORA_FN(dateText) {
    guarded(ctx, [&] {
        auto n = numberOf(argv[0]);
        if (!n) return sqlite3_result_null(ctx);
        resultText(ctx, session(ctx)->nlsDateFormat.format(*n, session(ctx)->nls));
    });
}

ORA_FN(toCharNum) {
    guarded(ctx, [&] {
        // The value stays a Decimal instead of passing through double, so digits a double cannot
        // hold still reach the formatted text.
        auto n = decimalOf(argv[0]);
        if (!n) return sqlite3_result_null(ctx);
        auto fmt = argc > 1 ? text(argv[1]) : std::nullopt;
        // A format that is present but NULL gives NULL, while a call without one falls through to
        // the plain decimal text.
        if (argc > 1 && !fmt) return sqlite3_result_null(ctx);
        const ora::Nls nls = nlsOf(ctx, argc, argv, 2);
        resultText(ctx, fmt ? ora::formatNumber(*n, *fmt, nls) : withDecimal(n->text(), nls));
    });
}

ORA_FN(toCharDate) {
    guarded(ctx, [&] {
        auto n = numberOf(argv[0]);
        if (!n) return sqlite3_result_null(ctx);
        // The callback sets the result itself, so a NULL is needed afterwards only when
        // withDateFormat reports a NULL format and never ran it.
        const bool given = withDateFormat(ctx, argc, argv, 1, [&](const ora::DateFormat& fmt) {
            resultText(ctx, fmt.format(*n, nlsOf(ctx, argc, argv, 2)));
        });
        if (!given) sqlite3_result_null(ctx);
    });
}

ORA_FN(toDate) {
    guarded(ctx, [&] {
        int type = sqlite3_value_type(argv[0]);
        if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
        // Numeric input returns before the format and NLS arguments are looked at, so they have no
        // effect on it.
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            // Already a date (a bound date or a date expression).
            return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        }
        auto t = text(argv[0]);
        if (!t) return sqlite3_result_null(ctx);
        const bool given = withDateFormat(ctx, argc, argv, 1, [&](const ora::DateFormat& fmt) {
            // The current local time goes to the parser along with the text, so parsing one text
            // may depend on the moment of the call.
            sqlite3_result_double(ctx, fmt.parse(*t, localNow(), nlsOf(ctx, argc, argv, 2)));
        });
        if (!given) sqlite3_result_null(ctx);
    });
}

ORA_FN(toNumber) {
    guarded(ctx, [&] {
        if (argc == 1) {
            const char decimal = session(ctx)->nls.decimal;
            // Only TEXT follows the session's decimal character. Numbers and BLOBs have no such
            // character to read and go to decimalOf below, as does empty TEXT, which leaves `t`
            // unset.
            auto t = sqlite3_value_type(argv[0]) == SQLITE_TEXT ? text(argv[0]) : std::nullopt;
            if (t && decimal != '.') {
                // The session's decimal character reads as the point; a point is not one.
                if (t->find('.') != std::string::npos)
                    throw DbError::oracle(1722, "invalid number");
                // With a comma as decimal character, "1,5" becomes "1.5" and parses as 1.5. Points
                // were refused before this loop, since afterwards they could not be told from
                // converted commas.
                for (char& c : *t)
                    if (c == decimal) c = '.';
                auto d = Decimal::parse(*t);
                if (!d) throw DbError::oracle(1722, "invalid number");
                return resultDecimal(ctx, *d);
            }
            auto n = decimalOf(argv[0]);
            if (!n) return sqlite3_result_null(ctx);
            return resultDecimal(ctx, *n);
        }
        // With a format, the text is read by that format and by the NLS settings of the third
        // argument, if there is one; a NULL text or format gives NULL.
        auto t = text(argv[0]);
        auto fmt = text(argv[1]);
        if (!t || !fmt) return sqlite3_result_null(ctx);
        resultDecimal(ctx, ora::parseNumber(*t, *fmt, nlsOf(ctx, argc, argv, 2)));
    });
}

// TRUNC / ROUND of a date to a unit: the start of the period holding it, or for ROUND the
// nearer of that start and the next one (months turn on the 16th, quarters on the 16th of
// their second month, years on 1 July, centuries in their 51st year).
void dateCut(sqlite3_context* ctx, int argc, Args argv, bool round) {
    guarded(ctx, [&] {
        auto n = numberOf(argv[0]);
        if (!n) return sqlite3_result_null(ctx);
        std::string unit = "DD";
        if (argc > 1) {
            auto u = text(argv[1]);
            if (!u) return sqlite3_result_null(ctx);
            unit = QString::fromStdString(*u).trimmed().toUpper().toStdString();
        }
        // Unit names must match in full after the trimming and upper-casing above, so "MON" and
        // "MONTH" are listed separately and an unlisted spelling ends in ORA-01898.
        auto is = [&](std::initializer_list<const char*> names) {
            for (const char* x : names)
                if (unit == x) return true;
            return false;
        };
        const ora::DateParts p = ora::toParts(*n);
        const double day = std::floor(*n);
        auto at = [](int y, int m, int d) { return ora::fromParts({y, m, d}); };
        auto weekStart = [&](double d, int firstWeekday) {  // 0 Sunday .. 6 Saturday
            // Day 0 counts as Saturday: (0 + 6) % 7 = 6. Day 10 gives 16 % 7 = 2, a Tuesday, so
            // its Monday-based week starts on day 9. Adding 7 before the second remainder keeps it
            // from going negative, also for days before 0.
            int wd = static_cast<int>((static_cast<long long>(d) + 6) % 7);
            return d - ((wd - firstWeekday + 7) % 7);
        };
        // Each branch sets `start` and `next`, the bounds of the period holding the date. Calendar
        // units with their own turning date move `start` to `next` themselves and clear
        // byMidpoint, so that the common rounding step below does not round them again.
        double start, next;
        bool byMidpoint = true;  // fixed-length periods round at their middle
        if (is({"MI"})) {
            start = ora::fromParts({p.year, p.month, p.day, p.hour, p.minute, 0});
            next = start + 1.0 / 1440;
        } else if (is({"HH", "HH12", "HH24"})) {
            start = ora::fromParts({p.year, p.month, p.day, p.hour, 0, 0});
            next = start + 1.0 / 24;
        } else if (is({"DD", "DDD", "J"})) {
            start = day;
            next = day + 1;
        } else if (is({"DAY", "DY", "D"})) {
            start = weekStart(day, 0);
            next = start + 7;
        } else if (is({"IW"})) {
            start = weekStart(day, 1);
            next = start + 7;
        } else if (is({"WW"})) {  // weeks starting on the year's first weekday
            double jan1 = at(p.year, 1, 1);
            // Counts back to the last multiple of seven days after 1 January. For 10 January the
            // distance is 9, the remainder 2 and the start 8 January.
            start = day - std::fmod(day - jan1, 7.0);
            next = start + 7;
        } else if (is({"W"})) {  // weeks starting on the month's first weekday
            double first = at(p.year, p.month, 1);
            start = day - std::fmod(day - first, 7.0);
            next = start + 7;
        } else if (is({"MM", "MON", "MONTH", "RM"})) {
            start = at(p.year, p.month, 1);
            next = start + ora::daysInMonth(p.year, p.month);
            byMidpoint = false;
            // The turn is on the 16th whatever the month's length, so 16 February rounds to 1
            // March, though the middle of the month is already past.
            if (round && p.day >= 16) start = next;
        } else if (is({"Q"})) {
            // Integer division finds the quarter's first month: for August, (8 - 1) / 3 * 3 + 1 =
            // 7. The last quarter starts in month 10, so its successor is January of the next
            // year.
            int firstMonth = (p.month - 1) / 3 * 3 + 1;
            start = at(p.year, firstMonth, 1);
            next = firstMonth == 10 ? at(p.year + 1, 1, 1) : at(p.year, firstMonth + 3, 1);
            byMidpoint = false;
            if (round && (p.month > firstMonth + 1 || (p.month == firstMonth + 1 && p.day >= 16)))
                start = next;
        } else if (is({"YYYY", "SYYYY", "YEAR", "SYEAR", "YYY", "YY", "Y"})) {
            start = at(p.year, 1, 1);
            next = at(p.year + 1, 1, 1);
            byMidpoint = false;
            if (round && p.month >= 7) start = next;
        } else if (is({"IYYY", "IYY", "IY", "I"})) {
            // The ISO year starts on the Monday of the week holding 4 January.
            auto isoStart = [&](int y) { return weekStart(at(y, 1, 4), 1); };
            // Days around New Year can belong to a neighbouring ISO year. 1 January 2021 comes
            // before that year's first Monday, 4 January, so `y` drops to 2020, whose ISO year
            // starts on 30 December 2019.
            int y = p.year;
            if (day < isoStart(y))
                --y;
            else if (day >= isoStart(y + 1))
                ++y;
            start = isoStart(y);
            next = isoStart(y + 1);
            byMidpoint = false;
            // The test on `y` leaves out late December days that already belong to the next ISO
            // year. Their `start` is that year's beginning, and rounding again would skip a whole
            // year.
            if (round && p.month >= 7 && y == p.year) start = next;
        } else if (is({"CC", "SCC"})) {
            // Centuries start in years ending in 01: 2000 gives 1999 / 100 * 100 + 1 = 1901, and
            // 2001 gives 2001. When rounding, 2051 has the remainder 50 and moves on to 2101.
            int first = (p.year - 1) / 100 * 100 + 1;
            start = at(first, 1, 1);
            next = at(first + 100, 1, 1);
            byMidpoint = false;
            if (round && (p.year - 1) % 100 >= 50) start = next;
        } else {
            throw DbError::oracle(1898, "too many precision specifiers");
        }
        // An exact half rounds up, so noon rounded to DD gives the next day, and half past the
        // hour rounded to HH gives the next hour.
        if (round && byMidpoint && *n - start >= (next - start) / 2) start = next;
        // Checked after rounding, since rounding can leave the calendar: a date in July 9999
        // rounded to the year would start in 10000.
        if (ora::toParts(start).year > 9999)
            throw DbError::oracle(1841,
                                  "(full) year must be between -4713 and +9999, and not be 0");
        sqlite3_result_double(ctx, start);
    });
}
ORA_FN(truncDate) { dateCut(ctx, argc, argv, false); }
ORA_FN(roundDate) { dateCut(ctx, argc, argv, true); }

ORA_FN(substr) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        auto pos = numberOf(argv[1]);
        // A missing length becomes a huge number that clampInt later cuts to the text's length, so
        // the result runs to the end. A length given as NULL still makes the result NULL.
        std::optional<double> len = argc > 2 ? numberOf(argv[2]) : std::optional<double>(1e18);
        if (!s || !pos || !len) return sqlite3_result_null(ctx);
        if (*len < 1) return sqlite3_result_null(ctx);
        auto starts = charStarts(*s);
        const long long n = static_cast<long long>(starts.size());
        // The bounds reach one step beyond the text on each side, so a position that is too far
        // stays recognisably outside and gives NULL below instead of being moved onto a character.
        long long p = clampInt(*pos, -n - 1, n + 1);
        if (p == 0) p = 1;
        // Negative positions count from the end: in a text of 5 characters, -2 becomes 5 - 2 + 1 =
        // 4, so the result starts at the fourth character. Position 0 was turned into 1 just
        // before.
        if (p < 0) p = n + p + 1;
        if (p < 1 || p > n) return sqlite3_result_null(ctx);
        long long count = clampInt(*len, 0, n);
        resultText(ctx, chars(*s, starts, static_cast<size_t>(p - 1), static_cast<size_t>(count)));
    });
}

ORA_FN(instr) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        auto sub = text(argv[1]);
        auto pos = argc > 2 ? numberOf(argv[2]) : std::optional<double>(1);
        auto occ = argc > 3 ? numberOf(argv[3]) : std::optional<double>(1);
        if (!s || !sub || !pos || !occ) return sqlite3_result_null(ctx);
        // Tested before truncation, so 0.5 is refused while 1.9 counts as the first occurrence.
        if (*occ < 1)
            throw DbError::oracle(1428, "argument '" + ora::numberText(*occ) + "' is out of range");
        auto starts = charStarts(*s);
        const long long n = static_cast<long long>(starts.size());
        const long long p = clampInt(*pos, -n - 1, n + 1);
        if (p == 0) return sqlite3_result_int(ctx, 0);
        // A text of n characters has at most n places to match, so the cap of n + 1 still means
        // "not found" for a huge occurrence number.
        long long wanted = clampInt(*occ, 1, n + 1);
        if (p > 0) {
            // The search moves one character at a time, so overlapping matches count: the second
            // "aa" in "aaa" is at 2. `wanted` drops only on a match, because && evaluates the
            // comparison first. Near the end, compare() sees a shorter piece, which cannot equal
            // `sub`.
            for (long long k = p - 1; k < n; ++k)
                if (s->compare(starts[static_cast<size_t>(k)], sub->size(), *sub) == 0 &&
                    --wanted == 0)
                    return sqlite3_result_int64(ctx, k + 1);
        } else {
            // Position -1 starts at the last character, index n - 1, and the search runs towards
            // the front. The result is still counted from the front. Position -n - 1 or below
            // starts at index -1 and finds nothing.
            for (long long k = n + p; k >= 0; --k)
                if (s->compare(starts[static_cast<size_t>(k)], sub->size(), *sub) == 0 &&
                    --wanted == 0)
                    return sqlite3_result_int64(ctx, k + 1);
        }
        sqlite3_result_int(ctx, 0);
    });
}

ORA_FN(length) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        if (!s) return sqlite3_result_null(ctx);
        // Counts characters, so "é" has length 1 although it takes two bytes. Empty TEXT has
        // returned NULL above, not 0.
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(charStarts(*s).size()));
    });
}

ORA_FN(upper) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        if (!s) return sqlite3_result_null(ctx);
        // The detour through QString applies Unicode case rules, so letters beyond ASCII change
        // too. The explicit size keeps embedded zero bytes.
        resultText(ctx, QString::fromUtf8(s->data(), static_cast<qsizetype>(s->size()))
                            .toUpper()
                            .toStdString());
    });
}
ORA_FN(lower) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        if (!s) return sqlite3_result_null(ctx);
        resultText(ctx, QString::fromUtf8(s->data(), static_cast<qsizetype>(s->size()))
                            .toLower()
                            .toStdString());
    });
}
ORA_FN(initcap) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        if (!s) return sqlite3_result_null(ctx);
        // All letters are lowered first, so the loop needs to raise only the first of each word.
        QString q = QString::fromUtf8(s->data(), static_cast<qsizetype>(s->size())).toLower();
        bool start = true;
        for (QChar& c : q) {
            // A digit also opens a word, and other characters end one: "3RD o'neil" becomes "3rd
            // O'Neil", where the "r" stays small after the digit and the "N" is raised after the
            // apostrophe.
            if (c.isLetterOrNumber()) {
                if (start) c = c.toUpper();
                start = false;
            } else {
                start = true;
            }
        }
        resultText(ctx, q.toStdString());
    });
}

// LTRIM / RTRIM / TRIM with an optional set of characters (one byte each or whole characters).
void trimSide(sqlite3_context* ctx, int argc, Args argv, bool left, bool right) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        if (!s) return sqlite3_result_null(ctx);
        std::string set = " ";
        if (argc > 1) {
            auto t = text(argv[1]);
            if (!t) return sqlite3_result_null(ctx);
            set = *t;
        }
        auto starts = charStarts(*s);
        auto setStarts = charStarts(set);
        auto inSet = [&](size_t k) {
            std::string c = chars(*s, starts, k, 1);
            for (size_t j = 0; j < setStarts.size(); ++j)
                if (chars(set, setStarts, j, 1) == c) return true;
            return false;
        };
        size_t b = 0, e = starts.size();
        if (left)
            while (b < e && inSet(b)) ++b;
        // The lower bound is `b`, which the left trim may have moved. A text made up only of set
        // characters ends with both equal, giving an empty cut and so NULL.
        if (right)
            while (e > b && inSet(e - 1)) --e;
        resultText(ctx, chars(*s, starts, b, e - b));
    });
}
ORA_FN(trim) { trimSide(ctx, argc, argv, true, true); }
ORA_FN(ltrim) { trimSide(ctx, argc, argv, true, false); }
ORA_FN(rtrim) { trimSide(ctx, argc, argv, false, true); }

// Shared body of LPAD and RPAD. The width counts characters and is capped at kMaxText, which also
// bounds the work for a huge argument.
void padSide(sqlite3_context* ctx, int argc, Args argv, bool left) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        auto n = numberOf(argv[1]);
        std::optional<std::string> p = argc > 2 ? text(argv[2]) : std::optional<std::string>(" ");
        if (!s || !n || !p) return sqlite3_result_null(ctx);
        long long width = clampInt(*n, 0, static_cast<long long>(kMaxText));
        if (width < 1) return sqlite3_result_null(ctx);
        auto starts = charStarts(*s);
        // A text that is too long keeps its first `width` characters, whichever side is to be
        // padded.
        if (static_cast<long long>(starts.size()) >= width)
            return resultText(ctx, chars(*s, starts, 0, static_cast<size_t>(width)));
        auto padStarts = charStarts(*p);
        // Without characters to pad with, the remainder in the loop below would divide by zero.
        if (padStarts.empty()) return sqlite3_result_null(ctx);
        std::string fill;
        size_t need = static_cast<size_t>(width) - starts.size();
        // Repeats the pad text from its first character on either side: "ab" padded to 7 with
        // "xyz" needs 5 characters, "xyzxy", giving "xyzxyab" on the left or "abxyzxy" on the
        // right.
        for (size_t k = 0; k < need; ++k) fill += chars(*p, padStarts, k % padStarts.size(), 1);
        resultText(ctx, left ? fill + *s : *s + fill);
    });
}
ORA_FN(lpad) { padSide(ctx, argc, argv, true); }
ORA_FN(rpad) { padSide(ctx, argc, argv, false); }

ORA_FN(replace) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        if (!s) return sqlite3_result_null(ctx);
        auto from = text(argv[1]);
        // A NULL search text, which is also how empty TEXT reads, returns the input unchanged. A
        // NULL replacement below differs: it becomes empty and deletes the matches.
        if (!from) return resultText(ctx, *s);
        std::string to = argc > 2 ? text(argv[2]).value_or("") : "";
        std::string out;
        size_t i = 0;
        for (;;) {
            size_t k = s->find(*from, i);
            if (k == std::string::npos) break;
            out += s->substr(i, k - i) + to;
            // Continues after the match in the source, so matches do not overlap and replaced text
            // is not searched again: "aa" to "b" in "aaa" gives "ba".
            i = k + from->size();
        }
        out += s->substr(i);
        checkLength(out);
        resultText(ctx, out);
    });
}

// GREATEST / LEAST compare as the first argument's kind: numbers numerically, else as text.
void extreme(sqlite3_context* ctx, int argc, Args argv, bool greatest) {
    guarded(ctx, [&] {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i])) return sqlite3_result_null(ctx);
        int t0 = sqlite3_value_type(argv[0]);
        if (t0 == SQLITE_INTEGER || t0 == SQLITE_FLOAT || t0 == SQLITE_BLOB) {
            int best = 0;
            Decimal bestValue = *decimalOf(argv[0]);
            for (int i = 1; i < argc; ++i) {
                Decimal v = *decimalOf(argv[i]);
                // The comparison is strict, so among equal values the earliest argument wins.
                if (v.compare(bestValue) == (greatest ? 1 : -1)) {
                    best = i;
                    bestValue = v;
                }
            }
            // Returns the winning argument itself, not its Decimal copy, so it keeps its own
            // storage type: the greatest of 9 and the text '10' is the text '10'.
            return sqlite3_result_value(ctx, argv[best]);
        }
        std::string best = *text(argv[0]);
        for (int i = 1; i < argc; ++i) {
            std::string v = *text(argv[i]);
            // Texts compare byte by byte, so "10" sorts before "9" when the first argument is
            // TEXT, even if the others are numbers.
            if (greatest ? v > best : v < best) best = v;
        }
        resultText(ctx, best);
    });
}
ORA_FN(greatest) { extreme(ctx, argc, argv, true); }
ORA_FN(least) { extreme(ctx, argc, argv, false); }

ORA_FN(addMonths) {
    guarded(ctx, [&] {
        auto d = numberOf(argv[0]);
        auto m = numberOf(argv[1]);
        if (!d || !m) return sqlite3_result_null(ctx);
        ora::DateParts p = ora::toParts(*d);
        // Remembered before the month changes, because a date on the last day of its month stays
        // on a last day: 28 February 2023 plus one month is 31 March.
        bool lastDay = p.day == ora::daysInMonth(p.year, p.month);
        // Months are counted from year 0 with January as 0. The limit of 240000 months is 20000
        // years, more than the calendar spans, so a clamped count still ends in the range error
        // below.
        const long long total = p.year * 12LL + (p.month - 1) + clampInt(*m, -240000, 240000);
        // Division rounds towards zero in C++, so negative totals are shifted to round down: -1
        // gives (-1 - 11) / 12 = -1, and the month below becomes -1 + 12 + 1 = 12, December.
        const long long year = total >= 0 ? total / 12 : (total - 11) / 12;
        if (year < -4711 || year > 9999)  // 4712 BC (year -4711 counting 1 BC as 0) to 9999 AD
            throw DbError::oracle(1841,
                                  "(full) year must be between -4713 and +9999, and not be 0");
        p.year = static_cast<int>(year);
        p.month = static_cast<int>(total - year * 12) + 1;
        int last = ora::daysInMonth(p.year, p.month);
        // The day is cut to the new month's length, so 31 January plus one month falls on the last
        // day of February. The time of day in `p` is untouched.
        if (lastDay || p.day > last) p.day = last;
        sqlite3_result_double(ctx, ora::fromParts(p));
    });
}

ORA_FN(lastDay) {
    guarded(ctx, [&] {
        auto d = numberOf(argv[0]);
        if (!d) return sqlite3_result_null(ctx);
        ora::DateParts p = ora::toParts(*d);
        // Only the day is replaced, so the time of day carries over into the result.
        p.day = ora::daysInMonth(p.year, p.month);
        sqlite3_result_double(ctx, ora::fromParts(p));
    });
}

ORA_FN(chr) {
    guarded(ctx, [&] {
        auto n = numberOf(argv[0]);
        if (!n) return sqlite3_result_null(ctx);
        // The number is taken as one UTF-16 unit and returned as UTF-8, so 233 gives "é" in two
        // bytes. Values outside 0 to 65535 are moved to the nearer end.
        QString s(QChar(static_cast<char16_t>(clampInt(*n, 0, 0xFFFF))));
        resultText(ctx, s.toStdString());
    });
}

ORA_FN(translate) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        auto from = text(argv[1]);
        auto to = text(argv[2]);
        if (!s || !from || !to) return sqlite3_result_null(ctx);
        auto sStarts = charStarts(*s), fromStarts = charStarts(*from), toStarts = charStarts(*to);
        std::string out;
        for (size_t k = 0; k < sStarts.size(); ++k) {
            std::string c = chars(*s, sStarts, k, 1);
            size_t j = 0;
            while (j < fromStarts.size() && chars(*from, fromStarts, j, 1) != c) ++j;
            if (j == fromStarts.size())
                out += c;  // not in the set: kept
            else if (j < toStarts.size())
                out += chars(*to, toStarts, j, 1);  // beyond `to`: dropped
        }
        resultText(ctx, out);
    });
}

// The first character's code in the database character set (its UTF-8 bytes).
ORA_FN(ascii) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        if (!s) return sqlite3_result_null(ctx);
        auto starts = charStarts(*s);
        std::string c = chars(*s, starts, 0, 1);
        long long code = 0;
        // Joins the bytes with the first as the highest: "é" is 195 and 169, so the code is 195 *
        // 256 + 169 = 50089. ASCII characters give their usual code.
        for (unsigned char b : c) code = code * 256 + b;
        sqlite3_result_int64(ctx, code);
    });
}

ORA_FN(monthsBetween) {
    guarded(ctx, [&] {
        auto a = numberOf(argv[0]);
        auto b = numberOf(argv[1]);
        if (!a || !b) return sqlite3_result_null(ctx);
        ora::DateParts p = ora::toParts(*a), q = ora::toParts(*b);
        const long long months = (p.year - q.year) * 12LL + (p.month - q.month);
        const bool lastP = p.day == ora::daysInMonth(p.year, p.month),
                   lastQ = q.day == ora::daysInMonth(q.year, q.month);
        // Equal days, or two month ends, give a whole number and ignore the time of day: 31 March
        // and 28 February 2023 are exactly 1 month apart.
        if (p.day == q.day || (lastP && lastQ)) return sqlite3_result_int64(ctx, months);
        // The rest counts in 31-day months, times of day included.
        const long long secsP = ((p.day * 24LL + p.hour) * 60 + p.minute) * 60 + p.second;
        const long long secsQ = ((q.day * 24LL + q.hour) * 60 + q.minute) * 60 + q.second;
        // The fraction may be negative and then reduces the whole months: from 15 January to 1
        // March at the same time of day is 2 - 14 / 31, about 1.55.
        Decimal frac = Decimal::fromInt(secsP - secsQ).divide(Decimal::fromInt(31LL * 86400));
        resultDecimal(ctx, Decimal::fromInt(months).plus(frac));
    });
}

namespace {

// A date moved by a number of days: kept to whole seconds, refused outside the calendar.
void moveDate(sqlite3_context* ctx, Args argv, int direction) {
    guarded(ctx, [&] {
        auto d = numberOf(argv[0]);
        auto n = decimalOf(argv[1]);
        if (!d || !n) return sqlite3_result_null(ctx);
        // The day count is multiplied in decimal and rounded to whole seconds before it meets the
        // floating date, so a fraction such as a third of a day adds exactly 28800 seconds.
        const double secs = std::round(n->times(Decimal::fromInt(86400)).toDouble()) * direction;
        const double moved = *d + secs / 86400.0;
        static const double first = ora::fromParts({-4711, 1, 1}),
                            last = ora::fromParts({10000, 1, 1});
        // The lower bound is included and the upper one is not. Written as a negated range test,
        // it also refuses NaN, for which both comparisons are false.
        if (!(moved >= first && moved < last))
            throw DbError::oracle(1841,
                                  "(full) year must be between -4713 and +9999, and not be 0");
        // Taking the date apart and rebuilding it removes the binary noise of the addition, so
        // equal moments come out as the same number.
        ora::DateParts p = ora::toParts(moved);
        sqlite3_result_double(ctx, ora::fromParts(p));
    });
}

}  // namespace

ORA_FN(dateAdd) {
    (void)argc;
    moveDate(ctx, argv, 1);
}
ORA_FN(dateSubtract) {
    (void)argc;
    moveDate(ctx, argv, -1);
}

// Days between two dates, exactly: whole seconds over 86400.
ORA_FN(dateDiff) {
    (void)argc;
    guarded(ctx, [&] {
        auto a = numberOf(argv[0]);
        auto b = numberOf(argv[1]);
        if (!a || !b) return sqlite3_result_null(ctx);
        // The rounding removes the floating error of the subtraction: six hours may differ
        // slightly from 0.25 in binary but give 21600 seconds, which divide to 0.25.
        const long long secs = std::llround((*a - *b) * 86400.0);
        resultDecimal(ctx, Decimal::fromInt(secs).divide(Decimal::fromInt(86400)));
    });
}

// EXTRACT(field FROM date): a DATE holds no time zone, so only its calendar fields.
ORA_FN(extract) {
    guarded(ctx, [&] {
        auto field = text(argv[0]);
        auto d = numberOf(argv[1]);
        if (!d || !field) return sqlite3_result_null(ctx);
        ora::DateParts p = ora::toParts(*d);
        // Field names match in any case but are not trimmed. A NULL date or field has returned
        // NULL by now, so an unknown name raises an error only with a real date.
        std::string f = QString::fromStdString(*field).toUpper().toStdString();
        if (f == "YEAR") return sqlite3_result_int(ctx, p.year);
        if (f == "MONTH") return sqlite3_result_int(ctx, p.month);
        if (f == "DAY") return sqlite3_result_int(ctx, p.day);
        throw DbError::oracle(30076, "invalid extract field for extract source");
    });
}

ORA_FN(nextDay) {
    guarded(ctx, [&] {
        auto d = numberOf(argv[0]);
        auto name = text(argv[1]);
        if (!d || !name) return sqlite3_result_null(ctx);
        int wanted = ora::weekdayOf(*name, session(ctx)->nls);
        if (wanted < 0) throw DbError::oracle(1846, "not a valid day of the week");
        const double day = std::floor(*d);
        int wd = static_cast<int>((static_cast<long long>(day) + 6) % 7);
        // The remainder is negative for days far enough before day 0; adding 7 brings it back to 0
        // to 6, with Sunday as 0, the numbering `wanted` is compared in.
        if (wd < 0) wd += 7;
        int ahead = (wanted - wd + 7) % 7;
        // The result lies strictly after the date. From day 10, a Tuesday (2), Friday (5) is 3
        // days ahead, while Tuesday itself is 7. The time of day is kept, as the days are added to
        // the uncut date.
        if (ahead == 0) ahead = 7;
        sqlite3_result_double(ctx, *d + ahead);
    });
}

ORA_FN(sysdate) {
    OracleSession* s = session(ctx);
    // A fixed time in the session replaces the clock, and the skew is added in either case, so
    // both settings can be in force together.
    sqlite3_result_double(ctx, s->fixedNow.value_or(localNow()) + s->clockSkewDays);
}

ORA_FN(user) { resultText(ctx, session(ctx)->user); }

// Carries out a session setting as a function call: its effect is the change to the session, and
// its result is NULL. Unlike in most functions here, a NULL argument is an error.
ORA_FN(nlsSet) {
    guarded(ctx, [&] {
        auto name = text(argv[0]);
        auto value = text(argv[1]);
        if (!name || !value) throw DbError::oracle(912, "NLS parameter value is missing");
        std::string n = QString::fromStdString(*name).toUpper().toStdString();
        if (n == "NLS_DATE_FORMAT") {
            // The format is built and checked as a local object and moved into the session only
            // afterwards, so a refused format leaves the previous one in force.
            ora::DateFormat format(*value);
            format.check();  // refuses a format it does not know
            session(ctx)->nlsDateFormat = std::move(format);
        } else if (ora::setNlsParam(session(ctx)->nls, n, *value)) {
        } else if (n != "NLS_TERRITORY" && n != "NLS_SORT" && n != "NLS_COMP") {
            throw DbError::oracle(922, "missing or invalid option: " + n);
        }
        sqlite3_result_null(ctx);
    });
}

}  // namespace fn

// Uses local time, not UTC, so the value follows the time zone of the machine running the process.
double localNow() { return core::toDayNumber(QDateTime::currentDateTime()); }

// The functions read the session through `s` at every call, so it must outlive their use on this
// connection, and changes to it take effect at once.
void registerOracleFunctions(sqlite3* db, OracleSession* s) { registerFunctionTable(db, s); }

}  // namespace platform::db::sqlite
