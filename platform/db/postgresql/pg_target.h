#pragma once
// The PostgreSQL spelling of the Oracle dialect: the shared translator (tokenizer, parser,
// resolver, outer-join planner) writes statements for the server through this target.
// Numbers are the server's NUMERIC, dates its TIMESTAMP(0), parameters $1, $2, ...; what
// neither the server nor orafce does as Oracle does is a function of `ora_support`
// (dialect_support.h).
//
//   PgTarget target;
//   Translation t = sqlite::translate(oracleSql, catalog, paramTypes, target);

#include <string>
#include <string_view>

#include "platform/db/sqlite/function_table.h"
#include "platform/db/sqlite/translator.h"

namespace platform::db::postgresql {

using oracle::Expr;
using oracle::SqlType;
using sqlite::ArgEmitter;
using sqlite::OracleFunction;

// How one built-in function is written on the server, by its Oracle name.
struct PgFunction {
    const char* name;
    std::string (*write)(ArgEmitter& out, Expr& call);
};

// The server's form of a built-in function; nullptr when it has none (the call is refused
// with ORA-03001 naming the function).
const PgFunction* findPgFunction(std::string_view oracleName);

class PgTarget : public sqlite::EmitTarget {
  public:
    std::string placeholder(size_t index) const override;
    std::string convert(const std::string& value, SqlType from, SqlType to) const override;
    bool exactNumbers() const override { return true; }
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
    std::string user() const override;
    std::string sysdate() const override;
    std::string setOperator(const std::string& op) const override;
    std::string fromSeparator() const override { return " CROSS JOIN "; }
    std::string likeWithoutEscape() const override { return " ESCAPE ''"; }
    std::string dictionarySource(const oracle::DictionaryView& view) const override;
    bool reducedGroupBy() const override { return false; }
    bool wholeCharacterNames() const override { return true; }
    std::string call(const OracleFunction& f, ArgEmitter& out, Expr& e) const override;
};

const PgTarget& pgTarget();

}  // namespace platform::db::postgresql
