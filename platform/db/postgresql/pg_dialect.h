#pragma once
// The PostgreSQL spelling of the Oracle dialect: the front end (tokenizer, parser, resolver,
// outer-join planner, emitter) writes statements for the server through this dialect.
// Numbers are the server's NUMERIC, dates its TIMESTAMP(0), parameters $1, $2, ...; what
// neither the server nor orafce does as Oracle does is a function of `ora_support`
// (dialect_support.h).
//
//   Translation t = oracle::translate(oracleSql, catalog, paramTypes, pgDialect());

#include <string>
#include <string_view>

#include "platform/db/oracle/dialect.h"
#include "platform/db/oracle/functions.h"

namespace platform::db::postgresql {

using oracle::ArgEmitter;
using oracle::Expr;
using oracle::NumberOperand;
using oracle::OracleFunction;
using oracle::SqlType;

class PgDialect : public oracle::Dialect {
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
    std::string user() const override;
    std::string sysdate() const override;
    std::string setOperator(const std::string& op) const override;
    std::string dictionarySource(const oracle::DictionaryView& view) const override;
    std::string call(const OracleFunction& f, ArgEmitter& out, Expr& e) const override;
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

const PgDialect& pgDialect();

}  // namespace platform::db::postgresql
