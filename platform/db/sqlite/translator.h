#pragma once
// Translates one Oracle statement into the SQLite statements that carry it out, with the static
// types of its result columns. Usage:
//
//   Catalog catalog(db, extension->routines());
//   Translation t = translate(oracleSql, catalog, [&](const std::string& p) { return typeOf(p); });
//   // run t.steps in order; bind each step's ?N to the parameter named t.steps[i].params[N-1]
//
// Name resolution follows the server: unquoted names are folded to upper case, quoted names
// match exactly, an unknown name is ORA-00904 (never a string literal); a server function or
// pseudo-column this layer does not carry out is ORA-03001 naming it. Built-in functions come
// from one table (function_table.h); NUMBER arithmetic is decimal (decimal.h, number_value.h).

#include <functional>
#include <string>
#include <vector>

#include "platform/db/oracle/ast.h"
#include "platform/db/oracle/catalog.h"
#include "platform/db/oracle/dictionary_views.h"

namespace platform::db::sqlite {

using namespace oracle;

struct OracleFunction;
class ArgEmitter;

struct Step {
    enum class Kind { Sql, Commit, Rollback, SetRole };
    Kind kind = Kind::Sql;
    std::string sql;                  // SQLite text
    std::vector<std::string> params;  // ?1, ?2, ... → upper-case parameter names
    bool writes = false;              // changes data (needs a transaction)
    std::string role, password;       // SetRole
};

struct Translation {
    StmtKind kind = StmtKind::Select;
    std::vector<Step> steps;
    std::vector<ColumnInfo> columns;  // result columns of a query, with Oracle's names
    bool atomic = false;              // a PL/SQL block: all steps or none
};

// Types of bound parameters by upper-case name; Unknown for a NULL without a type.
using ParamTypes = std::function<SqlType(const std::string&)>;

// How the target engine writes what differs between engines; the resolved statement and the
// shape of the output (joins, conditions, names) are shared. The base class writes for the
// embedded engine (SQLite with the ora_* functions); another server derives from it.
// Operands come already emitted as text.
class EmitTarget {
  public:
    virtual ~EmitTarget() = default;

    // The placeholder of the index-th (1-based) distinct parameter.
    virtual std::string placeholder(size_t index) const;
    // An implicit conversion between two known, different types (Number/Text/Date).
    virtual std::string convert(const std::string& value, SqlType from, SqlType to) const;
    // True when the engine's numbers are exact decimals: no carriers, no decimal comparisons.
    virtual bool exactNumbers() const { return false; }
    // A number literal that is not a 64-bit integer, in its decimal text.
    virtual std::string decimalLiteral(const std::string& decimalText) const;
    virtual std::string negate(const std::string& number) const;
    // A left-deep chain of one arithmetic operator (+ - * /) over numbers.
    virtual std::string arithmetic(const std::string& op,
                                   const std::vector<std::string>& operands) const;
    // Concatenation: each part with its static type (NULLs skipped, all NULL gives NULL).
    virtual std::string concat(const std::vector<std::pair<std::string, SqlType>>& parts) const;
    virtual std::string dateAdd(const std::string& date, const std::string& days,
                                bool subtract) const;
    virtual std::string dateDiff(const std::string& a, const std::string& b) const;
    // A value stored in a NUMBER(p,s) column.
    virtual std::string store(const std::string& value, int precision, int scale) const;
    // A scalar sub-query whose query text is `query` and whose only column is `column`.
    virtual std::string scalarSubquery(const std::string& query, const std::string& column) const;
    virtual std::string rowid(const std::string& alias) const;
    virtual std::string user() const { return "ora_user()"; }
    virtual std::string sysdate() const { return "ora_sysdate()"; }
    // A set operator as the engine spells it (UNION, UNION ALL, MINUS, INTERSECT).
    virtual std::string setOperator(const std::string& op) const { return op; }
    // What separates two inner FROM items that later LEFT JOINs may refer to.
    virtual std::string fromSeparator() const { return ", "; }
    // A LIKE without ESCAPE: appended so that no character escapes by default.
    virtual std::string likeWithoutEscape() const { return ""; }
    // Whether GROUP BY may leave out what primary keys and join equalities determine (the
    // embedded engine accepts it; a server that checks functional dependency itself may not).
    virtual bool reducedGroupBy() const { return true; }
    // Whether names must be whole UTF-8 (a heading cut to 30 bytes then drops a partial character).
    virtual bool wholeCharacterNames() const { return false; }
    // Whether the server's dictionary views (USER_TABLES, ...) are served, and the query that
    // gives a view's rows on this engine.
    virtual bool dictionaryViews() const { return true; }
    virtual std::string dictionarySource(const DictionaryView& view) const { return view.sql; }
    // A built-in function call through its row.
    virtual std::string call(const OracleFunction& f, ArgEmitter& out, Expr& e) const;
};

// The embedded engine's target.
const EmitTarget& sqliteTarget();

// A name as a quoted SQL identifier ("a""b" for a"b), as both engines write them.
std::string quoteIdent(const std::string& name);

Translation translate(const std::string& oracleSql, Catalog& catalog, const ParamTypes& paramTypes,
                      const EmitTarget& target = sqliteTarget());

}  // namespace platform::db::sqlite
