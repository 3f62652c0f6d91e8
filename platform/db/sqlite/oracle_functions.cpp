#include "platform/db/sqlite/oracle_functions.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QString>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/db/sqlite/oracle_format.h"

namespace platform::db::sqlite {

namespace {

using Args = sqlite3_value**;

OracleSession* session(sqlite3_context* ctx) { return static_cast<OracleSession*>(sqlite3_user_data(ctx)); }

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// Text of any value as Oracle converts it implicitly; nullopt for NULL.
std::optional<std::string> text(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: return std::nullopt;
        case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v));
        case SQLITE_FLOAT: return ora::numberText(sqlite3_value_double(v));
        default: {
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            std::string s(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v)));
            if (s.empty()) return std::nullopt;
            return s;
        }
    }
}

void resultText(sqlite3_context* ctx, const std::string& s) {
    if (s.empty()) sqlite3_result_null(ctx);
    else sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, double v) {
    if (v == std::floor(v) && std::fabs(v) < 9.0e15) sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else sqlite3_result_double(ctx, v);
}

void resultError(sqlite3_context* ctx, const std::exception& e) { sqlite3_result_error(ctx, e.what(), -1); }

// Number of any value as Oracle converts it implicitly; throws ORA-01722.
std::optional<double> number(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: return std::nullopt;
        case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
        case SQLITE_FLOAT: return sqlite3_value_double(v);
        default: {
            auto t = text(v);
            if (!t) return std::nullopt;
            auto n = ora::parseNumber(*t);
            if (!n) throw DbError::oracle(1722, "invalid number");
            return n;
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

std::string chars(const std::string& s, const std::vector<size_t>& starts, size_t from, size_t count) {
    if (from >= starts.size()) return {};
    size_t b = starts[from];
    size_t e = from + count >= starts.size() ? s.size() : starts[from + count];
    return s.substr(b, e - b);
}

template <typename F>
void guarded(sqlite3_context* ctx, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        resultError(ctx, e);
    }
}

#define ORA_FN(name) void name(sqlite3_context* ctx, int argc, Args argv)

ORA_FN(fnConcat) {
    guarded(ctx, [&] {
        std::string out;
        for (int i = 0; i < argc; ++i)
            if (auto t = text(argv[i])) out += *t;
        resultText(ctx, out);
    });
}

ORA_FN(fnNumText) {
    guarded(ctx, [&] {
        auto t = text(argv[0]);
        if (t) resultText(ctx, *t); else sqlite3_result_null(ctx);
    });
}

ORA_FN(fnDateText) {
    guarded(ctx, [&] {
        auto n = number(argv[0]);
        if (!n) return sqlite3_result_null(ctx);
        resultText(ctx, ora::formatDate(*n, session(ctx)->nlsDateFormat));
    });
}

ORA_FN(fnToCharNum) {
    guarded(ctx, [&] {
        auto n = number(argv[0]);
        if (!n) return sqlite3_result_null(ctx);
        auto fmt = argc > 1 ? text(argv[1]) : std::nullopt;
        if (argc > 1 && !fmt) return sqlite3_result_null(ctx);
        resultText(ctx, fmt ? ora::formatNumber(*n, *fmt) : ora::numberText(*n));
    });
}

ORA_FN(fnToCharDate) {
    guarded(ctx, [&] {
        auto n = number(argv[0]);
        if (!n) return sqlite3_result_null(ctx);
        auto fmt = argc > 1 ? text(argv[1]) : std::optional<std::string>(session(ctx)->nlsDateFormat);
        if (!fmt) return sqlite3_result_null(ctx);
        resultText(ctx, ora::formatDate(*n, *fmt));
    });
}

ORA_FN(fnToDate) {
    guarded(ctx, [&] {
        int type = sqlite3_value_type(argv[0]);
        if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            // Already a date (a bound date or a date expression).
            return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        }
        auto t = text(argv[0]);
        if (!t) return sqlite3_result_null(ctx);
        std::string fmt = argc > 1 ? text(argv[1]).value_or("") : session(ctx)->nlsDateFormat;
        if (fmt.empty()) return sqlite3_result_null(ctx);
        sqlite3_result_double(ctx, ora::parseDate(*t, fmt, localNow()));
    });
}

