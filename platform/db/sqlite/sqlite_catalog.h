#pragma once
// The catalog of an SQLite database: tables with their columns' types, read from the declared
// types of the schema, and the stored routines of the server extension. Tables are read on first
// use and read again when the schema version changes.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/oracle/catalog.h"

struct sqlite3;

namespace platform::db::sqlite {

// Oracle type of a declared SQLite column type ("NUMBER(12,3)" → Number, "DATE" → Date).
oracle::SqlType typeOfDeclared(const std::string& declared);

class SqliteCatalog : public oracle::Catalog {
  public:
    // `db` must outlive the catalog.
    SqliteCatalog(sqlite3* db, std::vector<oracle::Routine> routines);

    const oracle::TableInfo* table(const std::string& name) override;
    const oracle::Routine* routine(const std::string& name) const override;
    long long schemaVersion() override;

  private:
    void reloadIfChanged();

    sqlite3* db_;
    std::vector<oracle::Routine> routines_;
    std::map<std::string, std::unique_ptr<oracle::TableInfo>> tables_;
    long long version_ = -1;
};

}  // namespace platform::db::sqlite
