// The server's form of each Oracle built-in function the dialect carries, keyed by the Oracle
// name. A text result that may come out empty is NULL, as on Oracle; positions and lengths are
// truncated to whole numbers, as Oracle does; orafce's `oracle` schema serves the functions it
// has with Oracle's semantics.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/db/oracle/formats.h"
#include "platform/db/oracle/regexp.h"
#include "platform/db/postgresql/pg_functions.h"

namespace platform::db::postgresql {

namespace {

using oracle::ArgEmitter;
using oracle::Expr;
using oracle::ExprKind;
using oracle::SqlType;

using oracle::argList;
std::string num(ArgEmitter& out, Expr& e, size_t k) { return out.asNumber(*e.args[k]); }
std::string txt(ArgEmitter& out, Expr& e, size_t k) { return out.asText(*e.args[k]); }
// A whole number argument (a position, a length, a count of places): truncated, and held within
// `limit` either way, beyond which no function's answer changes.
std::string whole(ArgEmitter& out, Expr& e, size_t k, const char* limit = "2147483647") {
    return "CAST(least(greatest(trunc(" + num(out, e, k) + "), -" + limit + "), " + limit +
           ") AS INTEGER)";
}
std::string nonEmpty(const std::string& s) { return "NULLIF(" + s + ", '')"; }
std::string distinct(Expr& e) { return e.distinct ? "DISTINCT " : ""; }

// A call of `name` with every argument as a number.
std::string numeric(const char* name, ArgEmitter& out, Expr& e) {
    std::string s = std::string(name) + "(";
    for (size_t k = 0; k < e.args.size(); ++k) s += (k ? ", " : "") + num(out, e, k);
    return s + ")";
}

// As on the embedded engine; NULL matches NULL through IS NOT DISTINCT FROM.
std::string decode(ArgEmitter& out, Expr& e) {
    return oracle::emitDecodeWith(
        out, e, [](const std::string& subject, Expr& search, const std::string& value) {
            return search.kind == ExprKind::Null ? subject + " IS NULL"
                                                 : subject + " IS NOT DISTINCT FROM " + value;
        });
}

// GREATEST and LEAST are NULL when any argument is (the server's skip NULLs).
std::string extreme(const char* name, ArgEmitter& out, Expr& e) {
    std::string anyNull;
    std::vector<std::string> args;
    for (auto& a : e.args) args.push_back(out.as(*a, e.type));
    for (size_t k = 0; k < args.size(); ++k) anyNull += (k ? " OR " : "") + args[k] + " IS NULL";
    std::string s = "CASE WHEN " + anyNull + " THEN NULL ELSE " + name + "(";
    for (size_t k = 0; k < args.size(); ++k) s += (k ? ", " : "") + args[k];
    return s + ") END";
}
std::string greatest(ArgEmitter& out, Expr& e) { return extreme("GREATEST", out, e); }
std::string least(ArgEmitter& out, Expr& e) { return extreme("LEAST", out, e); }

// An SQL character literal of one character.
std::string charLiteral(char c) { return c == '\'' ? "''''" : "'" + std::string(1, c) + "'"; }

// The NLS settings a conversion follows, as SQL expressions: the session's, with what the
// conversion's own NLS argument (argument k, when given) sets over them. The argument is read
// here, by the embedded backend's rules, so it must be a literal.
struct NlsSql {
    std::string decimal = "ora_support.nls_decimal()";
    std::string group = "ora_support.nls_group()";
    std::string language = "ora_support.session_language()";
};
NlsSql nlsArgument(Expr& e, size_t k) {
    NlsSql nls;
    if (e.args.size() <= k) return nls;
    Expr& a = *e.args[k];
    if (a.kind == ExprKind::Null) return nls;  // as the embedded backend reads a NULL one
    if (a.kind != ExprKind::String)
        throw DbError::oracle(3001, "unimplemented feature: an NLS parameter that is not a literal",
                              a.pos);
    // Two readings over different settings tell what the argument sets from what it leaves.
    namespace ora = oracle::ora;
    const ora::Nls x = ora::parseNlsParams(a.text, {'\x01', '\x02', ora::DateLanguage::American});
    const ora::Nls y = ora::parseNlsParams(a.text, {'\x03', '\x04', ora::DateLanguage::Spanish});
    if (x.decimal == y.decimal) nls.decimal = charLiteral(x.decimal);
    if (x.group == y.group) nls.group = charLiteral(x.group);
    if (x.dateLanguage == y.dateLanguage)
        nls.language = std::to_string(static_cast<int>(x.dateLanguage));
    return nls;
}

// A literal date format the server's own to_char prints as Oracle does, whatever the session's
// language: numeric elements only, no FM, no suffix, no quoted text. Empty when it is not one.
std::string serverDateFormat(Expr& format) {
    if (format.kind != ExprKind::String) return "";
    static const char* const elements[] = {
        "SSSSS", "MONTH", "YEAR", "RRRR", "YYYY", "HH24", "HH12", "MON", "DAY", "DDD", "YYY",
        "RR",    "YY",    "MM",   "DD",   "DY",   "HH",   "MI",   "SS",  "AM",  "PM",  "FM",
        "CC",    "IW",    "WW",   "RM",   "Q",    "J",    "W",    "Y",   "D"};
    static const char* const plain[] = {"YYYY", "HH24", "HH12", "YY", "MM", "DD", "HH", "MI", "SS"};
    std::string upper;
    for (char c : format.text)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < upper.size();) {
        if (std::strchr(" /-,.;:", upper[i])) {
            ++i;
            continue;
        }
        const char* found = nullptr;
        for (const char* element : elements)
            if (upper.compare(i, std::strlen(element), element) == 0) {
                found = element;
                break;
            }
        if (!found) return "";
        bool isPlain = false;
        for (const char* p : plain) isPlain = isPlain || std::strcmp(p, found) == 0;
        i += std::strlen(found);
        if (!isPlain || upper.compare(i, 2, "TH") == 0 || upper.compare(i, 2, "SP") == 0) return "";
    }
    return upper;
}

// FM, then S, then 9 0 , . (one point), then MI, PR or (without a leading S) S.
bool plainNumberModel(std::string model) {
    for (char& c : model) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto take = [&](const char* prefix) {
        if (model.rfind(prefix, 0) != 0) return false;
        model.erase(0, std::strlen(prefix));
        return true;
    };
    take("FM");
    const bool leadingSign = take("S");
    const size_t digits = model.find_first_not_of("90,.");
    std::string rest = digits == std::string::npos ? "" : model.substr(digits);
    if (std::count(model.begin(), model.end() - rest.size(), '.') > 1) return false;
    return rest.empty() || rest == "MI" || rest == "PR" || (rest == "S" && !leadingSign);
}

std::string toChar(ArgEmitter& out, Expr& e) {
    Expr& a = *e.args[0];
    if (a.type == SqlType::Date) {
        if (e.args.size() == 1) return out.asText(a);
        const NlsSql nls = nlsArgument(e, 2);
        const std::string plain = serverDateFormat(*e.args[1]);
        if (!plain.empty()) return "to_char(" + out.sql(a) + ", '" + plain + "')";
        return "ora_support.format_date(" + out.sql(a) + ", " + txt(out, e, 1) + ", " +
               nls.language + ")";
    }
    if (a.type == SqlType::Text && e.args.size() == 1) return out.sql(a);
    if (e.args.size() == 1) return "ora_support.num_text(" + out.asNumber(a) + ")";
    // A literal format of digits, separators, FM, S, MI and PR and no NLS argument is the
    // server's own to_char; any other goes through the checks of ora_support.to_char_num.
    Expr& format = *e.args[1];
    if (e.args.size() == 2 && format.kind == ExprKind::String && plainNumberModel(format.text))
        return "ora_support.number_field(to_char(" + out.asNumber(a) + ", " + txt(out, e, 1) + "))";
    const NlsSql nls = nlsArgument(e, 2);
    return "ora_support.to_char_num(" + out.asNumber(a) + ", " + txt(out, e, 1) + ", " +
           nls.decimal + ", " + nls.group + ")";
}

// A conversion of literals and bound values only, read once per execution (a sub-query the
// server runs once) rather than for each row a condition visits: the reading functions depend
// on the session and the clock, so the server does not fold them itself.
std::string oncePerStatement(Expr& e, const std::string& call) {
    for (auto& a : e.args)
        if (a->kind != ExprKind::String && a->kind != ExprKind::Number &&
            a->kind != ExprKind::Param && a->kind != ExprKind::Null)
            return call;
    return "(SELECT " + call + ")";
}

std::string toDate(ArgEmitter& out, Expr& e) {
    Expr& a = *e.args[0];
    if (a.type == SqlType::Number) out.as(a, SqlType::Date);  // ORA-00932
    const std::string format =
        e.args.size() > 1 ? txt(out, e, 1) : std::string("ora_support.nls_date_format()");
    const NlsSql nls = nlsArgument(e, 2);
    return oncePerStatement(
        e, "ora_support.parse_date(" + out.asText(a) + ", " + format + ", " + nls.language + ")");
}

std::string toNumber(ArgEmitter& out, Expr& e) {
    if (e.args.size() >= 2) {
        const NlsSql nls = nlsArgument(e, 2);
        return oncePerStatement(e, "ora_support.to_number_fmt(" + txt(out, e, 0) + ", " +
                                       txt(out, e, 1) + ", " + nls.decimal + ", " + nls.group +
                                       ")");
    }
    if (e.args[0]->type == SqlType::Number) return out.sql(*e.args[0]);
    return "ora_support.to_number(" + txt(out, e, 0) + ")";
}

std::string cut(const char* number, bool up, ArgEmitter& out, Expr& e) {
    if (e.args[0]->type == SqlType::Date)
        return "ora_support.cut_date(" + out.sql(*e.args[0]) + ", " +
               (e.args.size() > 1 ? txt(out, e, 1) : std::string("NULL")) + ", " +
               (up ? "true" : "false") + ")";
    std::string s = std::string(number) + "(" + num(out, e, 0);
    s += e.args.size() > 1 ? ", " + whole(out, e, 1, "300") : ", 0";
    return s + ")";
}
std::string round(ArgEmitter& out, Expr& e) { return cut("round", true, out, e); }
std::string trunc(ArgEmitter& out, Expr& e) { return cut("trunc", false, out, e); }

// MOD(x, 0) is x.
std::string mod(ArgEmitter& out, Expr& e) {
    std::string a = num(out, e, 0), b = num(out, e, 1);
    return "CASE WHEN " + b + " = 0 THEN " + a + " ELSE mod(" + a + ", " + b + ") END";
}
std::string floorFn(ArgEmitter& out, Expr& e) { return numeric("floor", out, e); }
std::string ceilFn(ArgEmitter& out, Expr& e) { return numeric("ceil", out, e); }
std::string sign(ArgEmitter& out, Expr& e) { return numeric("sign", out, e); }
std::string absFn(ArgEmitter& out, Expr& e) { return numeric("abs", out, e); }
// The server computes these to the scale of their argument: given enough places, the result
// is kept to NUMBER's digits as Oracle keeps it.
std::string wide(ArgEmitter& out, Expr& e, size_t k) {
    return "ora_support.wide(CAST(" + num(out, e, k) + " AS NUMERIC))";
}
std::string power(ArgEmitter& out, Expr& e) {
    return "ora_support.num(power(" + wide(out, e, 0) + ", CAST(" + num(out, e, 1) +
           " AS NUMERIC)))";
}
std::string sqrtFn(ArgEmitter& out, Expr& e) {
    return "ora_support.num(sqrt(" + wide(out, e, 0) + "))";
}
std::string expFn(ArgEmitter& out, Expr& e) {
    return "ora_support.num(exp(" + wide(out, e, 0) + "))";
}
std::string ln(ArgEmitter& out, Expr& e) { return "ora_support.num(ln(" + wide(out, e, 0) + "))"; }
std::string logFn(ArgEmitter& out, Expr& e) {
    return "ora_support.num(log(" + wide(out, e, 0) + ", " + wide(out, e, 1) + "))";
}

std::string substr(ArgEmitter& out, Expr& e) {
    std::string s = "oracle.substr(" + txt(out, e, 0) + ", " + whole(out, e, 1);
    if (e.args.size() > 2) s += ", " + whole(out, e, 2);
    return nonEmpty(s + ")");
}
// From position 0 nothing is found.
std::string instr(ArgEmitter& out, Expr& e) {
    std::string s = "oracle.instr(" + txt(out, e, 0) + ", " + txt(out, e, 1);
    for (size_t k = 2; k < e.args.size(); ++k) s += ", " + whole(out, e, k);
    s += ")";
    return e.args.size() > 2 ? "CASE WHEN " + whole(out, e, 2) + " = 0 THEN 0 ELSE " + s + " END"
                             : s;
}
std::string length(ArgEmitter& out, Expr& e) { return "char_length(" + txt(out, e, 0) + ")"; }
std::string upper(ArgEmitter& out, Expr& e) { return "upper(" + txt(out, e, 0) + ")"; }
std::string lower(ArgEmitter& out, Expr& e) { return "lower(" + txt(out, e, 0) + ")"; }
std::string initcap(ArgEmitter& out, Expr& e) { return "initcap(" + txt(out, e, 0) + ")"; }
std::string trim(ArgEmitter& out, Expr& e) { return nonEmpty("btrim(" + txt(out, e, 0) + ")"); }
std::string sideTrim(const char* name, ArgEmitter& out, Expr& e) {
    std::string s = std::string(name) + "(" + txt(out, e, 0);
    if (e.args.size() > 1) s += ", " + txt(out, e, 1);
    return nonEmpty(s + ")");
}
std::string ltrim(ArgEmitter& out, Expr& e) { return sideTrim("ltrim", out, e); }
std::string rtrim(ArgEmitter& out, Expr& e) { return sideTrim("rtrim", out, e); }
std::string pad(const char* name, ArgEmitter& out, Expr& e) {
    // A text of the server's is at most 4000 characters.
    std::string s = std::string(name) + "(" + txt(out, e, 0) + ", " + whole(out, e, 1, "4000");
    if (e.args.size() > 2) s += ", " + txt(out, e, 2);
    return nonEmpty(s + ")");
}
std::string lpad(ArgEmitter& out, Expr& e) { return pad("lpad", out, e); }
std::string rpad(ArgEmitter& out, Expr& e) { return pad("rpad", out, e); }
// REPLACE with a NULL search string gives the text back; a NULL replacement removes.
std::string replace(ArgEmitter& out, Expr& e) {
    std::string a = txt(out, e, 0), b = txt(out, e, 1);
    std::string c = e.args.size() > 2 ? "COALESCE(" + txt(out, e, 2) + ", '')" : "''";
    return nonEmpty("CASE WHEN " + b + " IS NULL THEN " + a + " ELSE replace(" + a + ", " + b +
                    ", " + c + ") END");
}
std::string concat(ArgEmitter& out, Expr& e) {
    return nonEmpty("CONCAT(" + txt(out, e, 0) + ", " + txt(out, e, 1) + ")");
}
std::string translate(ArgEmitter& out, Expr& e) {
    return nonEmpty("translate(" + txt(out, e, 0) + ", " + txt(out, e, 1) + ", " + txt(out, e, 2) +
                    ")");
}
std::string ascii(ArgEmitter& out, Expr& e) { return "ora_support.ascii(" + txt(out, e, 0) + ")"; }
std::string chr(ArgEmitter& out, Expr& e) { return "chr(" + whole(out, e, 0) + ")"; }

std::string addMonths(ArgEmitter& out, Expr& e) {
    return "ora_support.in_calendar(CAST(oracle.add_months(CAST(" +
           out.as(*e.args[0], SqlType::Date) + " AS TIMESTAMPTZ), " + whole(out, e, 1) +
           ") AS TIMESTAMP(0)))";
}
std::string lastDay(ArgEmitter& out, Expr& e) {
    std::string d = out.as(*e.args[0], SqlType::Date);
    return "CAST(oracle.last_day(CAST(" + d + " AS DATE)) + (" + d + " - date_trunc('day', " + d +
           ")) AS TIMESTAMP(0))";
}
std::string monthsBetween(ArgEmitter& out, Expr& e) {
    return "ora_support.months_between(" + out.as(*e.args[0], SqlType::Date) + ", " +
           out.as(*e.args[1], SqlType::Date) + ")";
}
std::string nextDay(ArgEmitter& out, Expr& e) {
    return "CAST(oracle.next_day(CAST(" + out.as(*e.args[0], SqlType::Date) + " AS TIMESTAMPTZ), " +
           txt(out, e, 1) + ") AS TIMESTAMP(0))";
}
// EXTRACT(field FROM date): the field comes as a text literal.
std::string extract(ArgEmitter& out, Expr& e) {
    const std::string field = e.args[0]->text;
    std::string upperField;
    for (char c : field)
        upperField += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upperField != "YEAR" && upperField != "MONTH" && upperField != "DAY")
        throw DbError::oracle(30076, "invalid extract field for extract source", e.pos);
    return "CAST(EXTRACT(" + upperField + " FROM " + out.as(*e.args[1], SqlType::Date) +
           ") AS NUMERIC)";
}

