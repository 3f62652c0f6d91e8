// The server's form of each Oracle built-in function the dialect carries, keyed by the Oracle
// name. A text result that may come out empty is NULL, as on Oracle; positions and lengths are
// truncated to whole numbers, as Oracle does; orafce's `oracle` schema serves the functions it
// has with Oracle's semantics.
#include <cstring>

#include "platform/db/db_error.h"
#include "platform/db/postgresql/pg_target.h"

namespace platform::db::postgresql {

namespace {

using sqlite::ExprKind;

using sqlite::argList;
std::string num(ArgEmitter& out, Expr& e, size_t k) { return out.asNumber(*e.args[k]); }
std::string txt(ArgEmitter& out, Expr& e, size_t k) { return out.asText(*e.args[k]); }
std::string whole(ArgEmitter& out, Expr& e, size_t k) {
    return "CAST(trunc(" + num(out, e, k) + ") AS INTEGER)";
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
    return sqlite::emitDecodeWith(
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

std::string toChar(ArgEmitter& out, Expr& e) {
    Expr& a = *e.args[0];
    if (e.args.size() > 2)
        throw DbError::oracle(3001, "unimplemented feature: TO_CHAR with NLS parameters", e.pos);
    if (a.type == SqlType::Date) {
        if (e.args.size() == 1) return out.asText(a);
        return "to_char(" + out.sql(a) + ", ora_support.pg_format(" + txt(out, e, 1) + "))";
    }
    if (a.type == SqlType::Text && e.args.size() == 1) return out.sql(a);
    if (e.args.size() == 1) return "ora_support.num_text(" + out.asNumber(a) + ")";
    return "to_char(" + out.asNumber(a) + ", " + txt(out, e, 1) + ")";
}

std::string toDate(ArgEmitter& out, Expr& e) {
    Expr& a = *e.args[0];
    if (a.type == SqlType::Number) out.as(a, SqlType::Date);  // ORA-00932
    if (e.args.size() > 2)
        throw DbError::oracle(3001, "unimplemented feature: TO_DATE with NLS parameters", e.pos);
    return "ora_support.to_date(" + out.asText(a) +
           (e.args.size() > 1 ? ", " + txt(out, e, 1) : "") + ")";
}

std::string toNumber(ArgEmitter& out, Expr& e) {
    if (e.args.size() > 2)
        throw DbError::oracle(3001, "unimplemented feature: TO_NUMBER with NLS parameters", e.pos);
    if (e.args.size() == 2) return "to_number(" + txt(out, e, 0) + ", " + txt(out, e, 1) + ")";
    if (e.args[0]->type == SqlType::Number) return out.sql(*e.args[0]);
    return "ora_support.to_number(" + txt(out, e, 0) + ")";
}

std::string cut(const char* number, const char* date, ArgEmitter& out, Expr& e) {
    if (e.args[0]->type == SqlType::Date)
        return std::string(date) + "(" + out.sql(*e.args[0]) +
               (e.args.size() > 1 ? ", " + txt(out, e, 1) : "") + ")";
    std::string s = std::string(number) + "(" + num(out, e, 0);
    s += e.args.size() > 1 ? ", " + whole(out, e, 1) : ", 0";
    return s + ")";
}
std::string round(ArgEmitter& out, Expr& e) {
    return cut("round", "ora_support.round_date", out, e);
}
std::string trunc(ArgEmitter& out, Expr& e) {
    return cut("trunc", "ora_support.trunc_date", out, e);
}

// MOD(x, 0) is x.
std::string mod(ArgEmitter& out, Expr& e) {
    std::string a = num(out, e, 0), b = num(out, e, 1);
    return "CASE WHEN " + b + " = 0 THEN " + a + " ELSE mod(" + a + ", " + b + ") END";
}
std::string floorFn(ArgEmitter& out, Expr& e) { return numeric("floor", out, e); }
std::string ceilFn(ArgEmitter& out, Expr& e) { return numeric("ceil", out, e); }
std::string sign(ArgEmitter& out, Expr& e) { return numeric("sign", out, e); }
std::string absFn(ArgEmitter& out, Expr& e) { return numeric("abs", out, e); }
std::string power(ArgEmitter& out, Expr& e) {
    return "power(CAST(" + num(out, e, 0) + " AS NUMERIC), " + num(out, e, 1) + ")";
}
std::string sqrtFn(ArgEmitter& out, Expr& e) {
    return "sqrt(CAST(" + num(out, e, 0) + " AS NUMERIC))";
}
std::string expFn(ArgEmitter& out, Expr& e) {
    return "exp(CAST(" + num(out, e, 0) + " AS NUMERIC))";
}
std::string ln(ArgEmitter& out, Expr& e) { return "ln(CAST(" + num(out, e, 0) + " AS NUMERIC))"; }
std::string logFn(ArgEmitter& out, Expr& e) {
    return "log(CAST(" + num(out, e, 0) + " AS NUMERIC), CAST(" + num(out, e, 1) + " AS NUMERIC))";
}

std::string substr(ArgEmitter& out, Expr& e) {
    std::string s = "oracle.substr(" + txt(out, e, 0) + ", " + whole(out, e, 1);
    if (e.args.size() > 2) s += ", " + whole(out, e, 2);
    return nonEmpty(s + ")");
}
std::string instr(ArgEmitter& out, Expr& e) {
    std::string s = "oracle.instr(" + txt(out, e, 0) + ", " + txt(out, e, 1);
    for (size_t k = 2; k < e.args.size(); ++k) s += ", " + whole(out, e, k);
    return s + ")";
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
    std::string s = std::string(name) + "(" + txt(out, e, 0) + ", " + whole(out, e, 1);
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
std::string ascii(ArgEmitter& out, Expr& e) { return "ascii(" + txt(out, e, 0) + ")"; }
std::string chr(ArgEmitter& out, Expr& e) { return "chr(" + whole(out, e, 0) + ")"; }

std::string addMonths(ArgEmitter& out, Expr& e) {
    return "CAST(oracle.add_months(CAST(" + out.as(*e.args[0], SqlType::Date) +
           " AS TIMESTAMPTZ), " + whole(out, e, 1) + ") AS TIMESTAMP(0))";
}
std::string lastDay(ArgEmitter& out, Expr& e) {
    std::string d = out.as(*e.args[0], SqlType::Date);
    return "CAST(oracle.last_day(CAST(" + d + " AS DATE)) + (" + d + " - date_trunc('day', " + d +
           ")) AS TIMESTAMP(0))";
}
std::string monthsBetween(ArgEmitter& out, Expr& e) {
    return "CAST(oracle.months_between(CAST(" + out.as(*e.args[0], SqlType::Date) +
           " AS TIMESTAMPTZ), CAST(" + out.as(*e.args[1], SqlType::Date) +
           " AS TIMESTAMPTZ)) AS NUMERIC)";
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

std::string count(ArgEmitter& out, Expr& e) {
    Expr& a = *e.args[0];
    return "COUNT(" + distinct(e) + (a.kind == ExprKind::Star ? "*" : out.sql(a)) + ")";
}
std::string sum(ArgEmitter& out, Expr& e) { return "SUM(" + distinct(e) + num(out, e, 0) + ")"; }
std::string avg(ArgEmitter& out, Expr& e) { return "AVG(" + distinct(e) + num(out, e, 0) + ")"; }
std::string minFn(ArgEmitter& out, Expr& e) {
    return "MIN(" + distinct(e) + out.sql(*e.args[0]) + ")";
}
std::string maxFn(ArgEmitter& out, Expr& e) {
    return "MAX(" + distinct(e) + out.sql(*e.args[0]) + ")";
}

const PgFunction kFunctions[] = {
    {"NVL", sqlite::emitCoalesce},
    {"COALESCE", sqlite::emitCoalesce},
    {"NULLIF", sqlite::emitNullif},
    {"NVL2", sqlite::emitNvl2},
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
};

}  // namespace

const PgFunction* findPgFunction(std::string_view oracleName) {
    for (const PgFunction& f : kFunctions)
        if (oracleName == f.name) return &f;
    return nullptr;
}

}  // namespace platform::db::postgresql
