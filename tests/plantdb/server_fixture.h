#pragma once
// A plant on the throwaway PostgreSQL server of the test run ($PALLET_PG_URI, a superuser
// address of the maintenance database), built once per suite in a database of its own and
// dropped afterwards, and sessions of the plant's users on it through raw libpq.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "plantdb/generator.h"
#include "plantdb/postgresql/server_connection.h"

namespace plantdb::test {

// The server address for the suites; nullopt when the run has no server.
std::optional<std::string> serverAddress();

// A database name no other suite of any process uses.
std::string uniqueDatabaseName(const std::string& stem);

// `address` (a URI or keyword string) with its database replaced, as a libpq keyword string.
std::string databaseAddress(const std::string& address, const std::string& database);

// Drops `database` (connections are ended).
void dropDatabase(const std::string& address, const std::string& database);

// One logon on a plant database.
class ServerSession {
  public:
    // Logs on with `options` (parsed from an address) on `database`.
    ServerSession(pg::Options options, const std::string& database);
    bool connected() const;
    std::string connectionError() const;
    PGconn* get() const { return conn_.get(); }

    // First column of the first row (nullopt for NULL or no row); fails the test on an error.
    std::optional<std::string> text(const std::string& sql, const char* parameter = nullptr,
                                    bool bindParameter = false);
    // The server's primary message of a statement that should fail; empty when it succeeded.
    std::string error(const std::string& sql);

  private:
    pg::Connection conn_;
    std::string connectError_;
};

// A suite with the smallPlant() plant on the server, or skipped without a server.
class ServerPlantTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // A session of one of smallPlant()'s users (the name is upper-cased, as the backend does),
    // with `password` or else the user's own.
    static ServerSession logOn(const std::string& user, const char* password = nullptr);
    // A session of the server's superuser (the address's own logon) on the plant.
    static ServerSession logOnAsOwner();
    // The plant's database as a libpq keyword string.
    static std::string plantAddress();

    static std::optional<std::string> address_;
    static std::string database_;
    static GenerationSummary summary_;
    static std::string setupError_;
};

}  // namespace plantdb::test
