#pragma once
// The server side of the Oracle dialect on PostgreSQL: the functions the emitter calls where
// neither the server nor the orafce extension has Oracle's semantics (numbers and dates printed
// as Oracle prints them, TO_NUMBER and TO_DATE with Oracle's errors, date arithmetic in days).
// They live in the schema `ora_support`, created or replaced by one idempotent script.
//
//   PGconn* c = PQconnectdb(uri);
//   PQexec(c, "CREATE EXTENSION IF NOT EXISTS orafce");
//   platform::db::postgresql::installDialectSupport(c);   // throws DbError on failure
//
// Session settings the functions read (set_config, per session):
//   ora.nls_date_format   the session's date format (default DD-MON-RR), set through
//                         ora_support.nls_set('NLS_DATE_FORMAT', value)

typedef struct pg_conn PGconn;

namespace platform::db::postgresql {

// Creates or replaces the support functions in the connected database. Needs the right to
// create a schema (the database owner or a superuser). Throws DbError naming the failure.
void installDialectSupport(PGconn* connection);

}  // namespace platform::db::postgresql
