#pragma once
// Resolves a parsed statement in place, as the server does before it runs anything: every name
// to its FROM item, column, stored routine, built-in function or pseudo-column; every expression
// to its static type; every query block to its output columns and headings. What the server
// refuses while doing so is refused here with its code and position: an unknown table (ORA-00942)
// or name (ORA-00904), an ambiguous one (ORA-00918), a wrong argument count (ORA-00909,
// ORA-00938, PLS-00306), nested group functions (ORA-00978), types that do not meet (ORA-00932),
// compound queries whose blocks disagree (ORA-01789, ORA-01790), an ORDER BY item beyond the
// select list (ORA-01785), DML that does not fit its table (ORA-00913, ORA-00947, ORA-01031).
//
// Fills: Expr::type, source, column, routine, pseudo; Source::tableName, emitAlias, columns,
// isDual, dictionaryView; Select::output; QueryExpr::output; Statement::targetColumns;
// Assignment::target. Writes no SQL: the emitter reads what it filled.
//
//   StatementPtr st = parseStatement(sql);
//   resolveStatement(*st, sql, catalog, paramTypes, dialect.traits());

#include <functional>
#include <string>
#include <vector>

#include "platform/db/oracle/ast.h"
#include "platform/db/oracle/catalog.h"
#include "platform/db/oracle/dialect.h"

namespace platform::db::oracle {

struct OracleFunction;

// Types of bound parameters by upper-case name; Unknown for a NULL without a type.
using ParamTypes = std::function<SqlType(const std::string&)>;

// `sql` is the statement's text (unaliased expressions are named after it).
void resolveStatement(Statement& st, const std::string& sql, Catalog& catalog,
                      const ParamTypes& paramTypes, const DialectTraits& traits);

// What the resolved tree answers, for the emitter and the engines' writers.

// The row of a built-in function called by a single unquoted name.
const OracleFunction* builtin(const Expr& e);
// The output column of `q` called `name`, -1 when none; ORA-00960 when two are.
int outputIndex(const QueryExpr& q, const std::string& name);
// Whether `e` is a call of a group function; whether it calls one outside any sub-query of its
// own.
bool isAggregate(const Expr& e);
bool containsAggregate(const Expr& e);
// Whether `e` holds a sub-query.
bool containsSubquery(const Expr& e);
// Whether a FROM item is the one a star's or a column's qualifier names.
bool sourceMatches(const Source& s, const std::vector<Name>& qualifier);
// Whether a NUMBER expression may carry more than 15 significant digits.
bool mayBeLong(const Expr& e);
// The type both sides of a comparison meet at; ORA-00932 when they do not.
SqlType meet(SqlType a, SqlType b, int pos);
[[noreturn]] void inconsistent(SqlType want, SqlType got, int pos);
// A parameter's name as the server matches it (upper case).
std::string foldParam(const std::string& name);

}  // namespace platform::db::oracle