ORA_FN(fnToNumber) {
    guarded(ctx, [&] {
        auto n = number(argv[0]);
        if (!n) sqlite3_result_null(ctx); else resultNumber(ctx, *n);
    });
}

ORA_FN(fnRound) {
    guarded(ctx, [&] {
        auto n = number(argv[0]);
        auto d = argc > 1 ? number(argv[1]) : std::optional<double>(0);
        if (!n || !d) return sqlite3_result_null(ctx);
        resultNumber(ctx, ora::roundDecimal(*n, static_cast<int>(*d)));
    });
}

ORA_FN(fnTrunc) {
    guarded(ctx, [&] {
        auto n = number(argv[0]);
        auto d = argc > 1 ? number(argv[1]) : std::optional<double>(0);
        if (!n || !d) return sqlite3_result_null(ctx);
        resultNumber(ctx, ora::truncDecimal(*n, static_cast<int>(*d)));
    });
}

// TRUNC / ROUND of a date to the day, month or year.
void dateCut(sqlite3_context* ctx, int argc, Args argv, bool round) {
    guarded(ctx, [&] {
        auto n = number(argv[0]);
        if (!n) return sqlite3_result_null(ctx);
        std::string unit = "DD";
        if (argc > 1) {
            auto u = text(argv[1]);
            if (!u) return sqlite3_result_null(ctx);
            unit = QString::fromStdString(*u).toUpper().toStdString();
        }
        ora::DateParts p = ora::toParts(*n);
        ora::DateParts cut{p.year, p.month, p.day};
        if (unit == "DD" || unit == "DDD" || unit == "J") {
            if (round && p.hour >= 12) cut = ora::toParts(ora::fromParts(cut) + 1);
        } else if (unit == "MM" || unit == "MONTH" || unit == "MON") {
            cut.day = 1;
            if (round && p.day >= 16) cut = ora::toParts(ora::fromParts(cut) + ora::daysInMonth(p.year, p.month));
        } else if (unit == "YYYY" || unit == "YEAR" || unit == "YY" || unit == "Y") {
            cut.day = 1;
            cut.month = 1;
            if (round && p.month >= 7) cut.year += 1;
        } else {
            throw DbError::oracle(1898, "too many precision specifiers");
        }
        sqlite3_result_double(ctx, ora::fromParts(cut));
    });
}
ORA_FN(fnTruncDate) { dateCut(ctx, argc, argv, false); }
ORA_FN(fnRoundDate) { dateCut(ctx, argc, argv, true); }

ORA_FN(fnDiv) {
    guarded(ctx, [&] {
        auto a = number(argv[0]);
        auto b = number(argv[1]);
        if (!a || !b) return sqlite3_result_null(ctx);
        if (*b == 0) throw DbError::oracle(1476, "divisor is equal to zero");
        sqlite3_result_double(ctx, *a / *b);
    });
}

ORA_FN(fnMod) {
    guarded(ctx, [&] {
        auto a = number(argv[0]);
        auto b = number(argv[1]);
        if (!a || !b) return sqlite3_result_null(ctx);
        resultNumber(ctx, *b == 0 ? *a : *a - *b * std::trunc(*a / *b));
    });
}

