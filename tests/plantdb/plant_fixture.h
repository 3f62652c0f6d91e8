#pragma once
// A fresh small plant per test, built by the generator, and helpers to run SQL on it with the
// raw SQLite API.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>

#include <QTemporaryDir>

#include "plantdb/generator.h"
#include "plantdb/sqlite/plant_server.h"
#include "plantdb/sqlite/schema.h"

namespace plantdb::test {

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

Connection openConnection(const std::string& path);

// Users of the test plant: GERENTE sees every company, OPERADOR all but company 3.
inline constexpr const char* kManagerPassword = "Gerente#2025";
inline constexpr const char* kOperatorPassword = "operador-senha";
inline constexpr const char* kRolePassword = "K7Q2M9X4B8N1R5T3W6Y0Z2C4V7H9D";

// 40 pallets of 30 lots; cheap password hashing.
GeneratorOptions smallPlant();

// First column of the first row: nullopt for NULL or no row. Fails the test on an SQL error.
std::optional<std::string> queryText(sqlite3* db, const std::string& sql);
std::int64_t queryNumber(sqlite3* db, const std::string& sql);
// The error message of a statement that should fail; empty when it succeeded.
std::string queryError(sqlite3* db, const std::string& sql);

// An in-memory plant with a session of GERENTE attached.
class PlantTest : public ::testing::Test {
  protected:
    void SetUp() override;

    PlantServer server;
    Connection db;
    std::unique_ptr<platform::db::sqlite::ServerSession> session;
};

// A plant in a database file, for tests that need several connections.
class PlantFileTest : public ::testing::Test {
  protected:
    void SetUp() override;
    // A new connection to the file with a session of `user`; the session lives as long as the
    // fixture.
    sqlite3* connect(const std::string& user = "GERENTE");

    QTemporaryDir dir;
    std::string path;
    PlantServer server;

  private:
    std::vector<Connection> connections_;
    std::vector<std::unique_ptr<platform::db::sqlite::ServerSession>> sessions_;
};

}  // namespace plantdb::test
