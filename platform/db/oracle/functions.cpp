/*
 * Looks up built-in SQL functions by name and writes calls of them as SQL text. A name goes
 * through findFunction to a table row, and the row's resultType gives the call its type from the
 * types of its arguments. The writers come after that: they read e.type, already set, to decide
 * what the arguments are converted to. They build strings only, and get the text of each argument,
 * window and division from the ArgEmitter they are handed. Argument counts are not checked here,
 * so a call must fit its row's minArgs and maxArgs before a type rule or writer indexes into
 * e.args.
 */
#include "platform/db/oracle/functions.h"

#include <optional>

#include "platform/db/db_error.h"
#include "platform/db/oracle/decimal.h"

namespace platform::db::oracle {

// The separator depends on k > from, not k > 0, so a list that starts later has no leading comma:
// with from = 1 and three arguments it gives "b, c". When from is at or past the end the result is
// an empty string.
std::string argList(ArgEmitter& out, Expr& e, SqlType t, size_t from) {
    std::string s;
    for (size_t k = from; k < e.args.size(); ++k)
        s += (k > from ? ", " : "") + out.as(*e.args[k], t);
    return s;
}
std::string emitCoalesce(ArgEmitter& out, Expr& e) {
    return "COALESCE(" + argList(out, e, e.type) + ")";
}
// Both arguments are written as the result's type, and only a text fallback bound for a number or
// a date gets the longer form. There the CASE tests the fallback first, which makes the engine
// convert it on every row; a plain COALESCE could stop at a non-null value. The result is the same
// either way: a NULL fallback leaves the value itself, and otherwise COALESCE chooses.
std::string emitNvl(ArgEmitter& out, Expr& e) {
    const std::string value = out.as(*e.args[0], e.type);
    const std::string fallback = out.as(*e.args[1], e.type);
    const SqlType from = e.args[1]->type;
    const bool mayFail =
        from == SqlType::Text && (e.type == SqlType::Number || e.type == SqlType::Date);
    if (!mayFail) return "COALESCE(" + value + ", " + fallback + ")";
    return "CASE WHEN " + fallback + " IS NULL THEN " + value + " ELSE COALESCE(" + value + ", " +
           fallback + ") END";
}
std::string emitNullif(ArgEmitter& out, Expr& e) {
    return "NULLIF(" + argList(out, e, e.type) + ")";
}
// The first argument is only tested for NULL, so it is written without conversion and its type
// need not agree with the other two. Those two are the possible results and both become e.type,
// which gives the CASE a single type.
std::string emitNvl2(ArgEmitter& out, Expr& e) {
    return "CASE WHEN " + out.sql(*e.args[0]) + " IS NOT NULL THEN " + out.as(*e.args[1], e.type) +
           " ELSE " + out.as(*e.args[2], e.type) + " END";
}
std::string emitDecodeWith(ArgEmitter& out, Expr& e, NullSafeEquals equals) {
    Expr& subject = *e.args[0];
    // Only the first search value decides the comparison type, and the later ones are converted to
    // it. For DECODE(n, '1', ...) with a numeric n the comparison is made as text, and n is
    // converted.
    SqlType cmp = e.args[1]->type != SqlType::Unknown ? e.args[1]->type : subject.type;
    // The type that common returns is not used; cmp stays as chosen above. A bare NULL on either
    // side skips the call, as it has no type to set against the other.
    if (cmp != SqlType::Unknown && subject.type != SqlType::Unknown)
        out.common(subject.type, cmp, e.pos);
    // The subject is written once and its text repeated in each WHEN, so every branch compares the
    // same converted value.
    std::string subj = out.as(subject, cmp);
    std::string s = "CASE";
    size_t k = 1;
    // Arguments from 1 on are taken in search and result pairs, and k + 1 < size stops before an
    // unpaired last one. With six arguments the pairs start at 1 and 3, and k ends at 5.
    for (; k + 1 < e.args.size(); k += 2) {
        Expr& search = *e.args[k];
        // When neither the subject nor the first search value has a known type, each search value
        // keeps its own type, since there is no common one to convert to.
        s += " WHEN " +
             equals(subj, search, out.as(search, cmp == SqlType::Unknown ? search.type : cmp));
        s += " THEN " + out.as(*e.args[k + 1], e.type);
    }
    // An argument left over after the pairs is the default: k = 5 of six arguments becomes the
    // ELSE. With five arguments k also ends at 5 but nothing is left, so no ELSE is written and an
    // unmatched subject gives NULL.
    if (k < e.args.size()) s += " ELSE " + out.as(*e.args[k], e.type);
    return s + " END";
}

// The row's ArgRule is applied to each argument in turn, and only TextFirst looks at the position.
// ToResult and Same are written alike here, both through as with the call's type, so e.type must
// be set before this runs. DISTINCT goes once, ahead of the first argument, and a call without
// arguments comes out as "NAME()".
std::string plainCall(const char* sqlName, const OracleFunction& f, ArgEmitter& out, Expr& e) {
    std::string s = std::string(sqlName) + "(" + (e.distinct ? "DISTINCT " : "");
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
            case ArgRule::Same:
                arg = out.as(a, e.type);
                break;
        }
        s += (k ? ", " : "") + arg;
    }
    return s + ")";
}

