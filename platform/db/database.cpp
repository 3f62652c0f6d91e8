/*
 * Keeps named databases findable across the process and manages the one connection each may hold.
 * Every Database is listed in the registry from construction to destruction. state_ and
 * connection_ change together: adoptHandle() shares an existing session, open() creates one, and
 * connection() opens on demand. Both ways of ending a connection close the attached queries first,
 * while it still exists.
 */
#include "platform/db/database.h"

#include <algorithm>

#include "platform/db/db_error.h"
#include "platform/db/query.h"

namespace platform::db {

namespace {

// A local static exists from its first use, so even a Database constructed during static
// initialization can register.
std::vector<Database*>& registry() {
    static std::vector<Database*> all;
    return all;
}

}  // namespace

// With duplicate names the one constructed first wins. Unnamed databases are skipped, so an empty
// alias finds nothing.
Database* findDatabase(const QString& alias) {
    for (Database* d : registry())
        if (!d->databaseName().isEmpty() &&
            d->databaseName().compare(alias, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

Database::Database(const QString& databaseName) : name_(databaseName) {
    registry().push_back(this);
}

Database::~Database() {
    try {
        close();
    } catch (...) {
        // Closing an adopted or own session cannot be reported from a destructor.
    }
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Database::setDatabaseName(const QString& name) {
    if (connected()) throw DbError(0, "Cannot change the name of a connected database");
    name_ = name;
}

void Database::setParams(const QStringList& lines) {
    if (connected())
        throw DbError(0, "Cannot change the parameters of database " + name_.toStdString() +
                             " while it is connected");
    params_ = lines;
}

// Splits at the first '=', so "PASSWORD=a=b" gives "a=b". A matching line without '=' gives an
// empty string that is not null, unlike a missing name.
QString Database::paramValue(const QString& name) const {
    for (const QString& line : params_) {
        int eq = line.indexOf('=');
        QString key = eq < 0 ? line : line.left(eq);
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString("") : line.mid(eq + 1);
    }
    return QString();
}

void Database::adoptHandle(Handle handle) {
    if (connected()) throw DbError(0, "Database " + name_.toStdString() + " is already connected");
    // Throws for an unknown handle before state_ changes, leaving the database unconnected.
    connection_ = connectionForHandle(handle);
    state_ = State::Adopted;
}

void Database::releaseHandle() {
    if (state_ != State::Adopted) return;
    closeDatasets();
    connection_.reset();
    state_ = State::NotConnected;
}

void Database::open() {
    if (connected()) return;
    ConnectionParams p;
    p.driver = driver_.toStdString();
    p.server = paramValue(QStringLiteral("SERVER NAME")).toStdString();
    p.user = paramValue(QStringLiteral("USER NAME")).toStdString();
    p.password = paramValue(QStringLiteral("PASSWORD")).toStdString();
    connection_ = openConnection(p);
    // Set before afterConnect runs: a callback that calls connection() would otherwise open a
    // second session.
    state_ = State::OwnConnection;
    // A failing after-connect step leaves the connection open; its error goes to the caller.
    if (afterConnect) afterConnect(*this);
}

void Database::closeDatasets() {
    // Iterates over a copy, because a query that detaches while closing changes datasets_.
    auto open = datasets_;
    for (Query* q : open) q->close();
}

void Database::close() {
    closeDatasets();
    // Only an own session is rolled back; the transaction of an adopted one belongs to its owner.
    // A failing rollback is swallowed so that the connection is still let go.
    if (state_ == State::OwnConnection && connection_) {
        try {
            connection_->rollback();
        } catch (...) {
        }
    }
    connection_.reset();
    state_ = State::NotConnected;
}

Connection& Database::connection() {
    if (!connected()) open();
    return *connection_;
}

void Database::attach(Query* query) {
    if (std::find(datasets_.begin(), datasets_.end(), query) == datasets_.end())
        datasets_.push_back(query);
}

void Database::detach(Query* query) {
    datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), query), datasets_.end());
}

}  // namespace platform::db
