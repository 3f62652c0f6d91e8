#pragma once
// The SQLite binding of each built-in function of oracle/functions.h: the SQLite function a call
// is written as (registered on every connection with its implementation from function_impls.h),
// or a writer of its own for a call that is not `sqlName(args)`. Adding a function is one neutral
// row, one binding here and one on the server (postgresql/pg_functions.h).
//
//   const SqliteBinding* b = findSqliteBinding("SUBSTR");   // {"SUBSTR", "ora_substr", fn::substr}
//   registerFunctionTable(db, &session);                     // every binding and operator

#include <sqlite3.h>

#include <span>
#include <string>
#include <string_view>

#include "platform/db/oracle/functions.h"

namespace platform::db::sqlite {

struct OracleSession;

using SqliteFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

struct SqliteBinding {
    const char* name;                        // the Oracle name
    const char* sqlName;                     // the SQLite function emitted
    SqliteFunction impl;                     // registered as sqlName; nullptr: registered elsewhere
    oracle::FunctionWriter write = nullptr;  // a call that is not sqlName(args)
};

// The binding of a built-in function by its Oracle name; nullptr when there is none.
const SqliteBinding* findSqliteBinding(std::string_view oracleName);
std::span<const SqliteBinding> sqliteBindings();

// The SQLite text of a call through its row and binding.
std::string emitSqliteCall(const oracle::OracleFunction& f, oracle::ArgEmitter& out,
                           oracle::Expr& call);

// Registers every implemented binding, the operators and the aggregates on a connection.
void registerFunctionTable(sqlite3* db, OracleSession* session);

}  // namespace platform::db::sqlite