ORA_FN(fnFloor) {
    guarded(ctx, [&] {
        auto a = number(argv[0]);
        if (a) resultNumber(ctx, std::floor(*a)); else sqlite3_result_null(ctx);
    });
}
ORA_FN(fnCeil) {
    guarded(ctx, [&] {
        auto a = number(argv[0]);
        if (a) resultNumber(ctx, std::ceil(*a)); else sqlite3_result_null(ctx);
    });
}
ORA_FN(fnSign) {
    guarded(ctx, [&] {
        auto a = number(argv[0]);
        if (a) resultNumber(ctx, (*a > 0) - (*a < 0)); else sqlite3_result_null(ctx);
    });
}
ORA_FN(fnAbs) {
    guarded(ctx, [&] {
        auto a = number(argv[0]);
        if (a) resultNumber(ctx, std::fabs(*a)); else sqlite3_result_null(ctx);
    });
}

ORA_FN(fnSubstr) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        auto pos = number(argv[1]);
        std::optional<double> len = argc > 2 ? number(argv[2]) : std::optional<double>(1e18);
        if (!s || !pos || !len) return sqlite3_result_null(ctx);
        if (*len < 1) return sqlite3_result_null(ctx);
        auto starts = charStarts(*s);
        const long long n = static_cast<long long>(starts.size());
        long long p = static_cast<long long>(std::trunc(*pos));
        if (p == 0) p = 1;
        if (p < 0) p = n + p + 1;
        if (p < 1 || p > n) return sqlite3_result_null(ctx);
        long long count = *len >= 1e18 ? n : static_cast<long long>(std::trunc(*len));
        resultText(ctx, chars(*s, starts, static_cast<size_t>(p - 1), static_cast<size_t>(count)));
    });
}

ORA_FN(fnInstr) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        auto sub = text(argv[1]);
        auto pos = argc > 2 ? number(argv[2]) : std::optional<double>(1);
        auto occ = argc > 3 ? number(argv[3]) : std::optional<double>(1);
        if (!s || !sub || !pos || !occ) return sqlite3_result_null(ctx);
        if (*pos == 0) return sqlite3_result_int(ctx, 0);
        if (*occ < 1) throw DbError::oracle(1428, "argument '" + ora::numberText(*occ) + "' is out of range");
        auto starts = charStarts(*s);
        const long long n = static_cast<long long>(starts.size());
        long long p = static_cast<long long>(*pos);
        int wanted = static_cast<int>(*occ);
        if (p > 0) {
            for (long long k = p - 1; k < n; ++k)
                if (s->compare(starts[static_cast<size_t>(k)], sub->size(), *sub) == 0 && --wanted == 0)
                    return sqlite3_result_int64(ctx, k + 1);
        } else {
            for (long long k = n + p; k >= 0; --k)
                if (s->compare(starts[static_cast<size_t>(k)], sub->size(), *sub) == 0 && --wanted == 0)
                    return sqlite3_result_int64(ctx, k + 1);
        }
        sqlite3_result_int(ctx, 0);
    });
}

ORA_FN(fnLength) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        if (!s) return sqlite3_result_null(ctx);
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(charStarts(*s).size()));
    });
}

ORA_FN(fnUpper) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        if (!s) return sqlite3_result_null(ctx);
        resultText(ctx, QString::fromUtf8(s->data(), static_cast<qsizetype>(s->size())).toUpper().toStdString());
    });
}
ORA_FN(fnLower) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        if (!s) return sqlite3_result_null(ctx);
        resultText(ctx, QString::fromUtf8(s->data(), static_cast<qsizetype>(s->size())).toLower().toStdString());
    });
}
ORA_FN(fnInitcap) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        if (!s) return sqlite3_result_null(ctx);
        QString q = QString::fromUtf8(s->data(), static_cast<qsizetype>(s->size())).toLower();
        bool start = true;
        for (QChar& c : q) {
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
        if (left) while (b < e && inSet(b)) ++b;
        if (right) while (e > b && inSet(e - 1)) --e;
        resultText(ctx, chars(*s, starts, b, e - b));
    });
}
ORA_FN(fnTrim) { trimSide(ctx, argc, argv, true, true); }
ORA_FN(fnLtrim) { trimSide(ctx, argc, argv, true, false); }
ORA_FN(fnRtrim) { trimSide(ctx, argc, argv, false, true); }

