/*
 * Keeps one process-wide table that lets a shared connection be named by a plain number.
 * Publishing stores the shared_ptr under a fresh handle, lookup hands back another shared owner,
 * and withdrawing drops the table's own; each holds the table's mutex while it works.
 */
#include <map>
#include <mutex>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"

namespace platform::db {

namespace {

struct Table {
    std::mutex mutex;
    std::map<Handle, std::shared_ptr<Connection>> entries;
    Handle next = 0x5EC0000;  // handles look nothing like small integers or pointers
};

Table& table() {
    static Table t;
    return t;
}

std::string hex(Handle h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace

Handle publishConnection(std::shared_ptr<Connection> connection) {
    if (!connection) throw DbError(0, "Cannot publish an empty connection");
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // The counter moves before it is used, so the first handle is 0x5EC0011; withdrawing does not
    // give a number back.
    Handle h = t.next += 0x11;
    t.entries[h] = std::move(connection);
    return h;
}

std::shared_ptr<Connection> connectionForHandle(Handle handle) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(handle);
    if (it == t.entries.end())
        throw DbError(0, "Invalid database handle " + hex(handle) +
                             ": it does not belong to an open connection of this process");
    return it->second;
}

void withdrawHandle(Handle handle) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // An unknown handle is ignored. Callers still holding the shared_ptr keep the connection
    // alive.
    t.entries.erase(handle);
}

}  // namespace platform::db
