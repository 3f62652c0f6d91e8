#pragma once
// The embedded engine's failures in the server's words: a code the server has for the condition
// and a plain cause, never the statement that met it. What carries an Oracle code already
// (a routine's or a built-in function's own error) passes unchanged; ORA-00604 with the
// engine's text is kept for what has no better name.
//
//   if (rc != SQLITE_OK) throw engineError(db, sqlite3_errmsg(db), sqlite3_extended_errcode(db));

#include <sqlite3.h>

#include <string>

#include "platform/db/db_error.h"

namespace platform::db::sqlite {

DbError engineError(sqlite3* db, const std::string& message, int extendedCode);

}  // namespace platform::db::sqlite
