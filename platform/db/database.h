#pragma once
// The database component: a named database (alias) through which queries run. It either adopts
// a connection that someone else opened (by handle) or opens one of its own from its parameter
// list, running its after-connect step. Aliases are process-wide and matched without regard
// to letter case, so a query naming "plant" reaches the component named "Plant".
//
// UI thread only. The component does not own the queries attached to it; it closes them.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/connection.h"

namespace platform::db {

class Query;

class Database {
  public:
    enum class State { NotConnected, Adopted, OwnConnection };

    explicit Database(const QString& databaseName = QString());
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString databaseName() const { return name_; }
    void setDatabaseName(const QString& name);  // refused while connected
    QString driverName() const { return driver_; }
    void setDriverName(const QString& driver) { driver_ = driver; }
    bool loginPrompt() const { return loginPrompt_; }
    void setLoginPrompt(bool on) { loginPrompt_ = on; }

    // Parameter lines NAME=value. Changing them while connected throws DbError.
    QStringList params() const { return params_; }
    void setParams(const QStringList& lines);
    // The value of the first line whose name matches (without regard to case); null if none.
    QString paramValue(const QString& name) const;

    // Runs after the component opened a connection of its own (never after adopting).
    std::function<void(Database&)> afterConnect;

    State state() const { return state_; }
    bool connected() const { return state_ != State::NotConnected; }

    // Works on the connection behind `handle` from now on: no logon, no after-connect step.
    // Throws DbError for an unknown handle or when already connected.
    void adoptHandle(Handle handle);
    // Ends an adoption; the adopted connection stays open for its owner.
    void releaseHandle();
    // Opens a connection of its own from the parameters (SERVER NAME, USER NAME, PASSWORD).
    void open();
    // Closes every attached query, then ends the adoption or closes the own connection.
    void close();
    void closeDatasets();

    // The connection to run statements on; opens one of its own when not connected.
    Connection& connection();

    // Attached queries (the query component registers itself while it is open).
    void attach(Query* query);
    void detach(Query* query);
    const std::vector<Query*>& datasets() const { return datasets_; }

  private:
    QString name_;
    QString driver_ = QStringLiteral("ORACLE");
    bool loginPrompt_ = false;
    QStringList params_;
    State state_ = State::NotConnected;
    std::shared_ptr<Connection> connection_;
    std::vector<Query*> datasets_;
};

// The database component registered under `alias` (letter case ignored), or nullptr.
Database* findDatabase(const QString& alias);

}  // namespace platform::db
