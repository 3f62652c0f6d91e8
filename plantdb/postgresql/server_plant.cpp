/*
 * Builds a plant in a PostgreSQL database, or renews the routines of an existing one.
 * createServerPlant() works over two connections: one to the maintenance database, for creating or
 * dropping the database and for the roles, and one to the plant's database, where buildPlant()
 * does the rest in a single transaction. The roles must exist before buildPlant() grants them
 * rights. If anything fails, the database is dropped only if this call created it; roles belong to
 * the whole cluster and stay.
 */
#include "plantdb/postgresql/server_plant.h"

#include <sqlite3.h>

#include <stdexcept>

#include "plantdb/postgresql/pg_copy.h"
#include "plantdb/postgresql/pg_routines.h"
#include "plantdb/postgresql/pg_schema.h"
#include "plantdb/postgresql/server_connection.h"
#include "plantdb/server_address.h"
#include "plantdb/sqlite/schema.h"
#include "plantdb/sqlite/sqlite_util.h"

namespace plantdb {

namespace {

constexpr const char* kRole = "DRAXO_USER";
constexpr const char* kMaintenanceDatabase = "postgres";
// Serialises role changes of plant builders on one cluster (taken in the maintenance
// database): concurrent ALTER ROLE of one role fails on the server.
constexpr const char* kRoleLock = "SELECT pg_advisory_lock(734201101)";
// The key must equal the one in kRoleLock, and the unlock must run on the session that took the
// lock.
constexpr const char* kRoleUnlock = "SELECT pg_advisory_unlock(734201101)";

// Credential tables: the plant's users never read or write them.
bool isCredentialTable(const std::string& table) {
    return table == "USUARIO_BANCO" || table == "PAPEL_BANCO";
}
// Tables the plant's users read but do not change: who may see which company, who holds a role.
bool isReadOnlyTable(const std::string& table) {
    return table == "USUARIO_EMPRESA" || table == "PAPEL_CONCEDIDO";
}

// Leaves *superuser untouched when the role is missing, so the caller has to initialise it.
bool roleExists(PGconn* conn, const std::string& name, bool* superuser = nullptr) {
    pg::Result found = pg::query(conn, "SELECT rolsuper FROM pg_roles WHERE rolname = $1", {name});
    if (PQntuples(found.get()) == 0) return false;
    if (superuser) *superuser = std::string(PQgetvalue(found.get(), 0, 0)) == "t";
    return true;
}

// DRAXO_USER and the plant users (members of it, logging on with SCRAM). The password goes to
// the server only as a SCRAM verifier computed here.
void createRoles(PGconn* conn, const GeneratorOptions& options) {
    pg::exec(conn, "SET client_min_messages = warning");
    pg::exec(conn, kRoleLock);
    try {
        pg::exec(conn, "SET password_encryption = 'scram-sha-256'");
        const std::string role = pg::identifier(conn, kRole);
        // CREATE ROLE has no IF NOT EXISTS; the lock keeps another builder from creating the role
        // between the test and the statement.
        if (!roleExists(conn, kRole)) pg::exec(conn, "CREATE ROLE " + role + " NOLOGIN");
        for (const UserAccount& account : options.users) {
            // Role names are upper case and quoted, so an account "ana" logs on as "ANA".
            const std::string name = upperAscii(account.name);
            if (name.empty()) throw std::invalid_argument("user name must not be empty");
            bool superuser = false;
            const std::string quoted = pg::identifier(conn, name);
            // A role that already exists is taken over and gets the new password below. A
            // superuser is refused, since that would change an administrator's password, and table
            // grants do not bind a superuser.
            if (!roleExists(conn, name, &superuser))
                pg::exec(conn, "CREATE ROLE " + quoted + " LOGIN");
            else if (superuser)
                throw std::runtime_error("the plant user " + name +
                                         " is a superuser of the server; choose another user");
            char* verifier = PQencryptPasswordConn(conn, account.password.c_str(), name.c_str(),
                                                   "scram-sha-256");
            if (!verifier)
                throw std::runtime_error("cannot hash a password: " + pg::lastError(conn));
            const std::string password = pg::literal(conn, verifier);
            PQfreemem(verifier);
            // LOGIN is repeated for a role that existed before without the right to log on.
            pg::exec(conn, "ALTER ROLE " + quoted + " WITH LOGIN PASSWORD " + password);
            pg::exec(conn, "GRANT " + role + " TO " + quoted);
        }
    } catch (...) {
        // Plain PQexec, because pg::exec would throw after an interrupt without sending the
        // unlock, and would replace the error being passed on. The lock belongs to the session and
        // would otherwise last until the connection closes.
        PQclear(PQexec(conn, kRoleUnlock));
        throw;
    }
    pg::exec(conn, kRoleUnlock);
}

struct CloseSqlite {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// Expects a connection to the plant's database, no "DRAXO" schema in it and the roles already
// made. An error before COMMIT leaves the transaction open, and the server rolls it back when the
// caller closes the connection.
GenerationSummary buildPlant(PGconn* conn, const std::string& database,
                             const GeneratorOptions& options,
                             const std::function<void(PGconn*)>& installDialectSupport) {
    // The embedded schema, in memory, is the model of the server's.
    sqlite3* raw = nullptr;
    if (sqlite3_open(":memory:", &raw) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it has to be closed; closing
        // a null one does nothing.
        sqlite3_close(raw);
        throw std::runtime_error("out of memory");
    }
    std::unique_ptr<sqlite3, CloseSqlite> model(raw);
    createSchema(model.get());
    const pg::SchemaScript script = pg::schemaScript(model.get());

    pg::exec(conn, "BEGIN");
    // SET LOCAL lasts until the end of the transaction, so neither setting reaches the VACUUM
    // below.
    pg::exec(conn, "SET LOCAL client_min_messages = warning");
    // Keys and indexes are built once after the load; memory for their sorts makes that quick.
    pg::exec(conn, "SET LOCAL maintenance_work_mem = '256MB'");
    pg::exec(conn, "CREATE EXTENSION IF NOT EXISTS orafce");
    pg::exec(conn, "CREATE EXTENSION IF NOT EXISTS pgcrypto SCHEMA public");
    if (installDialectSupport) installDialectSupport(conn);
    pg::exec(conn, "CREATE SCHEMA \"DRAXO\"");
    for (const std::string& table : script.tables) pg::exec(conn, table);

    pg::CopyWriter writer(conn);
    pg::copySeedRows(model.get(), writer);
    const GenerationSummary summary = generateRows(writer, options);
    // The rows must all be on the server before the keys and indexes are built over them.
    writer.flush();

    // The script's order matters: a foreign key can be added only once the referenced columns have
    // their primary key or unique index.
    for (const std::string& constraint : script.constraints) pg::exec(conn, constraint);
    pg::installRoutines(conn);

    const std::string role = pg::identifier(conn, kRole);
    pg::exec(conn, "GRANT USAGE ON SCHEMA \"DRAXO\" TO " + role);
    // The list comes from the server, not from script.tables, so it also covers any table that the
    // steps above added to the schema.
    pg::Result tables =
        pg::query(conn, "SELECT tablename FROM pg_tables WHERE schemaname = 'DRAXO'");
    for (int row = 0; row < PQntuples(tables.get()); ++row) {
        const std::string table = PQgetvalue(tables.get(), row, 0);
        const std::string qualified = "\"DRAXO\"." + pg::identifier(conn, table);
        // This comes before the credential test so that PUBLIC loses its rights on those tables
        // too; they then get no grant at all.
        pg::exec(conn, "REVOKE ALL ON " + qualified + " FROM PUBLIC");
        if (isCredentialTable(table)) continue;
        pg::exec(conn, std::string("GRANT ") +
                           (isReadOnlyTable(table) ? "SELECT" : "SELECT, INSERT, UPDATE, DELETE") +
                           " ON " + qualified + " TO " + role);
    }
    // The setting applies to sessions started later, not to this one, which is why the statements
    // here spell out the schema.
    pg::exec(conn, "ALTER DATABASE " + pg::identifier(conn, database) +
                       " SET search_path = \"DRAXO\", public");
    pg::exec(conn, "COMMIT");
    // After the bulk load: statistics for the planner, and every page marked visible to all
    // with its rows' commit status recorded, so that the first reports (and the server's own
    // background vacuum) do not pay for the load.
    pg::exec(conn, "VACUUM (ANALYZE)");
    return summary;
}

}  // namespace

GenerationSummary createServerPlant(const std::string& address, const GeneratorOptions& options,
                                    const std::function<void(PGconn*)>& installDialectSupport) {
    const pg::Options parsed = pg::parseAddress(address);
    const auto named = parsed.find("dbname");
    const std::string database = named == parsed.end() ? "" : named->second;
    // rfind with position 0 is a prefix test: template0, template1 and also a name like
    // template_plant are refused. The check runs before any connection is made.
    if (database.empty() || database == kMaintenanceDatabase || database.rfind("template", 0) == 0)
        throw std::runtime_error("name a database of the plant's own in " +
                                 displayedAddress(address) + " (e.g. postgresql://host/plant)");

    pg::Connection maintenance = pg::connect(parsed, std::string(kMaintenanceDatabase));
    // Remembered for the catch block below: true means the database is this call's own and may be
    // dropped on failure.
    const bool missing =
        PQntuples(
            pg::query(maintenance.get(), "SELECT 1 FROM pg_database WHERE datname = $1", {database})
                .get()) == 0;
    // CREATE DATABASE is not allowed in a transaction block, so it runs on its own. template0
    // accepts an encoding that differs from the cluster's default.
    if (missing)
        pg::exec(maintenance.get(), "CREATE DATABASE " +
                                        pg::identifier(maintenance.get(), database) +
                                        " TEMPLATE template0 ENCODING 'UTF8'");
    try {
        // Declared inside the try, so this connection is already closed when the catch block drops
        // the database.
        pg::Connection conn = pg::connect(parsed);
        if (PQntuples(
                pg::query(conn.get(), "SELECT 1 FROM pg_namespace WHERE nspname = 'DRAXO'").get()))
            throw std::runtime_error("the database " + database + " at " +
                                     displayedAddress(address) +
                                     " already holds a plant; drop the database to build it again");
        // An interrupt now cancels on the maintenance connection; once buildCancel exists, it
        // cancels on the plant's connection instead.
        pg::InterruptScope rolesCancel(maintenance.get());
        createRoles(maintenance.get(), options);
        pg::InterruptScope buildCancel(conn.get());
        return buildPlant(conn.get(), database, options, installDialectSupport);
    } catch (...) {
        // Again plain PQexec: after an interrupt pg::exec would refuse to run and leave a
        // half-built database behind. The outcome is ignored so that the original error reaches
        // the caller.
        if (missing)
            PQclear(PQexec(maintenance.get(),
                           ("DROP DATABASE IF EXISTS " +
                            pg::identifier(maintenance.get(), database) + " WITH (FORCE)")
                               .c_str()));
        throw;
    }
}

// Renews the dialect support and the routines, and issues no statement of its own on tables, rows
// or grants. Both steps share one transaction, so after a failure the previous routines remain in
// place.
void upgradeServerPlant(const std::string& address,
                        const std::function<void(PGconn*)>& installDialectSupport) {
    pg::Connection conn = pg::connect(pg::parseAddress(address));
    if (!PQntuples(
            pg::query(conn.get(), "SELECT 1 FROM pg_namespace WHERE nspname = 'DRAXO'").get()))
        throw std::runtime_error("the database at " + displayedAddress(address) +
                                 " holds no plant");
    pg::exec(conn.get(), "BEGIN");
    pg::exec(conn.get(), "SET LOCAL client_min_messages = warning");
    if (installDialectSupport) installDialectSupport(conn.get());
    pg::installRoutines(conn.get());
    pg::exec(conn.get(), "COMMIT");
}

}  // namespace plantdb
