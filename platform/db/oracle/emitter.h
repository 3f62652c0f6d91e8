#pragma once
// Writes a resolved statement (resolver.h) as one engine's SQL through its Dialect. The shape of
// the output is shared by every engine: the join plan (outer_join.h), the select list named by
// the Oracle headings, implicit conversions where the server makes them, parameters numbered by
// first use. What an engine spells its own way is the Dialect's answer; the emitter asks no
// engine question itself beyond the traits the Dialect declares.
//
//   resolveStatement(*st, sql, catalog, paramTypes, dialect.traits());
//   Emitted e = emitStatement(*st, catalog, dialect);   // e.sql, e.params
//
// A Select, Insert, Update, Delete or routine call; a block is emitted statement by statement.

#include <string>
#include <vector>

#include "platform/db/oracle/ast.h"
#include "platform/db/oracle/catalog.h"
#include "platform/db/oracle/dialect.h"

namespace platform::db::oracle {

struct Emitted {
    std::string sql;                  // the engine's text
    std::vector<std::string> params;  // placeholders 1, 2, ... → upper-case parameter names
};

Emitted emitStatement(Statement& st, Catalog& catalog, const Dialect& dialect);

}  // namespace platform::db::oracle
