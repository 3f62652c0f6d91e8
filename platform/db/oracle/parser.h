#pragma once
// Recursive-descent parser for the Oracle subset: queries with set operators and "(+)" joins,
// INSERT / UPDATE / DELETE (with or without FROM), anonymous PL/SQL blocks of procedure calls
// and DML, SET ROLE, COMMIT and ROLLBACK. Anything else is refused with an error naming it.

#include <string>

#include "platform/db/oracle/ast.h"

namespace platform::db::oracle {

// How deep a statement may nest (parentheses, sub-queries, NOT and signs, blocks) and how tall
// its expression trees may grow (a chain of 600 ANDs is 600 levels). The parser refuses a
// deeper statement (ORA-03001 naming the limit) before anything recurses over its tree, so
// neither parsing, translation nor destruction can run out of stack.
constexpr int kMaxNesting = 200;
constexpr int kMaxExpressionHeight = 600;

// Throws DbError with an Oracle error code and the offending position.
StatementPtr parseStatement(const std::string& sql);

}  // namespace platform::db::oracle
