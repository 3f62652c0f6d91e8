#pragma once
// The SQLite spelling of the Oracle dialect. NUMBERs travel in one form each (number_value.h):
// INTEGER, REAL, or a tagged BLOB of more than 15 digits that SQLite orders after every short
// value, so ordering comparisons and sort keys of a value that may be long go through the
// decimal functions (ora_cmp, ora_sort_key); arithmetic, conversions, dates and the built-in
// functions are the ora_* functions that the connection registers (function_bindings.h).
//
//   Translation t = translate(oracleSql, catalog, paramTypes, sqliteDialect());

#include "platform/db/oracle/dialect.h"

namespace platform::db::sqlite {

using oracle::NumberOperand;
using oracle::SqlType;

class SqliteDialect : public oracle::Dialect {
  public:
    const oracle::DialectTraits& traits() const override;
    std::string placeholder(size_t index) const override;
    std::string convert(const std::string& value, SqlType from, SqlType to) const override;
    std::string decimalLiteral(const std::string& decimalText) const override;
    std::string negate(const std::string& number) const override;
    std::string arithmetic(const std::string& op,
                           const std::vector<std::string>& operands) const override;
    std::string concat(const std::vector<std::pair<std::string, SqlType>>& parts) const override;
    std::string dateAdd(const std::string& date, const std::string& days,
                        bool subtract) const override;
    std::string dateDiff(const std::string& a, const std::string& b) const override;
    std::string store(const std::string& value, int precision, int scale) const override;
    std::string scalarSubquery(const std::string& query, const std::string& column) const override;
    std::string rowid(const std::string& alias) const override;
    std::string typedValue(const std::string& value, SqlType type) const override;
    std::string user() const override { return "ora_user()"; }
    std::string sysdate() const override { return "ora_sysdate()"; }
    std::string setOperator(const std::string& op) const override { return op; }
    std::string dictionarySource(const oracle::DictionaryView& view) const override;
    std::string call(const oracle::OracleFunction& f, oracle::ArgEmitter& out,
                     oracle::Expr& e) const override;
    std::string siblingKey(const std::string& number) const override;
    std::string rowKey(const std::vector<std::string>& values) const override;
    std::string contains(const std::string& text, const std::string& part) const override;
    std::string fail(const std::string& message) const override;
    std::string castNumber(const std::string& value, int precision, int scale) const override;
    std::string compareNumbers(const std::string& op, const NumberOperand& a,
                               const NumberOperand& b) const override;
    std::string numberBetween(const NumberOperand& x, const NumberOperand& lo,
                              const NumberOperand& hi, bool negated) const override;
    std::optional<std::string> longNumberSortKey(const std::string& number) const override;
};

const SqliteDialect& sqliteDialect();

}  // namespace platform::db::sqlite
