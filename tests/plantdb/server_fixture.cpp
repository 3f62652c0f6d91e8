#include "server_fixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "plant_fixture.h"
#include "plantdb/postgresql/server_plant.h"
#include "plantdb/sqlite/sqlite_util.h"

namespace plantdb::test {

std::optional<std::string> serverAddress() {
    const char* uri = std::getenv("PALLET_PG_URI");
    if (!uri || !*uri) return std::nullopt;
    return std::string(uri);
}

std::string uniqueDatabaseName(const std::string& stem) {
    static std::atomic<int> counter{0};
    return stem + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

std::string databaseAddress(const std::string& address, const std::string& database) {
    pg::Options options = pg::parseAddress(address);
    options["dbname"] = database;
    std::string keywords;
    for (const auto& [key, value] : options) {
        std::string quoted;
        for (char c : value)
            quoted += (c == '\'' || c == '\\') ? std::string("\\") + c : std::string(1, c);
        keywords += key + "='" + quoted + "' ";
    }
    return keywords;
}

void dropDatabase(const std::string& address, const std::string& database) {
    pg::Connection admin = pg::connect(pg::parseAddress(address));
    pg::exec(admin.get(), "SET client_min_messages = warning");
    pg::exec(admin.get(),
             "DROP DATABASE IF EXISTS " + pg::identifier(admin.get(), database) + " WITH (FORCE)");
}

ServerSession::ServerSession(pg::Options options, const std::string& database) {
    try {
        conn_ = pg::connect(options, database);
    } catch (const std::exception& error) {
        connectError_ = error.what();
    }
}

bool ServerSession::connected() const { return conn_ != nullptr; }
std::string ServerSession::connectionError() const { return connectError_; }

std::optional<std::string> ServerSession::text(const std::string& sql, const char* parameter,
                                               bool bindParameter) {
    if (!conn_) {
        ADD_FAILURE() << "not connected: " << connectError_;
        return std::nullopt;
    }
    const char* values[1] = {parameter};
    pg::Result result(PQexecParams(conn_.get(), sql.c_str(), bindParameter ? 1 : 0, nullptr, values,
                                   nullptr, nullptr, 0));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        ADD_FAILURE() << sql << ": " << PQresultErrorMessage(result.get());
        return std::nullopt;
    }
    if (PQntuples(result.get()) == 0 || PQgetisnull(result.get(), 0, 0)) return std::nullopt;
    return std::string(PQgetvalue(result.get(), 0, 0));
}

std::string ServerSession::error(const std::string& sql) {
    if (!conn_) return "not connected: " + connectError_;
    pg::Result result(PQexec(conn_.get(), sql.c_str()));
    const auto status = PQresultStatus(result.get());
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return "";
    const char* primary = PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY);
    return primary ? primary : PQresultErrorMessage(result.get());
}

std::optional<std::string> ServerPlantTest::address_;
std::string ServerPlantTest::database_;
GenerationSummary ServerPlantTest::summary_;
std::string ServerPlantTest::setupError_;

void ServerPlantTest::SetUpTestSuite() {
    address_ = serverAddress();
    if (!address_) return;
    database_ = uniqueDatabaseName("plant_test");
    try {
        summary_ = createServerPlant(plantAddress(), smallPlant(), {});
    } catch (const std::exception& error) {
        setupError_ = error.what();
    }
}

void ServerPlantTest::TearDownTestSuite() {
    if (address_ && !database_.empty()) dropDatabase(*address_, database_);
    database_.clear();
}

void ServerPlantTest::SetUp() {
    if (!address_)
        GTEST_SKIP() << "the PostgreSQL suites need PALLET_PG_URI (scripts/test.sh sets it)";
    ASSERT_EQ(setupError_, "") << "building the plant on the server failed";
}

ServerSession ServerPlantTest::logOn(const std::string& user, const char* password) {
    pg::Options options = pg::parseAddress(*address_);
    options["user"] = upperAscii(user);
    options["password"] = password                       ? password
                          : options["user"] == "GERENTE" ? kManagerPassword
                                                         : kOperatorPassword;
    return ServerSession(options, database_);
}

ServerSession ServerPlantTest::logOnAsOwner() {
    return ServerSession(pg::parseAddress(*address_), database_);
}

std::string ServerPlantTest::plantAddress() { return databaseAddress(*address_, database_); }

}  // namespace plantdb::test
