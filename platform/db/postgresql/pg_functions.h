#pragma once
// The server's binding of each built-in function of oracle/functions.h, keyed by the Oracle name:
// how a call is written for PostgreSQL (with orafce and the ora_support schema). Every supported
// function has one, as it has one on the embedded engine (sqlite/function_bindings.h).
//
//   const PgFunction* f = findPgFunction("SUBSTR");
//   std::string sql = f->write(emitter, call);

#include <span>
#include <string>
#include <string_view>

#include "platform/db/oracle/functions.h"

namespace platform::db::postgresql {

struct PgFunction {
    const char* name;
    oracle::FunctionWriter write;
};

// The server's form of a built-in function; nullptr when it has none (the call is refused
// with ORA-03001 naming the function).
const PgFunction* findPgFunction(std::string_view oracleName);
std::span<const PgFunction> pgFunctions();

// A group function with KEEP (DENSE_RANK FIRST|LAST ORDER BY ...): MIN, MAX, SUM, AVG, COUNT.
std::string keepCall(oracle::ArgEmitter& out, oracle::Expr& call);

}  // namespace platform::db::postgresql
