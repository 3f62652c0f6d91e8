#pragma once
// The same small plant as PlantSession's (same generator options, so the same rows), built on
// the throwaway PostgreSQL server of the test run ($PALLET_PG_URI, a superuser address of the
// maintenance database) in a database of its own, dropped again by the destructor.
//
//   if (!moduletest::serverAddress()) GTEST_SKIP() << moduletest::kNeedsServer;
//   moduletest::ServerPlant plant;               // throws std::runtime_error on failure
//   moduletest::PlantSession session(plant.address());

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>

#include "../support/plant_session.h"
#include "plantdb/postgresql/server_connection.h"
#include "plantdb/postgresql/server_plant.h"
#include "platform/db/postgresql/dialect_support.h"

namespace moduletest {

inline constexpr const char* kNeedsServer =
    "the PostgreSQL suites need PALLET_PG_URI (scripts/test.sh sets it)";

inline std::optional<std::string> serverAddress() {
    const char* uri = std::getenv("PALLET_PG_URI");
    if (!uri || !*uri) return std::nullopt;
    return std::string(uri);
}

class ServerPlant {
  public:
    explicit ServerPlant(const std::string& stem = "module", int pallets = 40)
        : admin_(*serverAddress()) {
        static std::atomic<int> counter{0};
        database_ = stem + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        plantdb::createServerPlant(address(true), smallPlant(pallets),
                                   platform::db::postgresql::installDialectSupport);
    }
    ~ServerPlant() {
        try {
            plantdb::pg::Connection c = plantdb::pg::connect(plantdb::pg::parseAddress(admin_));
            plantdb::pg::exec(c.get(), "DROP DATABASE IF EXISTS " +
                                           plantdb::pg::identifier(c.get(), database_) +
                                           " WITH (FORCE)");
        } catch (const std::exception&) {
            // the cluster is thrown away at the end of the run anyway
        }
    }
    ServerPlant(const ServerPlant&) = delete;
    ServerPlant& operator=(const ServerPlant&) = delete;

    // The plant's database as a libpq keyword string (a SERVER NAME the connection takes),
    // without a logon, or with the superuser's of the run's address.
    std::string address(bool owner = false) const {
        plantdb::pg::Options options = plantdb::pg::parseAddress(admin_);
        options["dbname"] = database_;
        std::string keywords;
        for (const auto& [key, value] : options) {
            if (!owner && (key == "user" || key == "password")) continue;
            std::string quoted;
            for (char c : value)
                quoted += (c == '\'' || c == '\\') ? std::string("\\") + c : std::string(1, c);
            keywords += key + "='" + quoted + "' ";
        }
        return keywords;
    }
    const std::string& database() const { return database_; }

  private:
    std::string admin_;
    std::string database_;
};

}  // namespace moduletest
