#pragma once
// The host's side of the session hand-over: its own logged-on connection, published under a
// handle, and the hand-over rows the module reads through that connection.

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/db/connection.h"

struct HostOptions {
    QString database;  // plant database file
    QString user;
    QString password;
    int language = 1;  // LANGUAGE handed to the module
    int company = 1;   // DEFAULT COMPANY handed to the module
};

class HostSession {
  public:
    // Logs on and sets up the session (formats, current company); throws DbError.
    explicit HostSession(const HostOptions& options);
    ~HostSession();

    platform::db::Handle handle() const { return handle_; }
    platform::db::Connection& connection() { return *connection_; }

    // Writes the hand-over rows (no password among them) without committing.
    void writeHandOver();
    // Ends the hand-over transaction once the module has read (and deleted) the rows: nothing is
    // committed, and the session no longer holds the plant's write lock, so that other sessions
    // can write beside the host's window. The session stays the module's.
    void endHandOver();
    // The parameter names written by writeHandOver(), in order.
    QStringList handOverNames() const;
    // The same values as "NAME=value" lines, for a module that takes them without the rows.
    QStringList handOverValues() const;

  private:
    HostOptions options_;
    std::shared_ptr<platform::db::Connection> connection_;
    platform::db::Handle handle_ = 0;
};
