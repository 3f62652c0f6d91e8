#pragma once
// A session on a database server, as the engine client sees it: statements in the server's
// SQL dialect with named parameters in, rows out. The host opens one and publishes it under a
// handle; a module adopts the handle and then works on that very session and transaction.
//
// Usage:
//   auto conn = platform::db::openConnection({"ORACLE", "/path/plant.db", "OPERADOR", pw});
//   RowCache rows;
//   auto r = conn->execute("select * from dual where :x = 1", {{"X", FieldType::Float, 1.0}},
//   &rows);

#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/row_cache.h"

namespace platform::db {

enum class FieldType { Unknown, String, Float, Integer, DateTime, Blob };

struct ParamValue {
    std::string name;  // upper-case
    FieldType type = FieldType::Unknown;
    QVariant value;  // null QVariant: NULL; DateTime as a day number (double) or QDateTime
};

struct ColumnMeta {
    std::string name;
    FieldType type = FieldType::Unknown;
};

struct ExecResult {
    bool isQuery = false;
    std::vector<ColumnMeta> columns;
    int64_t rowsAffected = 0;
};

class Connection {
  public:
    virtual ~Connection() = default;

    // Runs one statement (a query, DML, a PL/SQL block, SET ROLE, COMMIT, ROLLBACK). A query's
    // rows go to `rows` (reset to the result's columns). Throws DbError.
    virtual ExecResult execute(const std::string& sql, const std::vector<ParamValue>& params,
                               RowCache* rows) = 0;

    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    virtual std::string userName() const = 0;
};

struct ConnectionParams {
    std::string driver = "ORACLE";  // the embedded backend serves the ORACLE driver
    std::string
        server;  // database file of the embedded backend, or a server URI (postgresql://...)
    std::string user;
    std::string password;
};

// Opens a new session (logs on). Throws DbError (ORA-12154 unknown server, ORA-01017 logon).
std::shared_ptr<Connection> openConnection(const ConnectionParams& params);

// ---- handle table, shared by everything in the process ---------------------------------
using Handle = std::uintptr_t;

// Publishes a connection under a new opaque handle (never 0, never reused).
Handle publishConnection(std::shared_ptr<Connection> connection);
// The connection behind a handle. Throws DbError for an unknown or withdrawn handle.
std::shared_ptr<Connection> connectionForHandle(Handle handle);
// Withdraws a handle; the connection lives on while someone still holds it.
void withdrawHandle(Handle handle);

}  // namespace platform::db
