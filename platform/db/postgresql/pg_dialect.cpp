#include "platform/db/postgresql/pg_dialect.h"

#include "platform/db/db_error.h"
#include "platform/db/oracle/decimal.h"
#include "platform/db/oracle/dictionary_views.h"
#include "platform/db/postgresql/pg_functions.h"

namespace platform::db::postgresql {

const oracle::DialectTraits& PgDialect::traits() const {
    static const oracle::DialectTraits traits{
        .reducedGroupBy = false,
        .aggregateBeforeJoins = true,
        .wholeCharacterNames = true,
        .dictionaryViews = true,
        .storeSelectedRows = false,
        .havingMakesOneGroup = true,
        .groupingSets = true,
        .fromSeparator = " CROSS JOIN ",
        .likeWithoutEscape = " ESCAPE ''",
    };
    return traits;
}

std::string PgDialect::placeholder(size_t index) const { return "$" + std::to_string(index); }

std::string PgDialect::convert(const std::string& value, SqlType from, SqlType to) const {
    if (to == SqlType::Number) return "ora_support.to_number(" + value + ")";
    if (to == SqlType::Date) return "ora_support.to_date(" + value + ")";
    std::string text =
        (from == SqlType::Number ? "ora_support.num_text(" : "ora_support.date_text(") + value +
        ")";
    // A bound value prints the same on every row: as a scalar subquery the server prints it once
    // a run (printed on every row, the report's company column took a fifth of the server's time).
    const bool bound = value.size() > 1 && value[0] == '$' &&
                       value.find_first_not_of("0123456789", 1) == std::string::npos;
    return bound ? "(SELECT " + text + ")" : text;
}

// A literal beyond NUMBER's range is refused as the embedded backend refuses it (ORA-01426).
std::string PgDialect::decimalLiteral(const std::string& decimalText) const {
    (void)oracle::Decimal::parse(decimalText);
    return "CAST('" + decimalText + "' AS NUMERIC)";
}

std::string PgDialect::negate(const std::string& number) const { return "(- " + number + ")"; }

std::string PgDialect::arithmetic(const std::string& op,
                                  const std::vector<std::string>& operands) const {
    // A quotient is NUMBER's (ora_support.div); sums, differences and products are the
    // server's exact NUMERIC ones.
    if (op == "/") {
        std::string out = "CAST(" + operands[0] + " AS NUMERIC)";
        for (size_t k = 1; k < operands.size(); ++k)
            out = "ora_support.div(" + out + ", CAST(" + operands[k] + " AS NUMERIC))";
        return out;
    }
    // Integer literals are the server's integers, whose sums and products overflow at 64 bits.
    auto wide = [](const std::string& operand) {
        const bool integer =
            !operand.empty() && operand.find_first_not_of("0123456789") == std::string::npos;
        return integer ? "CAST(" + operand + " AS NUMERIC)" : operand;
    };
    std::string out = "(";
    for (size_t k = 0; k < operands.size(); ++k)
        out += (k ? " " + op + " " : "") + wide(operands[k]);
    return out + ")";
}

std::string PgDialect::concat(const std::vector<std::pair<std::string, SqlType>>& parts) const {
    // CONCAT skips NULLs; Oracle's empty result is NULL, a result over 4000 bytes ORA-01489.
    std::string out = "NULLIF(CONCAT(";
    for (size_t k = 0; k < parts.size(); ++k) {
        const auto& [sql, type] = parts[k];
        out += k ? ", " : "";
        out += type == SqlType::Number || type == SqlType::Date ? convert(sql, type, SqlType::Text)
                                                                : sql;
    }
    return "ora_support.short_text(" + out + "), ''))";
}

std::string PgDialect::dateAdd(const std::string& date, const std::string& days,
                               bool subtract) const {
    return "ora_support.date_add(" + date + ", " + (subtract ? "- " : "") + days + ")";
}

std::string PgDialect::dateDiff(const std::string& a, const std::string& b) const {
    return "ora_support.date_diff(" + a + ", " + b + ")";
}

// The column's NUMERIC(p,s) rounds to its scale and refuses what does not fit (ORA-01438). A
// literal that cannot fit is handed over through a function the planner does not evaluate, so
// that it is refused for each row it is written to, as Oracle does, and not when no row is.
std::string PgDialect::store(const std::string& value, int precision, int scale) const {
    if (precision <= 0) return value;
    std::string literal = value;
    if (literal.rfind("(- ", 0) == 0) literal = literal.substr(3, literal.size() - 4);
    if (literal.rfind("CAST('", 0) == 0) literal = literal.substr(6, literal.find('\'', 6) - 6);
    const auto number = oracle::Decimal::parse(literal);
    if (!number || number->isZero()) return value;
    const oracle::Decimal kept = number->round(scale);
    if (kept.isZero() || kept.exponent() + kept.digitCount() <= precision - scale) return value;
    return "ora_support.when_written(" + value + ")";
}

// The views of the support schema (dialect_support.cpp), over the session's schema.
std::string PgDialect::dictionarySource(const oracle::DictionaryView& view) const {
    return "SELECT * FROM ora_support." + oracle::quoteIdent(view.name);
}

// The server itself refuses a second row (mapped to ORA-01427).
std::string PgDialect::scalarSubquery(const std::string& query, const std::string&) const {
    return "(" + query + ")";
}

std::string PgDialect::rowid(const std::string& alias) const {
    return "CAST(" + alias + ".ctid AS TEXT)";
}

// The logon user: upper-case, as the plant's logins are named.
std::string PgDialect::user() const { return "CAST(upper(session_user) AS TEXT)"; }

std::string PgDialect::typedValue(const std::string& value, SqlType type) const {
    switch (type) {
        case SqlType::Number:
            return "CAST(" + value + " AS NUMERIC)";
        case SqlType::Text:
            return "CAST(" + value + " AS TEXT)";
        case SqlType::Date:
            return "CAST(" + value + " AS TIMESTAMP(0))";
        default:
            return value;
    }
}

std::string PgDialect::sysdate() const { return "LOCALTIMESTAMP(0)"; }

std::string PgDialect::setOperator(const std::string& op) const {
    return op == "MINUS" ? "EXCEPT" : op;
}

std::string PgDialect::call(const OracleFunction& f, ArgEmitter& out, Expr& e) const {
    const PgFunction* pg = findPgFunction(f.name);
    if (!pg)
        throw DbError::oracle(3001, "unimplemented feature: function " + std::string(f.name),
                              e.pos);
    if (e.keep != oracle::Keep::None) return keepCall(out, e);
    return pg->write(out, e);
}

// Exact NUMERIC comparisons and ordering: no number needs a key or a detour.
std::string PgDialect::compareNumbers(const std::string& op, const NumberOperand& a,
                                      const NumberOperand& b) const {
    return "(" + a.sql + " " + op + " " + b.sql + ")";
}

std::string PgDialect::numberBetween(const NumberOperand& x, const NumberOperand& lo,
                                     const NumberOperand& hi, bool negated) const {
    return "(" + x.sql + (negated ? " NOT BETWEEN " : " BETWEEN ") + lo.sql + " AND " + hi.sql +
           ")";
}

std::optional<std::string> PgDialect::longNumberSortKey(const std::string&) const {
    return std::nullopt;
}

const PgDialect& pgDialect() {
    static const PgDialect dialect;
    return dialect;
}

std::string PgDialect::siblingKey(const std::string& number) const {
    return "lpad(CAST(" + number + " AS TEXT), 10, '0')";
}

std::string PgDialect::rowKey(const std::vector<std::string>& values) const {
    std::string out;
    for (size_t k = 0; k < values.size(); ++k)
        out += (k ? " || '.' || " : "") + std::string("encode(convert_to(quote_nullable(CAST(") +
               values[k] + " AS TEXT)), 'UTF8'), 'hex')";
    return out;
}

std::string PgDialect::contains(const std::string& text, const std::string& part) const {
    return "(strpos(" + text + ", NULLIF(" + part + ", '')) > 0)";
}

std::string PgDialect::fail(const std::string& message) const {
    return "ora_support.fail(" + message + ")";
}

std::string PgDialect::castNumber(const std::string& value, int precision, int scale) const {
    return "CAST(" + value + " AS NUMERIC(" + std::to_string(precision) + ", " +
           std::to_string(scale) + "))";
}

}  // namespace platform::db::postgresql