// ---- analytic functions ----------------------------------------------------------------------
namespace {

// A whole-number literal argument of an analytic function (a bucket count, an offset), at least
// `least`; what is not a literal is refused by name.
std::string wholeLiteral(const Expr& call, size_t k, long long least) {
    // The index is not checked, so the caller must know that argument k is present.
    const Expr& a = *call.args[k];
    if (a.kind != ExprKind::Number)
        throw DbError::oracle(3001,
                              "unimplemented feature: " + call.parts[0].text +
                                  " with an argument that is not a number literal",
                              a.pos);
    // The fraction is cut off before the range check: 2.7 counts as 2, while 0.5 becomes 0 and is
    // refused where `least` is 1. A literal that does not parse or does not fit 64 bits leaves n
    // empty and is refused with the same error.
    const std::optional<Decimal> d = Decimal::parse(a.text);
    const std::optional<long long> n = d ? d->trunc(0).toInt64() : std::nullopt;
    if (!n || *n < least)
        throw DbError::oracle(1428, "argument '" + a.text + "' is out of range", a.pos);
    // The number is written anew from the integer, so the SQL carries the cut value and not the
    // literal's own spelling.
    return std::to_string(*n);
}

}  // namespace

// The function's name is used unchanged as the engine's name, so this writer suits only functions
// that the engine knows under the same name. The window from over is appended last, after the
// closing parenthesis.
std::string emitAnalytic(ArgEmitter& out, Expr& e) {
    const std::string& name = e.parts[0].text;
    std::string s = name + "(";
    if (name == "NTILE") {
        // At least one bucket is required, so NTILE(0) is refused here and does not reach the
        // engine.
        s += wholeLiteral(e, 0, 1);
    } else if (name == "LAG" || name == "LEAD") {
        // The engines take the value and its default as one type.
        s += out.typed(*e.args[0], e.type);
        // A missing offset is written out as 1, the standard default, which also keeps the third
        // argument in its place. An offset of 0 is allowed and means the current row.
        s += ", " + (e.args.size() > 1 ? wholeLiteral(e, 1, 0) : std::string("1"));
        if (e.args.size() > 2) s += ", " + out.typed(*e.args[2], e.type);
    } else if (!e.args.empty()) {
        // The remaining functions pass on their first argument alone, without conversion; those
        // without arguments, such as RANK, get an empty pair of parentheses.
        s += out.sql(*e.args[0]);
    }
    return s + ")" + out.over(e);
}

// (RANK - 1) / (rows of the partition - 1); 0 in a partition of one row.
std::string emitPercentRank(ArgEmitter& out, Expr& e) {
    // The count must run over the partition alone. With the call's ORDER BY it would be a running
    // count, and the divisor would change from row to row.
    const std::string rows = "COUNT(*)" + out.over(e, true);
    // The CASE keeps a one-row partition away from a division by zero. In a partition of 5 rows,
    // rank 3 gives (3 - 1) / (5 - 1) = 0.5.
    return "CASE WHEN " + rows + " = 1 THEN 0 ELSE " +
           out.divide("RANK()" + out.over(e) + " - 1", rows + " - 1") + " END";
}

// Rows up to the current one and its peers, over the rows of the partition.
std::string emitCumeDist(ArgEmitter& out, Expr& e) {
    // The two counts differ only in their window: the first keeps the ORDER BY, the second has the
    // partition alone. For the values 10, 20, 20, 30 both rows with 20 count 3 of 4 and give 0.75.
    // The divisor is at least 1, because the current row is in its own partition.
    return out.divide("COUNT(*)" + out.over(e), "COUNT(*)" + out.over(e, true));
}

// The value over the sum of the partition's values; NULL where that sum is 0.
std::string emitRatioToReport(ArgEmitter& out, Expr& e) {
    // The sum is written through callAs, so it carries this call's own argument and window. A
    // value of 25 in a partition that adds up to 100 gives 0.25; NULLIF turns a zero sum into NULL
    // before the division.
    return out.divide(out.asNumber(*e.args[0]), "NULLIF(" + out.callAs("SUM", e) + ", 0)");
}

