#pragma once
// The plant's server routines as PL/pgSQL functions in the schema "DRAXO", named as the
// embedded plant names its SQLite functions (plant_server.h), with the same arguments and
// results; failures raise "ORA-nnnnn: text" with SQLSTATE P0001. Session state (the company,
// the pending accounting inconsistencies) belongs to the server session.

#include <libpq-fe.h>

namespace plantdb::pg {

// Creates (or replaces) every routine. The plant's tables must exist; needs the extensions
// orafce (dbms_pipe) and pgcrypto (hmac). Throws std::runtime_error.
void installRoutines(PGconn* conn);

}  // namespace plantdb::pg
