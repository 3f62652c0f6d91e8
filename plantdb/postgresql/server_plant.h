#pragma once
// The plant on a PostgreSQL server: one database per plant, everything in the schema "DRAXO",
// the same tables, rows (same seed and size), indexes and routines as the embedded plant, the
// role DRAXO_USER and the plant's users as server logins with SCRAM passwords.
//
//   plantdb::GeneratorOptions options;                 // users and role password included
//   plantdb::createServerPlant("postgresql://admin@db1/plant", options,
//                              platform::db::postgresql::installDialectSupport);
//
// The address (a URI or a libpq keyword string) logs on a role that may create databases and
// roles. Secrets are never printed: messages show the address without its password.

#include <functional>
#include <string>

#include <libpq-fe.h>

#include "plantdb/generator.h"

namespace plantdb {

// Creates the database the address names (through the maintenance database "postgres", same
// logon) when it is missing, then builds the plant in it in one transaction: extensions orafce
// and pgcrypto, then `installDialectSupport` (may be empty), schema, rows by COPY, keys and
// indexes, routines, grants, the database's search_path; then VACUUM (ANALYZE). Plant roles are
// created, or get their password reset, before. Throws std::runtime_error: for a database that
// already holds a plant, an address without a database of its own, a user name that is a
// superuser of the server, or the server's refusal. A failure drops the database when this
// call created it and leaves an existing one as it was.
GenerationSummary createServerPlant(const std::string& address, const GeneratorOptions& options,
                                    const std::function<void(PGconn*)>& installDialectSupport);

// Brings the plant at `address` up to this build, in one transaction: `installDialectSupport`
// and the plant's routines, created or replaced; tables and rows are not touched. The address
// logs on the database's owner or a superuser. Throws std::runtime_error for an address without
// a plant or the server's refusal (nothing is changed then).
void upgradeServerPlant(const std::string& address,
                        const std::function<void(PGconn*)>& installDialectSupport);

}  // namespace plantdb
