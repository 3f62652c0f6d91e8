#pragma once
// The database side of an embedded SQLite "server": the objects that live in the database
// (stored routines, logon check, roles) as opposed to the Oracle built-ins that the dialect
// layer supplies itself. The plant database (plantdb/) implements this interface; a process
// installs it once with setServerExtension() before opening connections.
//
// Threading: connections are used from one thread at a time; the extension object itself is
// shared by every connection of the process and must not keep per-connection state outside
// the ServerSession it hands out.

#include <memory>
#include <string>
#include <vector>

#include "platform/db/oracle/types.h"

struct sqlite3;

namespace platform::db::sqlite {

// Per-connection server state (current company, enabled roles, ...). Owned by the connection.
class ServerSession {
  public:
    virtual ~ServerSession() = default;
};

class ServerExtension {
  public:
    virtual ~ServerExtension() = default;

    // The routines callable from SQL and PL/SQL blocks; each is an SQLite function that attach()
    // registers on every connection under the routine's sqlName.
    virtual std::vector<oracle::Routine> routines() const = 0;

    // Checks a logon. Throws platform::db::DbError (ORA-01017) when user or password is wrong.
    virtual void authenticate(sqlite3* db, const std::string& user,
                              const std::string& password) = 0;

    // Called once per new connection after the logon: registers the routines' SQLite functions
    // on `db` and returns the session state they work on. `user` is the upper-case user name.
    virtual std::unique_ptr<ServerSession> attach(sqlite3* db, const std::string& user) = 0;

    // SET ROLE <role> IDENTIFIED BY <password>. Throws DbError (ORA-01979 wrong password,
    // ORA-01924 role not granted or unknown). The password must never appear in an error text.
    virtual void setRole(sqlite3* db, ServerSession& session, const std::string& role,
                         const std::string& password) = 0;
};

// Installs the process-wide extension (the caller keeps it alive). nullptr removes it.
void setServerExtension(ServerExtension* extension);
ServerExtension* serverExtension();

}  // namespace platform::db::sqlite
