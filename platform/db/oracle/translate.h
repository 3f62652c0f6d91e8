#pragma once
// Translates one Oracle statement into the statements of an engine that carry it out, with the
// static types of its result columns: parse (parser.h), resolve names and types (resolver.h),
// check as the server checks (statement_checks.h), then write through the engine's Dialect
// (emitter.h). Usage:
//
//   SqliteCatalog catalog(db, extension->routines());
//   Translation t = translate(oracleSql, catalog, paramTypes, sqliteDialect());
//   // run t.steps in order; bind each step's N-th placeholder to parameter t.steps[i].params[N-1]
//
// Name resolution follows the server: unquoted names are folded to upper case, quoted names
// match exactly, an unknown name is ORA-00904 (never a string literal); a server function or
// pseudo-column this layer does not carry out is ORA-03001 naming it. Built-in functions come
// from one table (functions.h); NUMBER arithmetic is decimal (decimal.h).

#include <string>
#include <vector>

#include "platform/db/oracle/ast.h"
#include "platform/db/oracle/catalog.h"
#include "platform/db/oracle/dialect.h"
#include "platform/db/oracle/resolver.h"

namespace platform::db::oracle {

struct Step {
    enum class Kind { Sql, Commit, Rollback, SetRole };
    Kind kind = Kind::Sql;
    std::string sql;                  // the engine's text
    std::vector<std::string> params;  // placeholders 1, 2, ... → upper-case parameter names
    bool writes = false;              // changes data (needs a transaction)
    std::string role, password;       // SetRole
};

struct Translation {
    StmtKind kind = StmtKind::Select;
    std::vector<Step> steps;
    std::vector<ColumnInfo> columns;  // result columns of a query, with Oracle's names
    bool atomic = false;              // a PL/SQL block: all steps or none
};

Translation translate(const std::string& oracleSql, Catalog& catalog, const ParamTypes& paramTypes,
                      const Dialect& dialect);

}  // namespace platform::db::oracle
