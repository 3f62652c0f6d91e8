/*
 * Translates calls of Oracle built-in functions into SQLite text and registers the SQLite
 * functions that this text names. A lookup by name yields a row, whose type rule reads the
 * argument types and whose emitter, SQLite name and argument rule decide how the call is written.
 * Some emitters write names that have no implementation in their own row, so the operator table or
 * the aggregate registration has to supply them on the connection. Names this layer refuses get
 * rows too, marked unsupported, so a caller can tell them from unknown ones. The tables are
 * constant; the refused rows are built once, on first use.
 */
#include "platform/db/sqlite/function_table.h"

#include <cstring>

#include "platform/db/db_error.h"
#include "platform/db/sqlite/function_impls.h"
#include "platform/db/sqlite/oracle_functions.h"

namespace platform::db::sqlite {

// Joins the arguments from index `from` on, converted to t and separated by commas. With `from` at
// or past the end the result is empty.
std::string argList(ArgEmitter& out, Expr& e, SqlType t, size_t from) {
    std::string s;
    for (size_t k = from; k < e.args.size(); ++k)
        s += (k > from ? ", " : "") + out.as(*e.args[k], t);
    return s;
}
// Serves both NVL and COALESCE. Converting the arguments to the call's own type keeps the result
// in one type whichever argument is chosen.
std::string emitCoalesce(ArgEmitter& out, Expr& e) {
    return "COALESCE(" + argList(out, e, e.type) + ")";
}
// Both sides are brought to the result type first, so that SQLite compares like with like rather
// than, say, a number with a text.
std::string emitNullif(ArgEmitter& out, Expr& e) {
    return "NULLIF(" + argList(out, e, e.type) + ")";
}
// The first argument is only tested for NULL, so it is written without conversion; the two
// branches are converted to the call's type.
std::string emitNvl2(ArgEmitter& out, Expr& e) {
    return "CASE WHEN " + out.sql(*e.args[0]) + " IS NOT NULL THEN " + out.as(*e.args[1], e.type) +
           " ELSE " + out.as(*e.args[2], e.type) + " END";
}
// Writes DECODE as a searched CASE and leaves the equality test to `equals`, because the plain
// `CASE x WHEN v` form compares with = and would never match NULL to NULL.
std::string emitDecodeWith(ArgEmitter& out, Expr& e, NullSafeEquals equals) {
    Expr& subject = *e.args[0];
    // The first search value sets the comparison type. When it is a bare NULL, as in DECODE(x,
    // NULL, 'a', 1, 'b'), the subject's own type is used instead.
    SqlType cmp = e.args[1]->type != SqlType::Unknown ? e.args[1]->type : subject.type;
    // Runs only when both types are known. The result is dropped, so the call matters only for
    // what it does with the two types and the position.
    if (cmp != SqlType::Unknown && subject.type != SqlType::Unknown)
        out.common(subject.type, cmp, e.pos);
    // The subject is converted once, but its text is repeated in each WHEN, so a long subject
    // makes a long statement.
    std::string subj = out.as(subject, cmp);
    std::string s = "CASE";
    size_t k = 1;
    // Takes search and result in pairs. DECODE(x, 1, 'a', 2, 'b', 'c') has 6 arguments: k = 1 and
    // k = 3 are pairs, and the loop stops at k = 5.
    for (; k + 1 < e.args.size(); k += 2) {
        Expr& search = *e.args[k];
        // With no comparison type known, a search value keeps its own type.
        s += " WHEN " +
             equals(subj, search, out.as(search, cmp == SqlType::Unknown ? search.type : cmp));
        s += " THEN " + out.as(*e.args[k + 1], e.type);
    }
    // An argument left over after the pairs is the default. With 5 arguments k ends at 5, no ELSE
    // is written, and an unmatched CASE yields NULL.
    if (k < e.args.size()) s += " ELSE " + out.as(*e.args[k], e.type);
    return s + " END";
}

namespace {

// SQLite's IS is equality with NULL matching NULL.
std::string emitDecode(ArgEmitter& out, Expr& e) {
    return emitDecodeWith(out, e, [](const std::string& subject, Expr&, const std::string& value) {
        return subject + " IS " + value;
    });
}

// ---- result-type rules ---------------------------------------------------------------------
SqlType number(const Expr&) { return SqlType::Number; }
SqlType text(const Expr&) { return SqlType::Text; }
SqlType date(const Expr&) { return SqlType::Date; }
SqlType firstArg(const Expr& e) { return e.args[0]->type; }
// The first argument's type, or the first known one when it is a bare NULL.
SqlType firstKnown(const Expr& e) {
    for (const auto& a : e.args)
        if (a->type != SqlType::Unknown) return a->type;
    return SqlType::Unknown;
}
// The tested first argument has no say in the type; the third counts only when the second is a
// bare NULL.
SqlType nvl2Type(const Expr& e) {
    return e.args[1]->type != SqlType::Unknown ? e.args[1]->type : e.args[2]->type;
}
// DECODE(expr, search, result, ..., default): the first result's type.
SqlType decodeType(const Expr& e) {
    // Results sit at indexes 2, 4 and so on. In DECODE(x, 1, NULL, 'd') the loop sees only index
    // 2, whose type is unknown.
    for (size_t k = 2; k < e.args.size(); k += 2)
        if (e.args[k]->type != SqlType::Unknown) return e.args[k]->type;
    // An even argument count means there is a default at the last, odd index, which the loop above
    // never visits.
    if (e.args.size() % 2 == 0) return e.args.back()->type;
    return SqlType::Unknown;
}
// Anything but a date counts as a number, text and bare NULL included. emitCut branches on the
// same test, so the two must change together.
SqlType dateOrNumber(const Expr& e) {
    return e.args[0]->type == SqlType::Date ? SqlType::Date : SqlType::Number;
}

// ---- emitters of calls that are not a plain sqlName(args) ----------------------------------

std::string rest(ArgEmitter& out, Expr& e, size_t from) {
    std::string s;
    for (size_t k = from; k < e.args.size(); ++k) s += ", " + out.asText(*e.args[k]);
    return s;
}

// Chooses by the first argument's type. A text alone is already the answer, but a text with a
// format is converted to a number first, as is a bare NULL.
std::string emitToChar(ArgEmitter& out, Expr& e) {
    Expr& a = *e.args[0];
    if (a.type == SqlType::Date) return "ora_to_char_date(" + out.sql(a) + rest(out, e, 1) + ")";
    if (a.type == SqlType::Text && e.args.size() == 1) return out.sql(a);
    return "ora_to_char_num(" + out.asNumber(a) + rest(out, e, 1) + ")";
}

// A DATE argument goes through the session's date format first, as on the server.
std::string emitToDate(ArgEmitter& out, Expr& e) {
    Expr& a = *e.args[0];
    if (a.type == SqlType::Number) out.as(a, SqlType::Date);  // ORA-00932
    return "ora_to_date(" + out.asText(a) + rest(out, e, 1) + ")";
}

// Shared by ROUND and TRUNC. A date takes its second argument as a text format, a number takes it
// as a number of places. The names passed in are registered through kOperators, since the rows of
// ROUND and TRUNC have no implementation.
std::string emitCut(ArgEmitter& out, Expr& e, const char* number, const char* date) {
    if (e.args[0]->type == SqlType::Date)
        return std::string(date) + "(" + out.sql(*e.args[0]) + rest(out, e, 1) + ")";
    std::string s = std::string(number) + "(" + out.asNumber(*e.args[0]);
    if (e.args.size() > 1) s += ", " + out.asNumber(*e.args[1]);
    return s + ")";
}
std::string emitRound(ArgEmitter& out, Expr& e) {
    return emitCut(out, e, "ora_round", "ora_round_date");
}
std::string emitTrunc(ArgEmitter& out, Expr& e) {
    return emitCut(out, e, "ora_trunc", "ora_trunc_date");
}

// Carries its own trailing space. emitCall adds DISTINCT only to calls it writes itself, so an
// aggregate with its own emitter has to add it here.
std::string distinct(Expr& e) { return e.distinct ? "DISTINCT " : ""; }
std::string emitCount(ArgEmitter& out, Expr& e) {
    Expr& a = *e.args[0];
    return "COUNT(" + distinct(e) + (a.kind == ExprKind::Star ? "*" : out.sql(a)) + ")";
}
// MIN/MAX stay SQLite's own (indexes serve them) unless a value may be long.
std::string emitExtreme(ArgEmitter& out, Expr& e, const char* plain, const char* wide) {
    Expr& a = *e.args[0];
    // Only numbers can need the wide form, which compares as decimals; dates and texts stay with
    // SQLite's own function.
    bool decimal = a.type == SqlType::Number && out.mayBeLong(a);
    return std::string(decimal ? wide : plain) + "(" + distinct(e) + out.sql(a) + ")";
}
std::string emitMin(ArgEmitter& out, Expr& e) { return emitExtreme(out, e, "MIN", "ora_min"); }
std::string emitMax(ArgEmitter& out, Expr& e) { return emitExtreme(out, e, "MAX", "ora_max"); }

// ---- the table -----------------------------------------------------------------------------
using A = ArgRule;
using W = Width;

// A row needs an emitter or a SQLite name, because emitCall uses the name when there is no
// emitter. A name without an implementation must be registered elsewhere: ora_concat comes from
// kOperators, ora_sum and ora_avg from registerNumberAggregates. A maximum of -1 means no upper
// limit.
const OracleFunction kFunctions[] = {
    // name          args    result        SQLite name            implementation   arguments width
    {"NVL", 2, 2, firstKnown, nullptr, nullptr, A::ToResult, W::AsArgs, emitCoalesce},
    {"COALESCE", 1, -1, firstKnown, nullptr, nullptr, A::ToResult, W::AsArgs, emitCoalesce},
    {"NULLIF", 2, 2, firstKnown, nullptr, nullptr, A::ToResult, W::AsArgs, emitNullif},
    {"NVL2", 3, 3, nvl2Type, nullptr, nullptr, A::ToResult, W::AsArgs, emitNvl2},
    {"DECODE", 3, -1, decodeType, nullptr, nullptr, A::AsIs, W::AsArgs, emitDecode},
    {"GREATEST", 1, -1, firstKnown, "ora_greatest", fn::greatest, A::ToResult, W::AsArgs},
    {"LEAST", 1, -1, firstKnown, "ora_least", fn::least, A::ToResult, W::AsArgs},

    {"TO_CHAR", 1, 3, text, nullptr, nullptr, A::AsIs, W::Short, emitToChar},
    {"TO_DATE", 1, 3, date, nullptr, nullptr, A::AsIs, W::Short, emitToDate},
    {"TO_NUMBER", 1, 3, number, "ora_to_number", fn::toNumber, A::AllText, W::Long},

    {"ROUND", 1, 2, dateOrNumber, nullptr, nullptr, A::AsIs, W::AsArgs, emitRound},
    {"TRUNC", 1, 2, dateOrNumber, nullptr, nullptr, A::AsIs, W::AsArgs, emitTrunc},
    {"MOD", 2, 2, number, "ora_mod", fn::mod, A::Numbers, W::AsArgs},
    {"FLOOR", 1, 1, number, "ora_floor", fn::floorFn, A::Numbers, W::AsArgs},
    {"CEIL", 1, 1, number, "ora_ceil", fn::ceilFn, A::Numbers, W::AsArgs},
    {"SIGN", 1, 1, number, "ora_sign", fn::sign, A::Numbers, W::Short},
    {"ABS", 1, 1, number, "ora_abs", fn::absFn, A::Numbers, W::AsArgs},
    {"POWER", 2, 2, number, "ora_power", fn::power, A::Numbers, W::Long},
    {"SQRT", 1, 1, number, "ora_sqrt", fn::sqrtFn, A::Numbers, W::Long},
    {"EXP", 1, 1, number, "ora_exp", fn::expFn, A::Numbers, W::Long},
    {"LN", 1, 1, number, "ora_ln", fn::ln, A::Numbers, W::Long},
    {"LOG", 2, 2, number, "ora_log", fn::logFn, A::Numbers, W::Long},

    {"SUBSTR", 2, 3, text, "ora_substr", fn::substr, A::TextFirst},
    {"INSTR", 2, 4, number, "ora_instr", fn::instr, A::TextFirst},
    {"LENGTH", 1, 1, number, "ora_length", fn::length, A::TextFirst},
    {"UPPER", 1, 1, text, "ora_upper", fn::upper, A::TextFirst},
    {"LOWER", 1, 1, text, "ora_lower", fn::lower, A::TextFirst},
    {"INITCAP", 1, 1, text, "ora_initcap", fn::initcap, A::TextFirst},
    {"TRIM", 1, 1, text, "ora_trim", fn::trim, A::TextFirst},
    {"LTRIM", 1, 2, text, "ora_ltrim", fn::ltrim, A::TextFirst},
    {"RTRIM", 1, 2, text, "ora_rtrim", fn::rtrim, A::TextFirst},
    {"LPAD", 2, 3, text, "ora_lpad", fn::lpad, A::TextFirst},
    {"RPAD", 2, 3, text, "ora_rpad", fn::rpad, A::TextFirst},
    {"REPLACE", 2, 3, text, "ora_replace", fn::replace, A::AllText},
    {"CONCAT", 2, 2, text, "ora_concat", nullptr, A::AllText},
    {"TRANSLATE", 3, 3, text, "ora_translate", fn::translate, A::AllText},
    {"ASCII", 1, 1, number, "ora_ascii", fn::ascii, A::AllText},
    {"CHR", 1, 1, text, "ora_chr", fn::chr, A::Numbers},

    {"ADD_MONTHS", 2, 2, date, "ora_add_months", fn::addMonths, A::AsIs},
    {"LAST_DAY", 1, 1, date, "ora_last_day", fn::lastDay, A::AsIs},
    {"MONTHS_BETWEEN", 2, 2, number, "ora_months_between", fn::monthsBetween, A::AsIs, W::Long},
    {"EXTRACT", 2, 2, number, "ora_extract", fn::extract, A::AsIs},
    {"NEXT_DAY", 2, 2, date, "ora_next_day", fn::nextDay, A::AsIs},

    {"COUNT", 1, 1, number, nullptr, nullptr, A::AsIs, W::Short, emitCount, true},
    {"SUM", 1, 1, number, "ora_sum", nullptr, A::Numbers, W::Long, nullptr, true},
    {"AVG", 1, 1, number, "ora_avg", nullptr, A::Numbers, W::Long, nullptr, true},
    {"MIN", 1, 1, firstArg, nullptr, nullptr, A::AsIs, W::AsArgs, emitMin, true},
    {"MAX", 1, 1, firstArg, nullptr, nullptr, A::AsIs, W::AsArgs, emitMax, true},
};

// Functions of the server this layer does not carry out: refused by name, never taken for
// an unknown identifier.
const char* const kUnsupported[] = {
    "ACOS",
    "ASCIISTR",
    "ASIN",
    "ATAN",
    "ATAN2",
    "BIN_TO_NUM",
    "BITAND",
    "CARDINALITY",
    "CAST",
    "COLLECT",
    "COMPOSE",
    "CONVERT",
    "CORR",
    "COS",
    "COSH",
    "COVAR_POP",
    "COVAR_SAMP",
    "CUME_DIST",
    "CURRENT_DATE",
    "CURRENT_TIMESTAMP",
    "DBTIMEZONE",
    "DECOMPOSE",
    "DENSE_RANK",
    "DUMP",
    "EMPTY_BLOB",
    "EMPTY_CLOB",
    "FIRST_VALUE",
    "FROM_TZ",
    "GROUPING",
    "GROUP_ID",
    "HEXTORAW",
    "INSTRB",
    "LAG",
    "LAST_VALUE",
    "LEAD",
    "LENGTHB",
    "LISTAGG",
    "LNNVL",
    "LOCALTIMESTAMP",
    "MEDIAN",
    "NANVL",
    "NEW_TIME",
    "NLSSORT",
    "NLS_INITCAP",
    "NLS_LOWER",
    "NLS_UPPER",
    "NTILE",
    "NUMTODSINTERVAL",
    "NUMTOYMINTERVAL",
    "ORA_HASH",
    "PERCENTILE_CONT",
    "PERCENTILE_DISC",
    "PERCENT_RANK",
    "RANK",
    "RATIO_TO_REPORT",
    "RAWTOHEX",
    "REGEXP_COUNT",
    "REGEXP_INSTR",
    "REGEXP_LIKE",
    "REGEXP_REPLACE",
    "REGEXP_SUBSTR",
    "REMAINDER",
    "ROWIDTOCHAR",
    "ROW_NUMBER",
    "SESSIONTIMEZONE",
    "SIN",
    "SINH",
    "SOUNDEX",
    "STANDARD_HASH",
    "STDDEV",
    "STDDEV_POP",
    "STDDEV_SAMP",
    "SUBSTRB",
    "SYS_CONTEXT",
    "SYS_EXTRACT_UTC",
    "SYS_GUID",
    "SYSTIMESTAMP",
    "TAN",
    "TANH",
    "TO_BINARY_DOUBLE",
    "TO_BINARY_FLOAT",
    "TO_BLOB",
    "TO_CLOB",
    "TO_DSINTERVAL",
    "TO_MULTI_BYTE",
    "TO_NCHAR",
    "TO_NCLOB",
    "TO_SINGLE_BYTE",
    "TO_TIMESTAMP",
    "TO_TIMESTAMP_TZ",
    "TO_YMINTERVAL",
    "TREAT",
    "TZ_OFFSET",
    "UID",
    "UNISTR",
    "USERENV",
    "VARIANCE",
    "VAR_POP",
    "VAR_SAMP",
    "VSIZE",
    "WIDTH_BUCKET",
    "XMLAGG",
    "XMLELEMENT",
    "JSON_VALUE",
    "JSON_QUERY",
    "JSON_OBJECT",
    "JSON_ARRAYAGG",
};

// LEVEL and ROWNUM appear only here, so findFunction does not know them; the other names are in
// kUnsupported as well.
const char* const kUnsupportedPseudo[] = {"SYSTIMESTAMP",
                                          "CURRENT_DATE",
                                          "CURRENT_TIMESTAMP",
                                          "LOCALTIMESTAMP",
                                          "SESSIONTIMEZONE",
                                          "DBTIMEZONE",
                                          "UID",
                                          "LEVEL",
                                          "ROWNUM"};

// A refused function's row: name only.
const OracleFunction* unsupportedRow(std::string_view name) {
    // Built on the first call and not changed afterwards, so the pointers handed out stay valid.
    static std::vector<OracleFunction> rows = [] {
        std::vector<OracleFunction> v;
        for (const char* n : kUnsupported) {
            // The row has neither SQLite name nor emitter, so callers must test `unsupported`
            // before passing it to emitCall.
            OracleFunction f{n, 0, -1, number, nullptr, nullptr};
            f.unsupported = true;
            v.push_back(f);
        }
        return v;
    }();
    for (const OracleFunction& f : rows)
        if (name == f.name) return &f;
    return nullptr;
}

// SQLite functions that carry operators and conversions rather than a named function.
struct Operator {
    const char* name;
    // The exact count SQLite accepts for this name, or -1 for any number.
    int args;
    SqliteFunction impl;
    // True lets SQLite reuse a result for equal arguments; false makes it call the function again.
    bool deterministic;
};
// The arithmetic operators take -1 because a chain such as a - b - c arrives as one call with
// three arguments. Names that the emitters above write, such as ora_to_date and ora_round_date,
// must stay here, or their calls fail as unknown functions.
const Operator kOperators[] = {
    {"ora_add", -1, fn::add, true},
    {"ora_sub", -1, fn::subtract, true},
    {"ora_mul", -1, fn::multiply, true},
    {"ora_div", -1, fn::divide, true},
    {"ora_neg", 1, fn::negate, true},
    {"ora_cmp", 2, fn::compare, true},
    {"ora_num", 1, fn::number, true},
    {"ora_sort_key", 1, fn::sortKey, true},
    {"ora_round", -1, fn::round, true},
    {"ora_trunc", -1, fn::trunc, true},
    {"ora_round_date", -1, fn::roundDate, true},
    {"ora_trunc_date", -1, fn::truncDate, true},
    {"ora_concat", -1, fn::concat, true},
    {"ora_num_text", 1, fn::numText, true},
    // The session's NLS settings do not change within a statement: SQLite may evaluate a
    // conversion of constants once per statement.
    {"ora_date_text", 1, fn::dateText, true},
    {"ora_to_char_num", -1, fn::toCharNum, true},
    {"ora_to_char_date", -1, fn::toCharDate, true},
    {"ora_to_date", -1, fn::toDate, true},
    {"ora_store", 3, fn::store, true},
    {"ora_date_add", 2, fn::dateAdd, true},
    {"ora_date_sub", 2, fn::dateSubtract, true},
    {"ora_date_diff", 2, fn::dateDiff, true},
    {"ora_scalar", 2, fn::scalar, true},
    {"ora_sysdate", 0, fn::sysdate, false},
    {"ora_user", 0, fn::user, false},
    {"ora_nls_set", 2, fn::nlsSet, false},
};

}  // namespace

// Matches the exact spelling, so names must come in upper case. Supported rows are searched first,
// and a found row may still be a refused one; nullptr means that neither table has the name.
const OracleFunction* findFunction(std::string_view name) {
    for (const OracleFunction& f : kFunctions)
        if (name == f.name) return &f;
    return unsupportedRow(name);
}

bool isUnsupportedPseudoColumn(std::string_view name) {
    for (const char* n : kUnsupportedPseudo)
        if (name == n) return true;
    return false;
}

// An emitter takes over the whole call, DISTINCT included. Otherwise the arguments follow the
// row's rule: SUBSTR(x, 2) becomes ora_substr with x converted to text and 2 written as it is. The
// argument count is not checked here.
std::string emitCall(const OracleFunction& f, ArgEmitter& out, Expr& e) {
    if (f.emitter) return f.emitter(out, e);
    std::string s = std::string(f.sqlName) + "(" + (e.distinct ? "DISTINCT " : "");
    for (size_t k = 0; k < e.args.size(); ++k) {
        Expr& a = *e.args[k];
        std::string arg;
        switch (f.args) {
            case ArgRule::AsIs:
                arg = out.sql(a);
                break;
            case ArgRule::TextFirst:
                arg = k == 0 ? out.asText(a) : out.sql(a);
                break;
            case ArgRule::Numbers:
                arg = out.asNumber(a);
                break;
            case ArgRule::AllText:
                arg = out.asText(a);
                break;
            case ArgRule::ToResult:
                // Relies on the call's type having been worked out before the text is written.
                arg = out.as(a, e.type);
                break;
        }
        s += (k ? ", " : "") + arg;
    }
    return s + ")";
}

// The session pointer becomes the user data of the functions registered here. No destructor is
// given, so the connection does not free it and the session must live as long as these functions
// can be called.
void registerFunctionTable(sqlite3* db, OracleSession* session) {
    auto add = [&](const char* name, int args, SqliteFunction impl, bool deterministic) {
        int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, name, args, flags, session, impl, nullptr, nullptr, nullptr);
    };
    // These are registered for any number of arguments, so SQLite itself does not enforce the
    // limits in the rows.
    for (const OracleFunction& f : kFunctions)
        if (f.impl) add(f.sqlName, -1, f.impl, f.deterministic);
    for (const Operator& o : kOperators) add(o.name, o.args, o.impl, o.deterministic);
    // Supplies ora_sum and ora_avg for the SUM and AVG rows, and ora_min and ora_max for
    // emitExtreme. These do not receive the session.
    fn::registerNumberAggregates(db);
}

}  // namespace platform::db::sqlite
