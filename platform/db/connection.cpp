#include "platform/db/connection.h"

#include <QString>

#include "platform/db/db_error.h"
#include "platform/db/postgresql/pg_connection.h"
#include "platform/db/sqlite/sqlite_connection.h"

namespace platform::db {

std::shared_ptr<Connection> openConnection(const ConnectionParams& params) {
    QString driver = QString::fromStdString(params.driver).toUpper();
    if (driver == "ORACLE" || driver == "SQLITE" || driver == "POSTGRESQL") {
        // Tested first, as an empty name would otherwise be taken for a file.
        if (params.server.empty())
            throw DbError::oracle(
                12162, "TNS:net service name is incorrectly specified (SERVER NAME is empty)");
        // A postgresql:// URI or a libpq keyword string names a server; anything else a file.
        if (postgresql::isServerUri(params.server))
            return std::make_shared<postgresql::PgConnection>(params.server, params.user,
                                                              params.password);
        return std::make_shared<sqlite::SqliteConnection>(params.server, params.user,
                                                          params.password);
    }
    throw DbError(0, "Unknown database driver: " + params.driver);
}

}  // namespace platform::db
