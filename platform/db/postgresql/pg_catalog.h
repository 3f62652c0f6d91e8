#pragma once
// What the front end knows of a plant on the server: tables and columns of the session's
// search path (NUMERIC → Number with its precision and scale, character types → Text,
// TIMESTAMP/DATE → Date, BYTEA → Blob, primary keys) and the plant's routines, the functions
// of schema DRAXO. An Oracle routine name ([OWNER.]PKG.ROUTINE or ROUTINE) names the function
// whose name is its parts joined with '_' in lower case. Read from the server's catalogue on
// first use of each name and kept for the session.

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/db/oracle/catalog.h"

namespace platform::db::postgresql {

using oracle::Routine;
using oracle::TableInfo;

class PgCatalog : public oracle::Catalog {
  public:
    // `connection` must outlive the catalog.
    explicit PgCatalog(PGconn* connection);

    const TableInfo* table(const std::string& name) override;
    const Routine* routine(const std::string& name) const override;
    // The session keeps what it read; a changed schema needs a new session.
    long long schemaVersion() override { return 0; }

  private:
    void loadRoutines();

    PGconn* conn_;
    std::map<std::string, std::unique_ptr<TableInfo>> tables_;
    std::map<std::string, Routine> functions_;             // by function name
    mutable std::map<std::string, Routine> byOracleName_;  // found so far, by dotted name
};

}  // namespace platform::db::postgresql
