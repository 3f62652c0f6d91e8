#pragma once
// What the translator knows of the database: tables with their columns' types (read from the
// declared types of the SQLite schema) and the stored routines of the server extension.
// One catalog per connection; it reloads when the schema version changes.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/sqlite/ast.h"

struct sqlite3;

namespace platform::db::sqlite {

struct TableInfo {
    std::string name;
    std::vector<ColumnInfo> columns;
    // Primary key columns in key order; empty when there is none or when a key column may hold
    // NULL (SQLite allows it unless declared NOT NULL), so a key here always names one row.
    std::vector<std::string> primaryKey;
};

// Oracle type of a declared SQLite column type ("NUMBER(12,3)" → Number, "DATE" → Date).
SqlType typeOfDeclared(const std::string& declared);

class Catalog {
  public:
    Catalog(sqlite3* db, std::vector<Routine> routines);
    virtual ~Catalog() = default;

    // Table by its upper-case name; nullptr when there is none.
    virtual const TableInfo* table(const std::string& name);
    // Routine by its dotted upper-case name without schema ("PKG_DRAXO.GET_EMPRESA").
    virtual const Routine* routine(const std::string& name) const;

    // Current schema version; the translator's cache is keyed on it.
    virtual long long schemaVersion();

  private:
    void reloadIfChanged();

    sqlite3* db_;
    std::vector<Routine> routines_;
    std::map<std::string, std::unique_ptr<TableInfo>> tables_;
    long long version_ = -1;
};

}  // namespace platform::db::sqlite