// ---- regular expressions: the server's regexp_* functions --------------------------------
// A literal pattern and match parameter are rewritten here by the rules of oracle/regexp.h
// that the embedded backend applies to each row, any other by the script's copy of them
// (ora_support.regexp_pattern) for each row; the server then runs the rewritten pattern on the
// same engine. A pattern the checks refuse is refused for each row whose arguments are not
// NULL, as there.

std::string sqlText(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// A literal argument's text; nullopt for NULL (and for an argument the call leaves out).
std::optional<std::string> literalArg(Expr& e, size_t k) {
    if (e.args.size() <= k || e.args[k]->kind == ExprKind::Null) return std::nullopt;
    return e.args[k]->text;
}
bool isLiteral(Expr& e, size_t k) {
    return e.args.size() <= k || e.args[k]->kind == ExprKind::Null ||
           e.args[k]->kind == ExprKind::String;
}

struct RegexpArgs {
    std::string source;
    std::optional<std::string> pattern;  // the engine's, as an SQL literal; nullopt for NULL
    std::string flags;                   // the server's flags for the match parameter
    std::optional<DbError> refused;      // a malformed pattern or match parameter
    bool perRow = false;                 // rewritten on the server: NULL for a NULL pattern
};
RegexpArgs regexpArgs(ArgEmitter& out, Expr& e, size_t matchArg) {
    RegexpArgs r{txt(out, e, 0), std::nullopt, "", std::nullopt};
    if (!isLiteral(e, 1) || !isLiteral(e, matchArg)) {
        const std::string letters = e.args.size() > matchArg ? txt(out, e, matchArg) : "NULL";
        r.pattern = "ora_support.regexp_pattern(" + txt(out, e, 1) + ", " + letters + ")";
        r.flags = "ora_support.regexp_flags(" + letters + ")";
        r.perRow = true;
        return r;
    }
    const auto letters = literalArg(e, matchArg);
    const auto pattern = literalArg(e, 1);
    if (!pattern) return r;
    try {
        const oracle::MatchOptions o = oracle::readMatchParameter(letters.value_or(""));
        r.pattern = sqlText(oracle::translatePattern(*pattern, o).pattern);
        r.flags = sqlText(std::string(o.ignoreCase ? "i" : "c") + (o.multiLine ? "w" : ""));
    } catch (const DbError& error) {
        r.refused = error;
    }
    return r;
}

// "CASE WHEN <the source or any of `nulls` is NULL> THEN NULL".
std::string whenNull(const std::string& source, const std::vector<std::string>& nulls) {
    std::string s = "CASE WHEN " + source + " IS NULL OR " + source + " = ''";
    for (const std::string& n : nulls) s += " OR " + n + " IS NULL";
    return s + " THEN NULL";
}
// Raised with the row's source as the value, so that the planner leaves it to the rows.
std::string refusal(const DbError& error, const std::string& source, const char* type) {
    const std::string text = error.what();
    const std::string message = text.size() > 11 ? text.substr(11) : text;  // after "ORA-nnnnn: "
    return "CAST(ora_support.refuse(" + std::to_string(error.code()) + ", " + sqlText(message) +
           ", CAST(" + source + " AS TEXT)) AS " + type + ")";
}
// " WHEN trunc(n) < low (or > high) THEN <ORA-01428>".
std::string outOfRange(const std::string& number, const std::string& source, const char* type,
                       int low, int high = -1) {
    std::string test = "trunc(" + number + ") < " + std::to_string(low);
    if (high >= 0) test += " OR trunc(" + number + ") > " + std::to_string(high);
    return " WHEN " + test + " THEN CAST(ora_support.refuse(1428, 'argument ''' || " +
           "ora_support.num_text(" + number + ") || ''' is out of range', CAST(" + source +
           " AS TEXT)) AS " + type + ")";
}
// An optional whole-number argument as the server takes it, `fallback` when left out.
std::string wholeOr(ArgEmitter& out, Expr& e, size_t k, const char* fallback) {
    return e.args.size() > k ? whole(out, e, k) : std::string(fallback);
}
std::string numberOr(ArgEmitter& out, Expr& e, size_t k) {
    return e.args.size() > k ? "(" + num(out, e, k) + ")" : std::string();
}

// The CASE around a call: NULL for NULL arguments, then the refusal or the range checks and
// the call.
struct Checks {
    std::vector<std::string> nulls;
    std::string ranges;
};
// `noPattern` is the answer for a NULL pattern, which the server's rewriting finds row by row
// (before the range checks, as the embedded backend).
std::string regexpCase(const RegexpArgs& r, const Checks& c, const char* type,
                       const std::string& call, const std::string& noPattern = "NULL") {
    std::string s = whenNull(r.source, c.nulls);
    if (r.refused) return s + " ELSE " + refusal(*r.refused, r.source, type) + " END";
    if (r.perRow) s += " WHEN " + *r.pattern + " IS NULL THEN " + noPattern;
    return s + c.ranges + " ELSE " + call + " END";
}

std::string regexpLike(ArgEmitter& out, Expr& e) {
    RegexpArgs r = regexpArgs(out, e, 2);
    if (!r.pattern && !r.refused) return "CAST(NULL AS BOOLEAN)";
    return regexpCase(
        r, {}, "BOOLEAN",
        "regexp_like(" + r.source + ", " + r.pattern.value_or("") + ", " + r.flags + ")");
}

// The position, occurrence and group checks of SUBSTR and INSTR.
Checks positionChecks(ArgEmitter& out, Expr& e, const RegexpArgs& r, const char* type,
                      size_t groupArg) {
    Checks c;
    const std::string position = numberOr(out, e, 2), occurrence = numberOr(out, e, 3);
    const std::string group = numberOr(out, e, groupArg);
    for (const std::string* n : {&position, &occurrence, &group})
        if (!n->empty()) c.nulls.push_back(*n);
    if (!position.empty()) c.ranges += outOfRange(position, r.source, type, 1);
    if (!occurrence.empty()) c.ranges += outOfRange(occurrence, r.source, type, 1);
    if (!group.empty()) c.ranges += outOfRange(group, r.source, type, 0, 9);
    return c;
}

std::string regexpSubstr(ArgEmitter& out, Expr& e) {
    RegexpArgs r = regexpArgs(out, e, 4);
    if (!r.pattern && !r.refused) return "CAST(NULL AS TEXT)";
    Checks c = positionChecks(out, e, r, "TEXT", 5);
    return regexpCase(r, c, "TEXT",
                      nonEmpty("regexp_substr(" + r.source + ", " + r.pattern.value_or("") + ", " +
                               wholeOr(out, e, 2, "1") + ", " + wholeOr(out, e, 3, "1") + ", " +
                               r.flags + ", " + wholeOr(out, e, 5, "0") + ")"));
}

std::string regexpInstr(ArgEmitter& out, Expr& e) {
    RegexpArgs r = regexpArgs(out, e, 5);
    if (!r.pattern && !r.refused) return "CAST(NULL AS NUMERIC)";
    Checks c = positionChecks(out, e, r, "NUMERIC", 6);
    const std::string after = numberOr(out, e, 4);
    if (!after.empty()) {
        c.nulls.push_back(after);
        c.ranges += outOfRange(after, r.source, "NUMERIC", 0);
    }
    return regexpCase(
        r, c, "NUMERIC",
        "CAST(regexp_instr(" + r.source + ", " + r.pattern.value_or("") + ", " +
            wholeOr(out, e, 2, "1") + ", " + wholeOr(out, e, 3, "1") + ", " +
            (after.empty() ? "0" : "CAST(sign(" + whole(out, e, 4) + ") AS INTEGER)") + ", " +
            r.flags + ", " + wholeOr(out, e, 6, "0") + ") AS NUMERIC)");
}

// The server reads \& in a replacement as the whole match, Oracle as a backslash and an
// ampersand: a literal is rewritten here, any other text by the same rule on the server.
std::string replacementArg(ArgEmitter& out, Expr& e) {
    if (e.args.size() < 3 || e.args[2]->kind == ExprKind::Null) return "''";
    if (e.args[2]->kind == ExprKind::String)
        return sqlText(oracle::serverReplacement(e.args[2]->text));
    return "regexp_replace(COALESCE(" + txt(out, e, 2) +
           R"(, ''), '((?:\\[^&]|[^\\])*)\\&', '\1\\\\&', 'g'))";
}

std::string regexpReplace(ArgEmitter& out, Expr& e) {
    RegexpArgs r = regexpArgs(out, e, 5);
    Checks c;
    const std::string position = numberOr(out, e, 3), occurrence = numberOr(out, e, 4);
    for (const std::string* n : {&position, &occurrence})
        if (!n->empty()) c.nulls.push_back(*n);
    // Without a pattern the source comes back as it is.
    if (!r.pattern && !r.refused) return whenNull(r.source, c.nulls) + " ELSE " + r.source + " END";
    if (!position.empty()) c.ranges += outOfRange(position, r.source, "TEXT", 1);
    if (!occurrence.empty()) c.ranges += outOfRange(occurrence, r.source, "TEXT", 0);
    return regexpCase(r, c, "TEXT",
                      nonEmpty("regexp_replace(" + r.source + ", " + r.pattern.value_or("") + ", " +
                               replacementArg(out, e) + ", " + wholeOr(out, e, 3, "1") + ", " +
                               wholeOr(out, e, 4, "0") + ", " + r.flags + ")"),
                      r.source);
}

std::string regexpCount(ArgEmitter& out, Expr& e) {
    RegexpArgs r = regexpArgs(out, e, 3);
    if (!r.pattern && !r.refused) return "CAST(NULL AS NUMERIC)";
    Checks c;
    const std::string position = numberOr(out, e, 2);
    if (!position.empty()) {
        c.nulls.push_back(position);
        c.ranges += outOfRange(position, r.source, "NUMERIC", 1);
    }
    return regexpCase(r, c, "NUMERIC",
                      "CAST(regexp_count(" + r.source + ", " + r.pattern.value_or("") + ", " +
                          wholeOr(out, e, 2, "1") + ", " + r.flags + ") AS NUMERIC)");
}

// Group functions take the call's OVER clause, if any, after each one written.
std::string count(ArgEmitter& out, Expr& e) {
    Expr& a = *e.args[0];
    return "COUNT(" + distinct(e) + (a.kind == ExprKind::Star ? "*" : out.sql(a)) + ")" +
           out.over(e);
}
std::string sum(ArgEmitter& out, Expr& e) {
    return "SUM(" + distinct(e) + num(out, e, 0) + ")" + out.over(e);
}
// The mean divides as NUMBER divides.
std::string avg(ArgEmitter& out, Expr& e) {
    const std::string x = num(out, e, 0);
    const std::string w = out.over(e);
    return "ora_support.div(SUM(" + distinct(e) + x + ")" + w + ", CAST(NULLIF(COUNT(" +
           distinct(e) + x + ")" + w + ", 0) AS NUMERIC))";
}
std::string minFn(ArgEmitter& out, Expr& e) {
    return "MIN(" + distinct(e) + out.sql(*e.args[0]) + ")" + out.over(e);
}
std::string maxFn(ArgEmitter& out, Expr& e) {
    return "MAX(" + distinct(e) + out.sql(*e.args[0]) + ")" + out.over(e);
}

// MEDIAN and the variances over the group's values gathered into an array.
std::string values(ArgEmitter& out, Expr& e) {
    return "array_agg(" + distinct(e) + "CAST(" + num(out, e, 0) + " AS NUMERIC))";
}
std::string median(ArgEmitter& out, Expr& e) {
    return "ora_support.median(" + values(out, e) + ")";
}
std::string variance(ArgEmitter& out, Expr& e, int kind) {
    return "ora_support.variance(" + values(out, e) + ", " + std::to_string(kind) + ")";
}
std::string rootOf(const std::string& x) {
    return "ora_support.num(sqrt(ora_support.wide(" + x + ")))";
}
std::string varianceFn(ArgEmitter& out, Expr& e) { return variance(out, e, 2); }
std::string varSamp(ArgEmitter& out, Expr& e) { return variance(out, e, 1); }
std::string varPop(ArgEmitter& out, Expr& e) { return variance(out, e, 0); }
std::string stddev(ArgEmitter& out, Expr& e) { return rootOf(variance(out, e, 2)); }
std::string stddevSamp(ArgEmitter& out, Expr& e) { return rootOf(variance(out, e, 1)); }
std::string stddevPop(ArgEmitter& out, Expr& e) { return rootOf(variance(out, e, 0)); }

// "key ASC NULLS LAST, ...", `reversed` for the rows that rank last.
std::string orderBy(const std::vector<ArgEmitter::OrderingKey>& keys, bool reversed = false,
                    const std::vector<std::string>& names = {}) {
    std::string s;
    for (size_t k = 0; k < keys.size(); ++k)
        s += (k ? ", " : "") + (names.empty() ? keys[k].sql : names[k]) +
             ((keys[k].desc != reversed) ? " DESC" : " ASC") +
             ((keys[k].nullsFirst != reversed) ? " NULLS FIRST" : " NULLS LAST");
    return s;
}

// LISTAGG: each value as its text, in the keys' order; over 4000 bytes is ORA-01489.
std::string listagg(ArgEmitter& out, Expr& e) {
    const auto keys = out.orderingKeys(e);
    const bool delimited = e.args.size() - e.ordering.size() > 1;
    return "ora_support.short_text(string_agg(NULLIF(" + txt(out, e, 0) + ", ''), COALESCE(" +
           (delimited ? txt(out, e, 1) : std::string("NULL")) + ", '') ORDER BY " + orderBy(keys) +
           "))";
}

// The arguments as GROUP BY writes them (a number literal as "(n + 0)").
std::string grouping(ArgEmitter& out, Expr& e) {
    std::string args;
    for (auto& a : e.args)
        args += (args.empty() ? "" : ", ") +
                (a->kind == ExprKind::Number ? "(" + out.sql(*a) + " + 0)" : out.sql(*a));
    return "CAST(GROUPING(" + args + ") AS NUMERIC)";
}

const PgFunction kFunctions[] = {
    {"NVL", oracle::emitNvl},
    {"COALESCE", oracle::emitCoalesce},
    {"NULLIF", oracle::emitNullif},
    {"NVL2", oracle::emitNvl2},
    {"DECODE", decode},
    {"GREATEST", greatest},
    {"LEAST", least},
    {"TO_CHAR", toChar},
    {"TO_DATE", toDate},
    {"TO_NUMBER", toNumber},
    {"ROUND", round},
    {"TRUNC", trunc},
    {"MOD", mod},
    {"FLOOR", floorFn},
    {"CEIL", ceilFn},
    {"SIGN", sign},
    {"ABS", absFn},
    {"POWER", power},
    {"SQRT", sqrtFn},
    {"EXP", expFn},
    {"LN", ln},
    {"LOG", logFn},
    {"SUBSTR", substr},
    {"INSTR", instr},
    {"LENGTH", length},
    {"UPPER", upper},
    {"LOWER", lower},
    {"INITCAP", initcap},
    {"TRIM", trim},
    {"LTRIM", ltrim},
    {"RTRIM", rtrim},
    {"LPAD", lpad},
    {"RPAD", rpad},
    {"REPLACE", replace},
    {"CONCAT", concat},
    {"TRANSLATE", translate},
    {"ASCII", ascii},
    {"CHR", chr},
    {"REGEXP_LIKE", regexpLike},
    {"REGEXP_SUBSTR", regexpSubstr},
    {"REGEXP_INSTR", regexpInstr},
    {"REGEXP_REPLACE", regexpReplace},
    {"REGEXP_COUNT", regexpCount},
    {"ADD_MONTHS", addMonths},
    {"LAST_DAY", lastDay},
    {"MONTHS_BETWEEN", monthsBetween},
    {"EXTRACT", extract},
    {"NEXT_DAY", nextDay},
    {"COUNT", count},
    {"SUM", sum},
    {"AVG", avg},
    {"MIN", minFn},
    {"MAX", maxFn},
    {"ROW_NUMBER", oracle::emitAnalytic},
    {"RANK", oracle::emitAnalytic},
    {"DENSE_RANK", oracle::emitAnalytic},
    {"NTILE", oracle::emitAnalytic},
    {"LAG", oracle::emitAnalytic},
    {"LEAD", oracle::emitAnalytic},
    {"FIRST_VALUE", oracle::emitAnalytic},
    {"LAST_VALUE", oracle::emitAnalytic},
    {"PERCENT_RANK", oracle::emitPercentRank},
    {"CUME_DIST", oracle::emitCumeDist},
    {"RATIO_TO_REPORT", oracle::emitRatioToReport},
    {"MEDIAN", median},
    {"VARIANCE", varianceFn},
    {"STDDEV", stddev},
    {"VAR_POP", varPop},
    {"VAR_SAMP", varSamp},
    {"STDDEV_POP", stddevPop},
    {"STDDEV_SAMP", stddevSamp},
    {"LISTAGG", listagg},
    {"GROUPING", grouping},
    {"GROUPING_ID", grouping},
};

}  // namespace

