#pragma once
// Recursive-descent parser for the Oracle subset: queries with set operators and "(+)" joins,
// INSERT / UPDATE / DELETE (with or without FROM), anonymous PL/SQL blocks of procedure calls
// and DML, SET ROLE, COMMIT and ROLLBACK. Anything else is refused with an error naming it.

#include <string>

#include "platform/db/sqlite/ast.h"

namespace platform::db::sqlite {

// Throws DbError with an Oracle error code and the offending position.
StatementPtr parseStatement(const std::string& sql);

}  // namespace platform::db::sqlite
