#pragma once
// A catalog held in memory, for tests of the front end without an engine: tables with their
// columns and keys, and routines, given by the test.

#include <map>
#include <string>
#include <vector>

#include "platform/db/oracle/catalog.h"

namespace fixture {

class MemoryCatalog : public platform::db::oracle::Catalog {
  public:
    using TableInfo = platform::db::oracle::TableInfo;
    using Routine = platform::db::oracle::Routine;

    MemoryCatalog& add(TableInfo table) {
        tables_[table.name] = std::move(table);
        return *this;
    }
    MemoryCatalog& add(Routine routine) {
        routines_[routine.name] = std::move(routine);
        return *this;
    }

    const TableInfo* table(const std::string& name) override {
        auto it = tables_.find(name);
        return it == tables_.end() ? nullptr : &it->second;
    }
    const Routine* routine(const std::string& name) const override {
        auto it = routines_.find(name);
        return it == routines_.end() ? nullptr : &it->second;
    }
    long long schemaVersion() override { return version_; }
    // As a change of the schema would.
    void setSchemaVersion(long long v) { version_ = v; }

  private:
    std::map<std::string, TableInfo> tables_;
    std::map<std::string, Routine> routines_;
    long long version_ = 1;
};

// Pallets (PALLET) on addresses (ENDERECO) of chambers (CAMARA), with their lots (LOTE).
inline MemoryCatalog plantCatalog() {
    using platform::db::oracle::SqlType;
    MemoryCatalog c;
    c.add({"CAMARA", {{"ID", SqlType::Number, false, 6}, {"NOME", SqlType::Text}}, {"ID"}});
    c.add({"ENDERECO",
           {{"ID", SqlType::Number, false, 9},
            {"RUA", SqlType::Text},
            {"CAMARA_ID", SqlType::Number}},
           {"ID"}});
    c.add({"PALLET",
           {{"ID", SqlType::Number, false, 12},
            {"ENDERECO_ID", SqlType::Number},
            {"PESO", SqlType::Number},
            {"PRODUZIDO", SqlType::Date},
            {"STATUS", SqlType::Text}},
           {"ID"}});
    c.add({"LOTE", {{"ID", SqlType::Number, false, 9}, {"PALLET_ID", SqlType::Number}}, {"ID"}});
    c.add(MemoryCatalog::Routine{"PKG_DRAXO.GET_EMPRESA", "get_empresa", SqlType::Number, false, 0,
                                 0});
    return c;
}

}  // namespace fixture
