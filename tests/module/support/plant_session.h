#pragma once
// A small generated plant in a temporary file, a host-side logged-on connection published under
// a handle, and (optionally) the module's alias "Data_Base" adopting it, as after DBSync.

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "plantdb/database.h"
#include "plantdb/sqlite/plant_server.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/sqlite/server_extension.h"
#include "platform/db/sqlite/sqlite_connection.h"

namespace moduletest {

inline constexpr const char* kUser = "GERENTE";
inline constexpr const char* kPassword = "Gerente#2025";
inline constexpr const char* kOperator = "OPERADOR";  // may not see company 3
inline constexpr const char* kOperatorPassword = "operador-senha";
inline constexpr const char* kRolePassword = "K7Q2M9X4B8N1R5T3W6Y0Z2C4V7H9D";

inline plantdb::GeneratorOptions smallPlant(int pallets = 40) {
    plantdb::GeneratorOptions o;
    o.pallets = pallets;
    o.users = {{kUser, kPassword, {}}, {kOperator, kOperatorPassword, {1, 2, 10}}};
    o.rolePassword = kRolePassword;
    o.passwordIterations = 2;
    return o;
}

class PlantSession {
  public:
    explicit PlantSession(bool adopt = true, int pallets = 40)
        : PlantSession(std::string(), adopt, pallets) {}

    // On the plant at `serverName` (a server address) when it is not empty, else on a new file.
    explicit PlantSession(const std::string& serverName, bool adopt = true, int pallets = 40) {
        platform::db::sqlite::setServerExtension(&server);
        path = serverName;
        if (path.empty()) {
            path = dir.filePath("plant.db").toStdString();
            plantdb::createDatabase(path, smallPlant(pallets));
        }
        connection = platform::db::openConnection({"ORACLE", path, kUser, kPassword});
        handle = platform::db::publishConnection(connection);
        if (adopt) {
            database = std::make_unique<platform::db::Database>("Data_Base");
            database->adoptHandle(handle);
        }
    }
    ~PlantSession() {
        database.reset();
        platform::db::withdrawHandle(handle);
        connection.reset();
        platform::db::sqlite::setServerExtension(nullptr);
    }

    platform::db::sqlite::SqliteConnection& sqlite() {
        return static_cast<platform::db::sqlite::SqliteConnection&>(*connection);
    }

    QTemporaryDir dir;
    std::string path;  // the plant file, or the server address
    plantdb::PlantServer server;
    std::shared_ptr<platform::db::Connection> connection;
    platform::db::Handle handle = 0;
    std::unique_ptr<platform::db::Database> database;
};

}  // namespace moduletest
