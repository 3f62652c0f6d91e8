#pragma once
// A fresh PostgreSQL database for a test, built with raw libpq so that the dialect under test
// plays no part in building it. The server comes from PALLET_PG_URI (a superuser URI to the
// maintenance database; scripts/test.sh starts a throwaway cluster and sets it). Each fixture
// creates its own database with a unique name and drops it at the end, so suites run in
// parallel.
//
//   fixture::PgDatabase db("CREATE TABLE ...");
//   if (!db.available()) GTEST_SKIP() << fixture::PgDatabase::skipReason();
//   PgConnection conn(db.uri(), "", "");

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/db/postgresql/dialect_support.h"

namespace fixture {

class PgDatabase {
  public:
    explicit PgDatabase(const std::string& schemaSql) {
        const char* admin = std::getenv("PALLET_PG_URI");
        if (!admin || !*admin) return;
        admin_ = admin;
        static std::atomic<int> counter{0};
        name_ =
            "pallet_t" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + "_" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 100000);
        run(admin_,
            "CREATE DATABASE " + name_ +
                " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'");
        PGconn* c = connect(uri());
        exec(c, "CREATE EXTENSION IF NOT EXISTS orafce; CREATE SCHEMA \"DRAXO\"; ALTER DATABASE " +
                    name_ + " SET search_path = \"DRAXO\", public");
        platform::db::postgresql::installDialectSupport(c);
        exec(c, "SET search_path = \"DRAXO\", public; " + schemaSql);
        PQfinish(c);
    }
    ~PgDatabase() {
        if (!name_.empty()) run(admin_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    }
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;

    bool available() const { return !name_.empty(); }
    static const char* skipReason() {
        return "the server suites need PALLET_PG_URI (scripts/test.sh sets it)";
    }

    // The test database as a libpq keyword string: the server of PALLET_PG_URI, this database.
    std::string uri() const {
        std::string out;
        char* err = nullptr;
        PQconninfoOption* opts = PQconninfoParse(admin_.c_str(), &err);
        if (!opts) throw std::runtime_error("PALLET_PG_URI is not a connection string");
        for (PQconninfoOption* o = opts; o->keyword; ++o) {
            if (!o->val || std::string(o->keyword) == "dbname") continue;
            std::string value;
            for (const char* c = o->val; *c; ++c) {
                if (*c == '\'' || *c == '\\') value += '\\';
                value += *c;
            }
            out += std::string(o->keyword) + "='" + value + "' ";
        }
        PQconninfoFree(opts);
        return out + "dbname='" + name_ + "'";
    }
    const std::string& name() const { return name_; }

    // Runs SQL on the test database as the superuser (raw, no dialect).
    void sql(const std::string& text) const {
        PGconn* c = connect(uri());
        exec(c, "SET search_path = \"DRAXO\", public; " + text);
        PQfinish(c);
    }

    static PGconn* connect(const std::string& uri) {
        PGconn* c = PQconnectdb(uri.c_str());
        if (PQstatus(c) != CONNECTION_OK) {
            std::string msg = PQerrorMessage(c);
            PQfinish(c);
            throw std::runtime_error("test server: " + msg);
        }
        return c;
    }
    static void exec(PGconn* c, const std::string& sql) {
        PGresult* r = PQexec(c, sql.c_str());
        const bool ok =
            PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        std::string msg = ok ? "" : PQresultErrorMessage(r);
        PQclear(r);
        if (!ok) throw std::runtime_error("test server: " + msg);
    }

  private:
    static void run(const std::string& uri, const std::string& sql) {
        PGconn* c = connect(uri);
        try {
            exec(c, sql);
        } catch (...) {
            PQfinish(c);
            throw;
        }
        PQfinish(c);
    }

    std::string admin_;
    std::string name_;
};

// The small schema of fixture::SmallDb on the server, with the same rows.
inline std::string smallSchemaSql() {
    return "CREATE TABLE \"T\" (\"ID\" NUMERIC PRIMARY KEY, \"NAME\" VARCHAR(30), \"D\" "
           "TIMESTAMP(0), "
           "\"AMOUNT\" NUMERIC, \"CODE\" VARCHAR(10));"
           "CREATE TABLE \"U\" (\"ID\" NUMERIC PRIMARY KEY, \"T_ID\" NUMERIC, \"LABEL\" "
           "VARCHAR(30));"
           "INSERT INTO \"T\" VALUES (1, 'Ana', '2024-01-05 10:00:00', 1.5, '0012'),"
           " (2, 'josé', '2024-01-06 00:00:00', 672.565, NULL), (3, NULL, NULL, -0.5, '7');"
           "INSERT INTO \"U\" VALUES (10, 1, 'a'), (11, 1, 'b'), (12, 9, 'orphan');"
           "CREATE TABLE \"F\" (\"ID\" NUMERIC PRIMARY KEY, \"IMG\" BYTEA);"
           "INSERT INTO \"F\" VALUES (1, '\\x00ff41');";
}

}  // namespace fixture