void padSide(sqlite3_context* ctx, int argc, Args argv, bool left) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        auto n = number(argv[1]);
        std::optional<std::string> p = argc > 2 ? text(argv[2]) : std::optional<std::string>(" ");
        if (!s || !n || !p) return sqlite3_result_null(ctx);
        long long width = static_cast<long long>(std::trunc(*n));
        if (width < 1) return sqlite3_result_null(ctx);
        auto starts = charStarts(*s);
        if (static_cast<long long>(starts.size()) >= width)
            return resultText(ctx, chars(*s, starts, 0, static_cast<size_t>(width)));
        auto padStarts = charStarts(*p);
        std::string fill;
        size_t need = static_cast<size_t>(width) - starts.size();
        for (size_t k = 0; k < need; ++k) fill += chars(*p, padStarts, k % padStarts.size(), 1);
        resultText(ctx, left ? fill + *s : *s + fill);
    });
}
ORA_FN(fnLpad) { padSide(ctx, argc, argv, true); }
ORA_FN(fnRpad) { padSide(ctx, argc, argv, false); }

ORA_FN(fnReplace) {
    guarded(ctx, [&] {
        auto s = text(argv[0]);
        if (!s) return sqlite3_result_null(ctx);
        auto from = text(argv[1]);
        if (!from) return resultText(ctx, *s);
        std::string to = argc > 2 ? text(argv[2]).value_or("") : "";
        std::string out;
        size_t i = 0;
        for (;;) {
            size_t k = s->find(*from, i);
            if (k == std::string::npos) break;
            out += s->substr(i, k - i) + to;
            i = k + from->size();
        }
        out += s->substr(i);
        resultText(ctx, out);
    });
}

// GREATEST / LEAST compare as the first argument's kind: numbers numerically, else as text.
void extreme(sqlite3_context* ctx, int argc, Args argv, bool greatest) {
    guarded(ctx, [&] {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i])) return sqlite3_result_null(ctx);
        int t0 = sqlite3_value_type(argv[0]);
        if (t0 == SQLITE_INTEGER || t0 == SQLITE_FLOAT) {
            double best = *number(argv[0]);
            for (int i = 1; i < argc; ++i) {
                double v = *number(argv[i]);
                if (greatest ? v > best : v < best) best = v;
            }
            return resultNumber(ctx, best);
        }
        std::string best = *text(argv[0]);
        for (int i = 1; i < argc; ++i) {
            std::string v = *text(argv[i]);
            if (greatest ? v > best : v < best) best = v;
        }
        resultText(ctx, best);
    });
}
ORA_FN(fnGreatest) { extreme(ctx, argc, argv, true); }
ORA_FN(fnLeast) { extreme(ctx, argc, argv, false); }

ORA_FN(fnAddMonths) {
    guarded(ctx, [&] {
        auto d = number(argv[0]);
        auto m = number(argv[1]);
        if (!d || !m) return sqlite3_result_null(ctx);
        ora::DateParts p = ora::toParts(*d);
        bool lastDay = p.day == ora::daysInMonth(p.year, p.month);
        int total = p.year * 12 + (p.month - 1) + static_cast<int>(std::trunc(*m));
        p.year = total / 12;
        p.month = total % 12 + 1;
        int last = ora::daysInMonth(p.year, p.month);
        if (lastDay || p.day > last) p.day = last;
        sqlite3_result_double(ctx, ora::fromParts(p));
    });
}

ORA_FN(fnLastDay) {
    guarded(ctx, [&] {
        auto d = number(argv[0]);
        if (!d) return sqlite3_result_null(ctx);
        ora::DateParts p = ora::toParts(*d);
        p.day = ora::daysInMonth(p.year, p.month);
        sqlite3_result_double(ctx, ora::fromParts(p));
    });
}

