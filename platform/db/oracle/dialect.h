#pragma once
// How an engine writes what differs between engines. The resolved statement and the shape of
// the output (joins, conditions, names) are the emitter's and shared; a Dialect answers only for
// its own spelling, with its traits declared together in one struct. Operands come already
// written as text. SqliteDialect (sqlite/sqlite_dialect.h) and PgDialect
// (postgresql/pg_dialect.h) implement it; neither is a default.
//
//   const Dialect& dialect = sqliteDialect();
//   Translation t = translate(oracleSql, catalog, paramTypes, dialect);

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/oracle/types.h"

namespace platform::db::oracle {

struct Expr;
struct OracleFunction;
struct DictionaryView;
class ArgEmitter;

struct DialectTraits {
    // Whether GROUP BY may leave out what primary keys and join equalities determine (an engine
    // that checks functional dependency itself may refuse it).
    bool reducedGroupBy = true;
    // Whether a grouped join whose group functions read one table aggregates that table before
    // the join where the answer is the same (eager_aggregate.h).
    bool aggregateBeforeJoins = true;
    // Whether names must be whole UTF-8 (a heading cut to 30 bytes then drops a partial
    // character).
    bool wholeCharacterNames = false;
    // Whether the server's dictionary views (USER_TABLES, ...) are served.
    bool dictionaryViews = true;
    // Whether rows an INSERT ... SELECT writes pass through store() as VALUES do (the engine's
    // own NUMBER(p,s) columns neither round nor refuse what is written to them).
    bool storeSelectedRows = false;
    // Whether HAVING without GROUP BY makes a query block one group by itself (else the block
    // is made one by a group function the select list computes and ignores).
    bool havingMakesOneGroup = true;
    // Whether the engine groups by several grouping sets in one block (GROUPING SETS, with
    // GROUPING(...) over them); else each set is a block of its own, joined by UNION ALL.
    bool groupingSets = false;
    // What separates two inner FROM items that later LEFT JOINs may refer to.
    const char* fromSeparator = ", ";
    // Appended to a LIKE without ESCAPE so that no character escapes by default.
    const char* likeWithoutEscape = "";
};

// A NUMBER operand of a comparison, already written, with what an engine may need to know of it.
struct NumberOperand {
    std::string sql;
    bool mayBeLong = false;    // may carry more than 15 significant digits
    bool tableColumn = false;  // a column of a table, which an index may serve
};

class Dialect {
  public:
    virtual ~Dialect() = default;

    virtual const DialectTraits& traits() const = 0;

    // The placeholder of the index-th (1-based) distinct parameter.
    virtual std::string placeholder(size_t index) const = 0;
    // An implicit conversion between two known, different types (Number/Text/Date).
    virtual std::string convert(const std::string& value, SqlType from, SqlType to) const = 0;
    // A number literal that is not a 64-bit integer, in its decimal text.
    virtual std::string decimalLiteral(const std::string& decimalText) const = 0;
    virtual std::string negate(const std::string& number) const = 0;
    // A left-deep chain of one arithmetic operator (+ - * /) over numbers.
    virtual std::string arithmetic(const std::string& op,
                                   const std::vector<std::string>& operands) const = 0;
    // Concatenation: each part with its static type (NULLs skipped, all NULL gives NULL).
    virtual std::string concat(const std::vector<std::pair<std::string, SqlType>>& parts) const = 0;
    virtual std::string dateAdd(const std::string& date, const std::string& days,
                                bool subtract) const = 0;
    virtual std::string dateDiff(const std::string& a, const std::string& b) const = 0;
    // A value stored in a NUMBER(p,s) column.
    virtual std::string store(const std::string& value, int precision, int scale) const = 0;
    // CAST(value AS NUMBER(p,s)): rounded to s places, ORA-01438 beyond p digits.
    virtual std::string castNumber(const std::string& value, int precision, int scale) const = 0;
    // A scalar sub-query whose query text is `query` and whose only column is `column`.
    virtual std::string scalarSubquery(const std::string& query,
                                       const std::string& column) const = 0;
    virtual std::string rowid(const std::string& alias) const = 0;
    // A value given the column type the engine keeps for `type`, where the engine would not
    // infer it: a recursive WITH sub-query's first branch (typed by that branch alone, it would
    // refuse the wider values of the branches that follow), a bare NULL a typed value is
    // compared with.
    virtual std::string typedValue(const std::string& value, SqlType type) const = 0;
    virtual std::string user() const = 0;
    virtual std::string sysdate() const = 0;
    // A set operator as the engine spells it (UNION, UNION ALL, MINUS, INTERSECT).
    virtual std::string setOperator(const std::string& op) const = 0;
    // The query that gives a dictionary view's rows on this engine.
    virtual std::string dictionarySource(const DictionaryView& view) const = 0;
    // A built-in function call through its row.
    virtual std::string call(const OracleFunction& f, ArgEmitter& out, Expr& e) const = 0;

    // What a hierarchical query is written with: a row's number among its siblings as a text
    // key that sorts in number order; one text key of a row's values (NULLs included) that
    // holds no '/' or '.'; whether `part` occurs in `text` (never for an empty or NULL part);
    // an expression that fails the statement with `message` (an SQL text literal of
    // "ORA-nnnnn: ...") when it is evaluated, and only then.
    virtual std::string siblingKey(const std::string& number) const = 0;
    virtual std::string rowKey(const std::vector<std::string>& values) const = 0;
    virtual std::string contains(const std::string& text, const std::string& part) const = 0;
    virtual std::string fail(const std::string& message) const = 0;

    // An ordering comparison (< > <= >=) of two NUMBERs.
    virtual std::string compareNumbers(const std::string& op, const NumberOperand& a,
                                       const NumberOperand& b) const = 0;
    // x [NOT] BETWEEN lo AND hi over NUMBERs.
    virtual std::string numberBetween(const NumberOperand& x, const NumberOperand& lo,
                                      const NumberOperand& hi, bool negated) const = 0;
    // The ORDER BY key of a NUMBER that may carry more than 15 significant digits; nullopt when
    // the engine orders the value as it is.
    virtual std::optional<std::string> longNumberSortKey(const std::string& number) const = 0;
};

// A name as a quoted SQL identifier ("a""b" for a"b), as both engines write them.
std::string quoteIdent(const std::string& name);

}  // namespace platform::db::oracle