namespace {

// ---- result-type rules ---------------------------------------------------------------------
SqlType number(const Expr&) { return SqlType::Number; }
// The fixed-type rules ignore the call; they take it only to fit the resultType pointer.
SqlType text(const Expr&) { return SqlType::Text; }
SqlType date(const Expr&) { return SqlType::Date; }
// Reads the first argument unchecked, so it belongs only on rows whose minArgs is at least 1.
SqlType firstArg(const Expr& e) { return e.args[0]->type; }
// The first argument's type, or the first known one when it is a bare NULL.
SqlType firstKnown(const Expr& e) {
    // For NVL(NULL, 5) the first argument has no type and the 5 makes the call a number. If no
    // argument has a type the call stays Unknown.
    for (const auto& a : e.args)
        if (a->type != SqlType::Unknown) return a->type;
    return SqlType::Unknown;
}
// The tested first argument plays no part in the type. The third argument decides only when the
// second is a bare NULL.
SqlType nvl2Type(const Expr& e) {
    return e.args[1]->type != SqlType::Unknown ? e.args[1]->type : e.args[2]->type;
}
// DECODE(expr, search, result, ..., default): the first result's type.
SqlType decodeType(const Expr& e) {
    // Results sit at the even positions 2, 4 and so on. Whether there is a default follows from
    // the count: an even count has one, an odd count does not. DECODE(x, 1, NULL, 'd') has four
    // arguments and an untyped result at 2, so the default's text type is taken.
    for (size_t k = 2; k < e.args.size(); k += 2)
        if (e.args[k]->type != SqlType::Unknown) return e.args[k]->type;
    if (e.args.size() % 2 == 0) return e.args.back()->type;
    return SqlType::Unknown;
}
// A date stays a date when rounded or truncated; a first argument of another type, text or a bare
// NULL included, makes the call a number.
SqlType dateOrNumber(const Expr& e) {
    return e.args[0]->type == SqlType::Date ? SqlType::Date : SqlType::Number;
}

// ---- the table -----------------------------------------------------------------------------
using A = ArgRule;
using W = Width;

// Rows without field names are filled by position, so their values follow the member order of
// OracleFunction: the five flags that end SUM's row are aggregate, deterministic, unsupported,
// lobs and distinct. A member added in the middle of the struct would shift them. Names are upper
// case because the lookup compares them exactly.
const OracleFunction kFunctions[] = {
    // name          args    result        arguments     width   aggregate
    {.name = "NVL",
     .minArgs = 2,
     .maxArgs = 2,
     .resultType = firstKnown,
     .args = A::ToResult,
     .width = W::AsArgs,
     .lobs = true},
    {.name = "COALESCE",
     .minArgs = 2,
     .maxArgs = -1,
     .resultType = firstKnown,
     .args = A::Same,
     .width = W::AsArgs,
     .lobs = true},
    {"NULLIF", 2, 2, firstKnown, A::ToResult, W::AsArgs},
    {.name = "NVL2",
     .minArgs = 3,
     .maxArgs = 3,
     .resultType = nvl2Type,
     .args = A::ToResult,
     .width = W::AsArgs,
     .lobs = true},
    {"DECODE", 3, -1, decodeType, A::AsIs, W::AsArgs},
    {"GREATEST", 1, -1, firstKnown, A::ToResult, W::AsArgs},
    {"LEAST", 1, -1, firstKnown, A::ToResult, W::AsArgs},

    {"TO_CHAR", 1, 3, text},
    {"TO_DATE", 1, 3, date},
    {"TO_NUMBER", 1, 3, number, A::AllText, W::Long},

    {"ROUND", 1, 2, dateOrNumber, A::AsIs, W::AsArgs},
    {"TRUNC", 1, 2, dateOrNumber, A::AsIs, W::AsArgs},
    {"MOD", 2, 2, number, A::Numbers, W::AsArgs},
    {"FLOOR", 1, 1, number, A::Numbers, W::AsArgs},
    {"CEIL", 1, 1, number, A::Numbers, W::AsArgs},
    {"SIGN", 1, 1, number, A::Numbers},
    {"ABS", 1, 1, number, A::Numbers, W::AsArgs},
    {"POWER", 2, 2, number, A::Numbers, W::Long},
    {"SQRT", 1, 1, number, A::Numbers, W::Long},
    {"EXP", 1, 1, number, A::Numbers, W::Long},
    {"LN", 1, 1, number, A::Numbers, W::Long},
    {"LOG", 2, 2, number, A::Numbers, W::Long},

    {"SUBSTR", 2, 3, text, A::TextFirst},
    {"INSTR", 2, 4, number, A::TextFirst},
    {.name = "LENGTH",
     .minArgs = 1,
     .maxArgs = 1,
     .resultType = number,
     .args = A::TextFirst,
     .lobs = true},
    {"UPPER", 1, 1, text, A::TextFirst},
    {"LOWER", 1, 1, text, A::TextFirst},
    {"INITCAP", 1, 1, text, A::TextFirst},
    {"TRIM", 1, 1, text, A::TextFirst},
    {"LTRIM", 1, 2, text, A::TextFirst},
    {"RTRIM", 1, 2, text, A::TextFirst},
    {"LPAD", 2, 3, text, A::TextFirst},
    {"RPAD", 2, 3, text, A::TextFirst},
    {"REPLACE", 2, 3, text, A::AllText},
    {"CONCAT", 2, 2, text, A::AllText},
    {"TRANSLATE", 3, 3, text, A::AllText},
    {"ASCII", 1, 1, number, A::AllText},
    {"CHR", 1, 1, text, A::Numbers},
    // REGEXP_LIKE is a condition, as the comparisons are (statement_checks.h).
    {"REGEXP_LIKE", 2, 3, number, A::TextFirst},
    {"REGEXP_SUBSTR", 2, 6, text, A::TextFirst},
    {"REGEXP_INSTR", 2, 7, number, A::TextFirst},
    {"REGEXP_REPLACE", 2, 6, text, A::TextFirst},
    {"REGEXP_COUNT", 2, 4, number, A::TextFirst},

    {"ADD_MONTHS", 2, 2, date},
    {"LAST_DAY", 1, 1, date},
    {"MONTHS_BETWEEN", 2, 2, number, A::AsIs, W::Long},
    {"EXTRACT", 2, 2, number},
    {"NEXT_DAY", 2, 2, date},

    {.name = "COUNT",
     .minArgs = 1,
     .maxArgs = 1,
     .resultType = number,
     .aggregate = true,
     .lobs = true,
     .distinct = true},
    {"SUM", 1, 1, number, A::Numbers, W::Long, true, true, false, false, true},
    {"AVG", 1, 1, number, A::Numbers, W::Long, true, true, false, false, true},
    {"MIN", 1, 1, firstArg, A::AsIs, W::AsArgs, true, true, false, false, true},
    {"MAX", 1, 1, firstArg, A::AsIs, W::AsArgs, true, true, false, false, true},
    // Statistics over numbers, exact and rounded once to NUMBER's digits; VARIANCE and STDDEV 0
    // for one row, the _SAMP ones NULL.
    {"MEDIAN", 1, 1, number, A::Numbers, W::Long, true},
    {"VARIANCE", 1, 1, number, A::Numbers, W::Long, true, true, false, false, true},
    {"STDDEV", 1, 1, number, A::Numbers, W::Long, true, true, false, false, true},
    {"VAR_POP", 1, 1, number, A::Numbers, W::Long, true},
    {"VAR_SAMP", 1, 1, number, A::Numbers, W::Long, true},
    {"STDDEV_POP", 1, 1, number, A::Numbers, W::Long, true},
    {"STDDEV_SAMP", 1, 1, number, A::Numbers, W::Long, true},
    // LISTAGG(value [, delimiter]) WITHIN GROUP (ORDER BY keys): the keys follow as arguments.
    {"LISTAGG", 1, 2, text, A::AsIs, W::Short, true},
    // Which of a grouped row's expressions its grouping set left out: GROUPING(x) 1 or 0,
    // GROUPING_ID(a, b, ...) those bits with the last argument's the lowest.
    {"GROUPING", 1, 1, number, A::AsIs, W::Short, true},
    {"GROUPING_ID", 1, -1, number, A::AsIs, W::Short, true},

    // Analytic functions: with OVER only.
    {.name = "ROW_NUMBER",
     .minArgs = 0,
     .maxArgs = 0,
     .resultType = number,
     .window = WindowUse::Ordered},
    {.name = "RANK",
     .minArgs = 0,
     .maxArgs = 0,
     .resultType = number,
     .window = WindowUse::Ordered},
    {.name = "DENSE_RANK",
     .minArgs = 0,
     .maxArgs = 0,
     .resultType = number,
     .window = WindowUse::Ordered},
    {.name = "NTILE",
     .minArgs = 1,
     .maxArgs = 1,
     .resultType = number,
     .window = WindowUse::Ordered},
    {.name = "PERCENT_RANK",
     .minArgs = 0,
     .maxArgs = 0,
     .resultType = number,
     .width = W::Long,
     .window = WindowUse::Ordered},
    {.name = "CUME_DIST",
     .minArgs = 0,
     .maxArgs = 0,
     .resultType = number,
     .width = W::Long,
     .window = WindowUse::Ordered},
    {.name = "LAG",
     .minArgs = 1,
     .maxArgs = 3,
     .resultType = firstKnown,
     .width = W::AsArgs,
     .window = WindowUse::Ordered},
    {.name = "LEAD",
     .minArgs = 1,
     .maxArgs = 3,
     .resultType = firstKnown,
     .width = W::AsArgs,
     .window = WindowUse::Ordered},
    {.name = "FIRST_VALUE",
     .minArgs = 1,
     .maxArgs = 1,
     .resultType = firstArg,
     .width = W::AsArgs,
     .window = WindowUse::Framed},
    {.name = "LAST_VALUE",
     .minArgs = 1,
     .maxArgs = 1,
     .resultType = firstArg,
     .width = W::AsArgs,
     .window = WindowUse::Framed},
    {.name = "RATIO_TO_REPORT",
     .minArgs = 1,
     .maxArgs = 1,
     .resultType = number,
     .args = A::Numbers,
     .width = W::Long,
     .window = WindowUse::Partition},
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
    "CURRENT_DATE",
    "CURRENT_TIMESTAMP",
    "DBTIMEZONE",
    "DECOMPOSE",
    "DUMP",
    "EMPTY_BLOB",
    "EMPTY_CLOB",
    "FROM_TZ",
    "GROUP_ID",
    "HEXTORAW",
    "INSTRB",
    "LENGTHB",
    "LNNVL",
    "LOCALTIMESTAMP",
    "NANVL",
    "NEW_TIME",
    "NLSSORT",
    "NLS_INITCAP",
    "NLS_LOWER",
    "NLS_UPPER",
    "NUMTODSINTERVAL",
    "NUMTOYMINTERVAL",
    "ORA_HASH",
    "PERCENTILE_CONT",
    "PERCENTILE_DISC",
    "RAWTOHEX",
    "REMAINDER",
    "ROWIDTOCHAR",
    "SESSIONTIMEZONE",
    "SIN",
    "SINH",
    "SOUNDEX",
    "STANDARD_HASH",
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
    "VSIZE",
    "WIDTH_BUCKET",
    "XMLAGG",
    "XMLELEMENT",
    "JSON_VALUE",
    "JSON_QUERY",
    "JSON_OBJECT",
    "JSON_ARRAYAGG",
};

// Each of these names is in kUnsupported too, so findFunction also returns a refused row for it.
// This list answers for the name used as a pseudo-column, and a change to one list may be needed
// in the other.
const char* const kUnsupportedPseudo[] = {
    "SYSTIMESTAMP", "CURRENT_DATE", "CURRENT_TIMESTAMP", "LOCALTIMESTAMP", "SESSIONTIMEZONE",
    "DBTIMEZONE",   "UID",
};

// A refused function's row: name only.
const OracleFunction* unsupportedRow(std::string_view name) {
    // The rows are built once, on the first call, and not changed afterwards. That keeps the
    // returned pointers valid, which they would not be if the vector grew later.
    static std::vector<OracleFunction> rows = [] {
        std::vector<OracleFunction> v;
        for (const char* n : kUnsupported) {
            // The range from 0 to any number of arguments means a count cannot be out of bounds
            // for a refused function. The number rule only fills the pointer, so resultType is not
            // null even here.
            OracleFunction f{n, 0, -1, number};
            f.unsupported = true;
            v.push_back(f);
        }
        return v;
    }();
    for (const OracleFunction& f : rows)
        if (name == f.name) return &f;
    return nullptr;
}

}  // namespace

// The supported rows are searched first, so a name in both tables would be found as supported. A
// caller must check `unsupported` on the row it gets, since a refused function also returns a
// non-null pointer. The rows live as long as the program, so the pointer may be kept.
const OracleFunction* findFunction(std::string_view name) {
    for (const OracleFunction& f : kFunctions)
        if (name == f.name) return &f;
    return unsupportedRow(name);
}

// The span views the static table itself, in table order; nothing is copied.
std::span<const OracleFunction> supportedFunctions() { return kFunctions; }

// Compares exactly, so the name must already be in upper case, as foldIdentifier leaves an
// unquoted one.
bool isUnsupportedPseudoColumn(std::string_view name) {
    for (const char* n : kUnsupportedPseudo)
        if (name == n) return true;
    return false;
}

}  // namespace platform::db::oracle
