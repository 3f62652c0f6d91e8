#include "plant_fixture.h"

#include "plantdb/database.h"
#include "plantdb/sqlite/schema.h"

namespace plantdb::test {

Connection openConnection(const std::string& path) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open(path.c_str(), &db);
    Connection connection(db);
    if (rc != SQLITE_OK) ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db);
    return connection;
}

GeneratorOptions smallPlant() {
    GeneratorOptions options;
    options.seed = 7;
    options.pallets = 40;
    options.lotsPerPallet = 30;
    options.users = {{"gerente", kManagerPassword, {}},
                     {"OPERADOR", kOperatorPassword, {1, 2, 10}}};
    options.rolePassword = kRolePassword;
    options.passwordIterations = 1000;
    return options;
}

std::optional<std::string> queryText(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
        return std::nullopt;
    }
    std::optional<std::string> result;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return result;
}

std::int64_t queryNumber(sqlite3* db, const std::string& sql) {
    const auto text = queryText(db, sql);
    return text ? std::stoll(*text) : -1;
}

std::string queryError(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return error;
}

void PlantTest::SetUp() {
    db = openConnection(":memory:");
    createSchema(db.get());
    generate(db.get(), smallPlant());
    session = server.attach(db.get(), "GERENTE");
}

void PlantFileTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("plant.db").toStdString();
    createDatabase(path, smallPlant());
}

sqlite3* PlantFileTest::connect(const std::string& user) {
    connections_.push_back(openConnection(path));
    sqlite3* db = connections_.back().get();
    sqlite3_busy_timeout(db, 2000);
    sessions_.push_back(server.attach(db, user));
    return db;
}

}  // namespace plantdb::test
