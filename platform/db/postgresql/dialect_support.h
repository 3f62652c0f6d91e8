#pragma once
// The server side of the Oracle dialect on PostgreSQL: the functions the emitter calls where
// neither the server nor the orafce extension has Oracle's semantics (numbers and dates printed
// as Oracle prints them, quotients to NUMBER's 40 digits, TO_CHAR/TO_DATE/TO_NUMBER with the
// date models, the date languages and NLS arguments, Oracle's errors, date arithmetic in days)
// and the dictionary views USER_TABLES, ALL_TABLES and USER_TAB_COLUMNS. They live in the schema
// `ora_support`, created or replaced by one idempotent script; the month and day names are the
// embedded backend's tables (oracle::ora::languageNames), written into the script.
//
//   PGconn* c = PQconnectdb(uri);
//   PQexec(c, "CREATE EXTENSION IF NOT EXISTS orafce");
//   platform::db::postgresql::installDialectSupport(c);   // throws DbError on failure
//
// Session settings the functions read (set_config, per session), set through
// ora_support.nls_set(name, value), the server side of ALTER SESSION SET name = value:
//   ora.nls_date_format          NLS_DATE_FORMAT (default DD-MON-RR)
//   ora.nls_numeric_characters   NLS_NUMERIC_CHARACTERS (default '.,'): the decimal character
//                                numbers print with and TO_NUMBER reads
//   ora.nls_date_language        NLS_DATE_LANGUAGE or NLS_LANGUAGE as a number (0 AMERICAN, the
//                                default, 1 PORTUGUESE, 2 SPANISH): the names dates print with
//                                and are read in

#include <string>

typedef struct pg_conn PGconn;

namespace platform::db::postgresql {

// Creates or replaces the support functions in the connected database. Needs the right to
// create a schema (the database owner or a superuser). Throws DbError naming the failure.
void installDialectSupport(PGconn* connection);

// The version of the support this build emits statements for: a fingerprint of the script,
// which the installed ora_support.version() returns. A connection refuses a database whose
// support is missing or of another version (`plantdb upgrade` installs this one).
std::string dialectSupportVersion();

}  // namespace platform::db::postgresql
