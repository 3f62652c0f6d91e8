/*
 * Connects Oracle function names to the SQL text written for SQLite and to the C functions that
 * run it. During translation emitSqliteCall looks a call up in kBindings and uses either its
 * writer or a plain call of its SQLite name; writers choose by the static types of the arguments.
 * For each connection registerFunctionTable registers the implementations from kBindings and
 * kOperators, then the aggregates. The two halves meet only through the function names, so a name
 * changed in a writer must change where it is registered too.
 */
#include "platform/db/sqlite/function_bindings.h"

#include <cstring>

#include "platform/db/sqlite/function_impls.h"
#include "platform/db/sqlite/oracle_functions.h"

namespace platform::db::sqlite {

namespace {

using oracle::ArgEmitter;
using oracle::emitCoalesce;
using oracle::emitDecodeWith;
using oracle::emitNullif;
using oracle::emitNvl2;
using oracle::Expr;
using oracle::ExprKind;
using oracle::OracleFunction;
using oracle::SqlType;

// SQLite's IS is equality with NULL matching NULL.
std::string emitDecode(ArgEmitter& out, Expr& e) {
    // DECODE treats two NULLs as equal. With = the comparison would give NULL, and DECODE(x, NULL,
    // 'none') could not reach 'none' for a NULL x.
    return emitDecodeWith(out, e, [](const std::string& subject, Expr&, const std::string& value) {
        return subject + " IS " + value;
    });
}

// ---- emitters of calls that are not a plain sqlName(args) ----------------------------------

std::string rest(ArgEmitter& out, Expr& e, size_t from) {
    // Each argument brings its own leading comma, so the result can follow the first argument
    // directly and is empty when there are no more.
    std::string s;
    for (size_t k = from; k < e.args.size(); ++k) s += ", " + out.asText(*e.args[k]);
    return s;
}

// The argument's static type picks the function: a date with 'YYYY' becomes ora_to_char_date(d,
// 'YYYY'). Text without a format is already the answer and is written as it stands; whatever
// remains, including text with a format, is written as a number.
std::string emitToChar(ArgEmitter& out, Expr& e) {
    Expr& a = *e.args[0];
    if (a.type == SqlType::Date) return "ora_to_char_date(" + out.sql(a) + rest(out, e, 1) + ")";
    if (a.type == SqlType::Text && e.args.size() == 1) return out.sql(a);
    return "ora_to_char_num(" + out.asNumber(a) + rest(out, e, 1) + ")";
}

// A DATE argument goes through the session's date format first, as on the server.
std::string emitToDate(ArgEmitter& out, Expr& e) {
    Expr& a = *e.args[0];
    // The returned SQL is dropped; the call is made only for the error it raises.
    if (a.type == SqlType::Number) out.as(a, SqlType::Date);  // ORA-00932
    return "ora_to_date(" + out.asText(a) + rest(out, e, 1) + ")";
}

// Shared by ROUND and TRUNC, which in Oracle take either a date or a number. The second argument
// differs in kind: for a date it is a format and is written as text, for a number it is a count of
// digits and is written as a number, so ROUND(x, 2) becomes ora_round(x, 2).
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

// Carries its own trailing space so that it can stand directly before the argument, as in
// COUNT(DISTINCT x), and vanish when not wanted.
std::string distinct(Expr& e) { return e.distinct ? "DISTINCT " : ""; }
std::string emitCount(ArgEmitter& out, Expr& e) {
    Expr& a = *e.args[0];
    return "COUNT(" + distinct(e) + (a.kind == ExprKind::Star ? "*" : out.sql(a)) + ")" +
           out.over(e);
}
// MIN/MAX stay SQLite's own (indexes serve them) unless a value may be long; the long ones'
// aggregates take no window.
std::string emitExtreme(ArgEmitter& out, Expr& e, const char* plain, const char* wide) {
    Expr& a = *e.args[0];
    // Only numbers can need the wide aggregate; dates and text keep the built-in one whatever
    // their length.
    bool decimal = a.type == SqlType::Number && out.mayBeLong(a);
    return std::string(decimal ? wide : plain) + "(" + distinct(e) + out.sql(a) + ")" +
           (decimal ? "" : out.over(e));
}
// The exact SUM and AVG move with a window's frame (registered as window functions); the
// other aggregates of the connection take no OVER.
std::string emitSum(ArgEmitter& out, Expr& e) {
    // A writer is not handed the function's description, which plainCall needs, so it is looked up
    // by name. The result is dereferenced at once: the function list must keep its SUM entry, and
    // likewise AVG for the writer below.
    return oracle::plainCall("ora_sum", *oracle::findFunction("SUM"), out, e) + out.over(e);
}
std::string emitAvg(ArgEmitter& out, Expr& e) {
    return oracle::plainCall("ora_avg", *oracle::findFunction("AVG"), out, e) + out.over(e);
}
std::string emitMin(ArgEmitter& out, Expr& e) { return emitExtreme(out, e, "MIN", "ora_min"); }
std::string emitMax(ArgEmitter& out, Expr& e) { return emitExtreme(out, e, "MAX", "ora_max"); }

// The order of an aggregate's keys for ora_listagg and ora_keep: per key A or D, then F
// (NULLs first) or L; `reversed` for KEEP (DENSE_RANK LAST), whose rows rank first backwards.
std::string keyOrder(const std::vector<ArgEmitter::OrderingKey>& keys, bool reversed = false) {
    // Two letters per key, in key order. Keys "x DESC NULLS FIRST, y ASC NULLS LAST" give 'DFAL';
    // reversed, both letters of each pair flip and give 'ALDF'. Flipping the NULL placement along
    // with the direction is what makes it an exact reversal. The quotes make the flags an SQL
    // string literal.
    std::string flags;
    for (const auto& k : keys) {
        flags += (k.desc != reversed) ? 'D' : 'A';
        flags += (k.nullsFirst != reversed) ? 'F' : 'L';
    }
    return "'" + flags + "'";
}
// Walks the same list as keyOrder, so the n-th key argument belongs to the n-th pair of flags.
// Pass both functions the same keys.
std::string keyArgs(const std::vector<ArgEmitter::OrderingKey>& keys) {
    std::string s;
    for (const auto& k : keys) s += ", " + k.sql;
    return s;
}

// LISTAGG: each value as its text (numbers as TO_CHAR prints them), sorted by the keys.
std::string emitListagg(ArgEmitter& out, Expr& e) {
    const auto keys = out.orderingKeys(e);
    // The argument list also counts the ordering keys. LISTAGG(x, ';') ordered by two keys has 4
    // arguments, and 4 - 2 = 2 means a delimiter was given. Without one a literal NULL takes its
    // place, so the flags stay the third argument and the keys start at the fourth.
    const bool delimited = e.args.size() - e.ordering.size() > 1;
    return "ora_listagg(" + out.asText(*e.args[0]) + ", " +
           (delimited ? out.asText(*e.args[1]) : std::string("NULL")) + ", " + keyOrder(keys) +
           keyArgs(keys) + ")";
}

// agg(x) KEEP (DENSE_RANK FIRST|LAST ORDER BY keys).
std::string emitKeep(const OracleFunction& f, ArgEmitter& out, Expr& e) {
    // The aggregate's name travels as a string, so one SQLite function serves them all. MAX(x)
    // KEEP (DENSE_RANK LAST ORDER BY y), with y ascending and NULLs last, becomes ora_keep('MAX',
    // 'DF', x, y): LAST is turned into FIRST over the reversed order. A star has no value to pass,
    // so the constant 1 stands in, which is never NULL and therefore counts for each row.
    const auto keys = out.orderingKeys(e);
    Expr& a = *e.args[0];
    const std::string_view name = f.name;
    std::string value = a.kind == ExprKind::Star         ? "1"
                        : name == "SUM" || name == "AVG" ? out.asNumber(a)
                                                         : out.sql(a);
    return "ora_keep('" + std::string(name) + "', " + keyOrder(keys, e.keep == oracle::Keep::Last) +
           ", " + value + keyArgs(keys) + ")";
}

std::string emitGrouping(ArgEmitter& out, Expr& e) { return out.groupingLiteral(e); }

// ---- the bindings --------------------------------------------------------------------------

const SqliteBinding kBindings[] = {
    // Oracle name   SQLite name            implementation   writer
    {"NVL", nullptr, nullptr, oracle::emitNvl},
    {"COALESCE", nullptr, nullptr, emitCoalesce},
    {"NULLIF", nullptr, nullptr, emitNullif},
    {"NVL2", nullptr, nullptr, emitNvl2},
    {"DECODE", nullptr, nullptr, emitDecode},
    {"GREATEST", "ora_greatest", fn::greatest},
    {"LEAST", "ora_least", fn::least},

    {"TO_CHAR", nullptr, nullptr, emitToChar},
    {"TO_DATE", nullptr, nullptr, emitToDate},
    {"TO_NUMBER", "ora_to_number", fn::toNumber},

    {"ROUND", nullptr, nullptr, emitRound},
    {"TRUNC", nullptr, nullptr, emitTrunc},
    {"MOD", "ora_mod", fn::mod},
    {"FLOOR", "ora_floor", fn::floorFn},
    {"CEIL", "ora_ceil", fn::ceilFn},
    {"SIGN", "ora_sign", fn::sign},
    {"ABS", "ora_abs", fn::absFn},
    {"POWER", "ora_power", fn::power},
    {"SQRT", "ora_sqrt", fn::sqrtFn},
    {"EXP", "ora_exp", fn::expFn},
    {"LN", "ora_ln", fn::ln},
    {"LOG", "ora_log", fn::logFn},

    {"SUBSTR", "ora_substr", fn::substr},
    {"INSTR", "ora_instr", fn::instr},
    {"LENGTH", "ora_length", fn::length},
    {"UPPER", "ora_upper", fn::upper},
    {"LOWER", "ora_lower", fn::lower},
    {"INITCAP", "ora_initcap", fn::initcap},
    {"TRIM", "ora_trim", fn::trim},
    {"LTRIM", "ora_ltrim", fn::ltrim},
    {"RTRIM", "ora_rtrim", fn::rtrim},
    {"LPAD", "ora_lpad", fn::lpad},
    {"RPAD", "ora_rpad", fn::rpad},
    {"REPLACE", "ora_replace", fn::replace},
    {"CONCAT", "ora_concat", nullptr},
    {"TRANSLATE", "ora_translate", fn::translate},
    {"ASCII", "ora_ascii", fn::ascii},
    {"CHR", "ora_chr", fn::chr},
    {"REGEXP_LIKE", "ora_regexp_like", fn::regexpLike},
    {"REGEXP_SUBSTR", "ora_regexp_substr", fn::regexpSubstr},
    {"REGEXP_INSTR", "ora_regexp_instr", fn::regexpInstr},
    {"REGEXP_REPLACE", "ora_regexp_replace", fn::regexpReplace},
    {"REGEXP_COUNT", "ora_regexp_count", fn::regexpCount},

    {"ADD_MONTHS", "ora_add_months", fn::addMonths},
    {"LAST_DAY", "ora_last_day", fn::lastDay},
    {"MONTHS_BETWEEN", "ora_months_between", fn::monthsBetween},
    {"EXTRACT", "ora_extract", fn::extract},
    {"NEXT_DAY", "ora_next_day", fn::nextDay},

    {"COUNT", nullptr, nullptr, emitCount},
    {"SUM", "ora_sum", nullptr, emitSum},
    {"AVG", "ora_avg", nullptr, emitAvg},
    {"MIN", nullptr, nullptr, emitMin},
    {"MAX", nullptr, nullptr, emitMax},
    {"ROW_NUMBER", nullptr, nullptr, oracle::emitAnalytic},
    {"RANK", nullptr, nullptr, oracle::emitAnalytic},
    {"DENSE_RANK", nullptr, nullptr, oracle::emitAnalytic},
    {"NTILE", nullptr, nullptr, oracle::emitAnalytic},
    {"LAG", nullptr, nullptr, oracle::emitAnalytic},
    {"LEAD", nullptr, nullptr, oracle::emitAnalytic},
    {"FIRST_VALUE", nullptr, nullptr, oracle::emitAnalytic},
    {"LAST_VALUE", nullptr, nullptr, oracle::emitAnalytic},
    {"PERCENT_RANK", nullptr, nullptr, oracle::emitPercentRank},
    {"CUME_DIST", nullptr, nullptr, oracle::emitCumeDist},
    {"RATIO_TO_REPORT", nullptr, nullptr, oracle::emitRatioToReport},
    {"MEDIAN", "ora_median", nullptr},
    {"VARIANCE", "ora_variance", nullptr},
    {"STDDEV", "ora_stddev", nullptr},
    {"VAR_POP", "ora_var_pop", nullptr},
    {"VAR_SAMP", "ora_var_samp", nullptr},
    {"STDDEV_POP", "ora_stddev_pop", nullptr},
    {"STDDEV_SAMP", "ora_stddev_samp", nullptr},
    {"LISTAGG", nullptr, nullptr, emitListagg},
    {"GROUPING", nullptr, nullptr, emitGrouping},
    {"GROUPING_ID", nullptr, nullptr, emitGrouping},
};

// SQLite functions that carry operators and conversions rather than a named function.
struct Operator {
    const char* name;
    // The exact number of arguments SQLite accepts, or -1 for any number.
    int args;
    SqliteFunction impl;
    // True promises SQLite the same result for the same arguments within a statement, which lets
    // it evaluate a call on constants once instead of per row. A function that reads the clock,
    // changes the session or must fail only when reached has to say false.
    bool deterministic;
};
// Also holds functions whose kBindings row gives no implementation. ROUND and TRUNC leave theirs
// to a writer that picks between two names, and CONCAT names ora_concat there but relies on the
// entry here for its registration.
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
    // Never folded ahead of the rows: it fails where it is evaluated.
    {"ora_fail", 1, fn::fail, false},
    {"ora_sysdate", 0, fn::sysdate, false},
    {"ora_user", 0, fn::user, false},
    {"ora_nls_set", 2, fn::nlsSet, false},
};

}  // namespace