const PgFunction* findPgFunction(std::string_view oracleName) {
    for (const PgFunction& f : kFunctions)
        if (oracleName == f.name) return &f;
    return nullptr;
}

std::span<const PgFunction> pgFunctions() { return kFunctions; }

namespace {

// Whether a value may differ from row to row: it reads a column of the rows.
bool readsRows(const Expr& e) {
    if (e.kind == ExprKind::Column && (e.source || e.pseudo == "ROWNUM")) return true;
    return std::any_of(e.args.begin(), e.args.end(), [](const auto& a) { return readsRows(*a); });
}

}  // namespace

// agg(x) KEEP (DENSE_RANK FIRST|LAST ORDER BY keys): the group's values and keys gathered into
// arrays, ranked, and the function taken over the rows ranked first (last: the order reversed).
// A key that is the same in every row ranks no row before another and is left out; an array of
// a value that reads no row is tied to a key's row, so that the server gathers it per group.
std::string keepCall(ArgEmitter& out, Expr& e) {
    const auto written = out.orderingKeys(e);
    const size_t first = e.args.size() - e.ordering.size();
    std::vector<ArgEmitter::OrderingKey> keys;
    for (size_t k = 0; k < written.size(); ++k)
        if (readsRows(*e.args[first + k])) keys.push_back(written[k]);
    const std::string name = e.parts[0].text;
    if (keys.empty()) return findPgFunction(name)->write(out, e);
    Expr& a = *e.args[0];
    std::string value = a.kind == ExprKind::Star         ? "1"
                        : name == "SUM" || name == "AVG" ? num(out, e, 0)
                                                         : out.sql(a);
    if (a.kind == ExprKind::Star || !readsRows(a))
        value = "CASE WHEN " + keys[0].sql + " IS NULL THEN " + value + " ELSE " + value + " END";
    std::string arrays = "array_agg(" + value + ")", columns = "v";
    std::vector<std::string> names;
    for (size_t k = 0; k < keys.size(); ++k) {
        names.push_back("k" + std::to_string(k + 1));
        arrays += ", array_agg(" + keys[k].sql + ")";
        columns += ", " + names.back();
    }
    const std::string agg = name == "AVG"
                                ? "ora_support.div(SUM(v), CAST(NULLIF(COUNT(v), 0) AS NUMERIC))"
                                : name + "(v)";
    return "(SELECT " + agg + " FROM (SELECT v, dense_rank() OVER (ORDER BY " +
           orderBy(keys, e.keep == oracle::Keep::Last, names) + ") AS r FROM unnest(" + arrays +
           ") AS u(" + columns + ")) AS ranked WHERE r = 1)";
}

}  // namespace platform::db::postgresql
