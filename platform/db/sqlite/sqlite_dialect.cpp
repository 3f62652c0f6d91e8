/*
 * Builds the SQLite text for the parts of a statement that Oracle and SQLite write or compute
 * differently. Operands arrive as SQL text and are set into larger expressions; nothing runs here,
 * and the ora_* functions named in the result must be registered on the connection that runs it.
 * Operands are pasted in unchecked, so they have to be complete expressions. For ordering
 * comparisons the operands' flags choose between a plain operator, a form split into short and
 * long values, and a decimal comparison. Dictionary views become queries over SQLite's own schema.
 */
#include "platform/db/sqlite/sqlite_dialect.h"

#include <string_view>

#include "platform/db/db_error.h"
#include "platform/db/oracle/dictionary_views.h"
#include "platform/db/sqlite/function_bindings.h"

namespace platform::db::sqlite {

namespace {

// SQLite compares short NUMBERs (INTEGER, REAL) exactly but orders every long one (a
// BLOB) after them. A column's short rows keep the native comparison, so that an index on
// the column still serves the range; its long rows are compared as decimals.
std::string shortOrLong(const std::string& column, const std::string& native,
                        const std::string& decimal) {
    // The empty blob x'' marks the border: SQLite sorts numbers before it and no blob below it, so
    // only one half can apply to a value. A NULL column makes both halves NULL, and the row is not
    // selected.
    return "((" + native + " AND " + column + " < x'') OR (" + column + " >= x'' AND " + decimal +
           "))";
}

// An underscore is a wildcard in LIKE, so it is escaped with '!' and only names that really begin
// with sqlite_ drop out. The text brings its own WHERE and the alias m, so further conditions must
// be joined with AND.
#define PLANT_TABLES \
    "sqlite_master m WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite!_%' ESCAPE '!'"

// The declared type up to its parenthesis, and the numbers inside it ("NUMBER(12,3)").
#define DECLARED_NAME                                                                             \
    "upper(trim(CASE WHEN instr(p.type, '(') > 0 THEN substr(p.type, 1, instr(p.type, '(') - 1) " \
    "ELSE p.type END))"
// For NUMBER(12,3) the substring is "12,3)", and the CAST reads the leading digits only, giving
// 12. A type without a parenthesis has no such number, so the queries test for the parenthesis
// first.
#define FIRST_NUMBER "CAST(substr(p.type, instr(p.type, '(') + 1) AS INTEGER)"

// The dictionary views as queries over sqlite_master, giving exactly the views' columns.
struct ViewQuery {
    std::string_view name;
    const char* sql;
};
const ViewQuery kViewQueries[] = {
    {"USER_TABLES", "SELECT m.name AS \"TABLE_NAME\" FROM " PLANT_TABLES},
    {"ALL_TABLES", "SELECT 'DRAXO' AS \"OWNER\", m.name AS \"TABLE_NAME\" FROM " PLANT_TABLES},
    {"USER_TAB_COLUMNS",
     "SELECT m.name AS \"TABLE_NAME\", p.name AS \"COLUMN_NAME\", " DECLARED_NAME
     " AS \"DATA_TYPE\", "
     "CASE WHEN " DECLARED_NAME " = 'NUMBER' THEN 22 WHEN " DECLARED_NAME " = 'DATE' THEN 7 "
     "WHEN instr(p.type, '(') > 0 THEN " FIRST_NUMBER " END AS \"DATA_LENGTH\", "
     "CASE WHEN " DECLARED_NAME " = 'NUMBER' AND instr(p.type, '(') > 0 THEN " FIRST_NUMBER
     " END AS \"DATA_PRECISION\", "
     "CASE WHEN " DECLARED_NAME " = 'NUMBER' AND instr(p.type, '(') > 0 THEN "
     "CASE WHEN instr(p.type, ',') > 0 THEN CAST(substr(p.type, instr(p.type, ',') + 1) AS "
     "INTEGER) ELSE 0 END "
     "END AS \"DATA_SCALE\", "
     "CASE WHEN p.\"notnull\" OR p.pk > 0 THEN 'N' ELSE 'Y' END AS \"NULLABLE\", p.cid + 1 AS "
     "\"COLUMN_ID\" "
     "FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table' AND m.name NOT "
     "LIKE 'sqlite!_%' ESCAPE '!'"},
};

}  // namespace

const oracle::DialectTraits& SqliteDialect::traits() const {
    static const oracle::DialectTraits traits{
        .reducedGroupBy = true,
        // Measured on the report: the engine's own plan (pallets in key order, each pallet's
        // lots through their index, grouped as they come) beats an aggregate it must build first.
        .aggregateBeforeJoins = false,
        .wholeCharacterNames = false,
        .dictionaryViews = true,
        .storeSelectedRows = true,
        .havingMakesOneGroup = false,
        .fromSeparator = ", ",
        .likeWithoutEscape = "",
    };
    return traits;
}

// A numbered placeholder may appear several times in the text and is still bound once; SQLite
// counts them from 1.
std::string SqliteDialect::placeholder(size_t index) const { return "?" + std::to_string(index); }

// The target type decides first. What remains is a conversion to text, where a source other than
// Number is taken for a Date.
std::string SqliteDialect::convert(const std::string& value, SqlType from, SqlType to) const {
    if (to == SqlType::Number) return "ora_to_number(" + value + ")";
    if (to == SqlType::Date) return "ora_to_date(" + value + ")";
    return (from == SqlType::Number ? "ora_num_text(" : "ora_date_text(") + value + ")";
}

// The digits travel as a quoted string because SQLite would read a bare 0.1 or a very long number
// as a binary REAL and lose exactness. The text goes in unescaped, so it must be a plain decimal.
std::string SqliteDialect::decimalLiteral(const std::string& decimalText) const {
    return "ora_num('" + decimalText + "')";
}

std::string SqliteDialect::negate(const std::string& number) const {
    return "ora_neg(" + number + ")";
}

// A whole chain becomes one call: a - b - c gives ora_sub(a, b, c). An operator other than +, - or
// * is taken as division.
std::string SqliteDialect::arithmetic(const std::string& op,
                                      const std::vector<std::string>& operands) const {
    std::string out = op == "+"   ? "ora_add("
                      : op == "-" ? "ora_sub("
                      : op == "*" ? "ora_mul("
                                  : "ora_div(";
    for (size_t k = 0; k < operands.size(); ++k) out += (k ? ", " : "") + operands[k];
    return out + ")";
}

// SQLite's || gives NULL as soon as one side is NULL, while Oracle skips NULLs, so a function does
// the joining. Only dates are turned into text first, since the function cannot see a part's
// static type.
std::string SqliteDialect::concat(const std::vector<std::pair<std::string, SqlType>>& parts) const {
    std::string out = "ora_concat(";
    for (size_t k = 0; k < parts.size(); ++k)
        out += (k ? ", " : "") + (parts[k].second == SqlType::Date
                                      ? "ora_date_text(" + parts[k].first + ")"
                                      : parts[k].first);
    return out + ")";
}

std::string SqliteDialect::dateAdd(const std::string& date, const std::string& days,
                                   bool subtract) const {
    return std::string(subtract ? "ora_date_sub(" : "ora_date_add(") + date + ", " + days + ")";
}

std::string SqliteDialect::dateDiff(const std::string& a, const std::string& b) const {
    return "ora_date_diff(" + a + ", " + b + ")";
}

std::string SqliteDialect::store(const std::string& value, int precision, int scale) const {
    return "ora_store(" + value + ", " + std::to_string(precision) + ", " + std::to_string(scale) +
           ")";
}

// Two rows are enough to prove that there is more than one, so LIMIT 2 ends the query early. The
// window count hands ora_scalar 1 or 2 along with the value; with no row the function is not
// called and the sub-query is NULL.
std::string SqliteDialect::scalarSubquery(const std::string& query,
                                          const std::string& column) const {
    // The server refuses a second row (ORA-01427); SQLite would take the first.
    return "(SELECT ora_scalar(" + column + ", COUNT(*) OVER ()) FROM (" + query + " LIMIT 2))";
}

std::string SqliteDialect::rowid(const std::string& alias) const {
    return "CAST(" + alias + ".rowid AS TEXT)";
}

// Any column takes any value here.
std::string SqliteDialect::typedValue(const std::string& value, SqlType) const { return value; }

// The name must match exactly, including case. A view without an entry in the table fails like a
// missing table.
std::string SqliteDialect::dictionarySource(const oracle::DictionaryView& view) const {
    for (const ViewQuery& q : kViewQueries)
        if (q.name == view.name) return q.sql;
    throw DbError::oracle(942, "table or view does not exist");
}

std::string SqliteDialect::call(const oracle::OracleFunction& f, oracle::ArgEmitter& out,
                                oracle::Expr& e) const {
    return emitSqliteCall(f, out, e);
}

// Expects one of <, >, <= and >=, as the last branch of the flip takes whatever is left for >=.
// Example: ?1 < t.QTY with a short ?1 and a possibly long column is turned round to t.QTY > ?1,
// giving ((t.QTY > ?1 AND t.QTY < x'') OR (t.QTY >= x'' AND ora_cmp(t.QTY, ?1) > 0)).
std::string SqliteDialect::compareNumbers(const std::string& op, const NumberOperand& a,
                                          const NumberOperand& b) const {
    if (!a.mayBeLong && !b.mayBeLong) return "(" + a.sql + " " + op + " " + b.sql + ")";
    // A table column against a short value: written with the column first.
    const bool flip = !a.tableColumn && b.tableColumn && !a.mayBeLong;
    if ((a.tableColumn && !b.mayBeLong) || flip) {
        const std::string& c = flip ? b.sql : a.sql;
        const std::string& v = flip ? a.sql : b.sql;
        std::string o = op;
        if (flip) o = op == "<" ? ">" : op == ">" ? "<" : op == "<=" ? ">=" : "<=";
        return shortOrLong(c, c + " " + o + " " + v, "ora_cmp(" + c + ", " + v + ") " + o + " 0");
    }
    return "(ora_cmp(" + a.sql + ", " + b.sql + ") " + op + " 0)";
}

// The split form needs both bounds short, because its native half compares them directly with the
// column. One bound that may be long sends the whole test through ora_cmp.
std::string SqliteDialect::numberBetween(const NumberOperand& x, const NumberOperand& lo,
                                         const NumberOperand& hi, bool negated) const {
    if (!x.mayBeLong && !lo.mayBeLong && !hi.mayBeLong)
        return "(" + x.sql + (negated ? " NOT BETWEEN " : " BETWEEN ") + lo.sql + " AND " + hi.sql +
               ")";
    std::string exact;
    if (x.tableColumn && !lo.mayBeLong && !hi.mayBeLong) {
        const std::string& c = x.sql;
        exact = shortOrLong(
            c, c + " BETWEEN " + lo.sql + " AND " + hi.sql,
            "ora_cmp(" + c + ", " + lo.sql + ") >= 0 AND ora_cmp(" + c + ", " + hi.sql + ") <= 0");
    } else {
        exact = "(ora_cmp(" + x.sql + ", " + lo.sql + ") >= 0 AND ora_cmp(" + x.sql + ", " +
                hi.sql + ") <= 0)";
    }
    // NOT goes round the finished test, so a NULL operand that leaves it undecided stays NULL and
    // selects no row.
    return negated ? "(NOT " + exact + ")" : exact;
}

std::optional<std::string> SqliteDialect::longNumberSortKey(const std::string& number) const {
    return "ora_sort_key(" + number + ")";
}

const SqliteDialect& sqliteDialect() {
    static const SqliteDialect dialect;
    return dialect;
}

// Zero padding makes text order agree with number order for non-negative integers of up to ten
// digits: 7 and 12 become 0000000007 and 0000000012, whereas plain '12' would sort before '7'.
std::string SqliteDialect::siblingKey(const std::string& number) const {
    return "printf('%010d', " + number + ")";
}

// quote() keeps values of different types apart and turns NULL into a word, so the key is not
// NULL: the number 1 gives 31 and the text '1' gives 273127. Hex digits contain no dot, so the
// separator cannot be mistaken for data. An empty list would give an empty expression.
std::string SqliteDialect::rowKey(const std::vector<std::string>& values) const {
    std::string out;
    for (size_t k = 0; k < values.size(); ++k)
        out += (k ? " || '.' || " : "") + std::string("hex(quote(") + values[k] + "))";
    return out;
}

// SQLite's instr finds an empty part at position 1, which would match any text; NULLIF makes the
// result NULL instead, as Oracle treats an empty string as NULL.
std::string SqliteDialect::contains(const std::string& text, const std::string& part) const {
    return "(instr(" + text + ", NULLIF(" + part + ", '')) > 0)";
}

// The message is an SQL expression, so a fixed text must arrive already quoted.
std::string SqliteDialect::fail(const std::string& message) const {
    return "ora_fail(" + message + ")";
}

std::string SqliteDialect::castNumber(const std::string& value, int precision, int scale) const {
    return store(value, precision, scale);
}

}  // namespace platform::db::sqlite