// Matches the exact spelling, letter case included, and gives null for an unknown name. The
// pointer leads into a static table and stays valid for the whole run.
const SqliteBinding* findSqliteBinding(std::string_view oracleName) {
    for (const SqliteBinding& b : kBindings)
        if (oracleName == b.name) return &b;
    return nullptr;
}

std::span<const SqliteBinding> sqliteBindings() { return kBindings; }

std::string emitSqliteCall(const OracleFunction& f, ArgEmitter& out, Expr& e) {
    // Comes before the lookup because KEEP replaces the function's usual form: a SUM with KEEP
    // must become ora_keep, not ora_sum.
    if (e.keep != oracle::Keep::None) return emitKeep(f, out, e);
    // The result is used unchecked, so each function that reaches this point needs a row in
    // kBindings. A row without a writer must have a SQLite name, since plainCall is given it.
    const SqliteBinding* b = findSqliteBinding(f.name);
    if (b->write) return b->write(out, e);
    return oracle::plainCall(b->sqlName, f, out, e);
}

// The session is handed to SQLite as the functions' user data, without a destructor. The
// connection does not own it, so it must outlive the functions registered here.
void registerFunctionTable(sqlite3* db, OracleSession* session) {
    auto add = [&](const char* name, int args, SqliteFunction impl, bool deterministic) {
        int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, name, args, flags, session, impl, nullptr, nullptr, nullptr);
    };
    // Rows without an implementation are skipped: they are written as other SQL, or their function
    // is registered by the steps below. Those with one accept any number of arguments and take
    // their determinism from the Oracle function list, which must therefore know each of these
    // names.
    for (const SqliteBinding& b : kBindings)
        if (b.impl) add(b.sqlName, -1, b.impl, oracle::findFunction(b.name)->deterministic);
    for (const Operator& o : kOperators) add(o.name, o.args, o.impl, o.deterministic);
    // Aggregates work through step and final callbacks, which add leaves null, so they are
    // registered separately.
    fn::registerNumberAggregates(db);
    fn::registerOrderedAggregates(db);
}

}  // namespace platform::db::sqlite