ORA_FN(fnChr) {
    guarded(ctx, [&] {
        auto n = number(argv[0]);
        if (!n) return sqlite3_result_null(ctx);
        QString s(QChar(static_cast<char16_t>(static_cast<int>(*n))));
        resultText(ctx, s.toStdString());
    });
}

ORA_FN(fnSysdate) {
    OracleSession* s = session(ctx);
    sqlite3_result_double(ctx, s->fixedNow.value_or(localNow()) + s->clockSkewDays);
}

ORA_FN(fnUser) { resultText(ctx, session(ctx)->user); }

ORA_FN(fnNlsSet) {
    guarded(ctx, [&] {
        auto name = text(argv[0]);
        auto value = text(argv[1]);
        if (!name || !value) throw DbError::oracle(912, "NLS parameter value is missing");
        std::string n = QString::fromStdString(*name).toUpper().toStdString();
        if (n == "NLS_DATE_FORMAT") {
            ora::formatDate(0, *value);  // refuses a format it does not know
            session(ctx)->nlsDateFormat = *value;
        } else if (n != "NLS_LANGUAGE" && n != "NLS_TERRITORY" && n != "NLS_SORT" && n != "NLS_COMP" &&
                   n != "NLS_NUMERIC_CHARACTERS" && n != "NLS_DATE_LANGUAGE") {
            throw DbError::oracle(922, "missing or invalid option: " + n);
        }
        sqlite3_result_null(ctx);
    });
}

struct Registration {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, Args);
    bool deterministic;
};

const Registration kFunctions[] = {
    {"ora_concat", -1, fnConcat, true},       {"ora_num_text", 1, fnNumText, true},
    {"ora_date_text", 1, fnDateText, false},  {"ora_to_char_num", -1, fnToCharNum, true},
    {"ora_to_char_date", -1, fnToCharDate, false}, {"ora_to_date", -1, fnToDate, false},
    {"ora_to_number", 1, fnToNumber, true},   {"ora_round", -1, fnRound, true},
    {"ora_trunc", -1, fnTrunc, true},         {"ora_trunc_date", -1, fnTruncDate, true},
    {"ora_round_date", -1, fnRoundDate, true}, {"ora_div", 2, fnDiv, true},
    {"ora_mod", 2, fnMod, true},              {"ora_floor", 1, fnFloor, true},
    {"ora_ceil", 1, fnCeil, true},            {"ora_sign", 1, fnSign, true},
    {"ora_abs", 1, fnAbs, true},              {"ora_substr", -1, fnSubstr, true},
    {"ora_instr", -1, fnInstr, true},         {"ora_length", 1, fnLength, true},
    {"ora_upper", 1, fnUpper, true},          {"ora_lower", 1, fnLower, true},
    {"ora_initcap", 1, fnInitcap, true},      {"ora_trim", -1, fnTrim, true},
    {"ora_ltrim", -1, fnLtrim, true},         {"ora_rtrim", -1, fnRtrim, true},
    {"ora_lpad", -1, fnLpad, true},           {"ora_rpad", -1, fnRpad, true},
    {"ora_replace", -1, fnReplace, true},     {"ora_greatest", -1, fnGreatest, true},
    {"ora_least", -1, fnLeast, true},         {"ora_add_months", 2, fnAddMonths, true},
    {"ora_last_day", 1, fnLastDay, true},     {"ora_chr", 1, fnChr, true},
    {"ora_sysdate", 0, fnSysdate, false},     {"ora_user", 0, fnUser, false},
    {"ora_nls_set", 2, fnNlsSet, false},
};

}  // namespace

double localNow() {
    QDateTime now = QDateTime::currentDateTime();
    QDate d = now.date();
    QTime t = now.time();
    return ora::fromParts({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()});
}

void registerOracleFunctions(sqlite3* db, OracleSession* s) {
    for (const Registration& r : kFunctions) {
        int flags = SQLITE_UTF8 | (r.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, r.name, r.args, flags, s, r.fn, nullptr, nullptr, nullptr);
    }
}

}  // namespace platform::db::sqlite
