#pragma once
// What the front end knows of the database: tables with their columns' types and primary keys,
// and the stored routines the statements may call. Each backend implements it over its own
// catalogue (sqlite/sqlite_catalog.h, postgresql/pg_catalog.h); one catalog per connection.
//
//   SqliteCatalog catalog(db, extension->routines());
//   const TableInfo* t = catalog.table("PALLET");   // nullptr: no such table
//   const Routine* r = catalog.routine("PKG_DRAXO.GET_EMPRESA");

#include <string>
#include <vector>

#include "platform/db/oracle/types.h"

namespace platform::db::oracle {

struct TableInfo {
    std::string name;
    std::vector<ColumnInfo> columns;
    // Primary key columns in key order; empty when there is none or when a key column may hold
    // NULL, so a key here always names one row.
    std::vector<std::string> primaryKey;
};

class Catalog {
  public:
    virtual ~Catalog() = default;

    // Table by its upper-case name; nullptr when there is none.
    virtual const TableInfo* table(const std::string& name) = 0;
    // Routine by its dotted upper-case name without schema ("PKG_DRAXO.GET_EMPRESA").
    virtual const Routine* routine(const std::string& name) const = 0;
    // Current schema version; translations cached under another version are stale.
    virtual long long schemaVersion() = 0;
};

}  // namespace platform::db::oracle
