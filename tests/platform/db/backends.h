#pragma once
// The two backends a dialect case table runs on: the embedded plant file and the server. A
// parameterised suite opens its schema on either with one call and names its cases by backend.
//
//   class Cases : public ::testing::TestWithParam<fixture::Backend> { ... };
//   session = fixture::openSmall(GetParam(), file, server);  // nullptr: server not configured
//   INSTANTIATE_TEST_SUITE_P(Backends, Cases, fixture::kBackends, fixture::backendName);

#include <gtest/gtest.h>

#include <memory>

#include "fixture.h"
#include "pg_fixture.h"
#include "platform/db/postgresql/pg_connection.h"
#include "platform/db/sqlite/sqlite_connection.h"

namespace fixture {

enum class Backend { File, Server };

inline const auto kBackends = ::testing::Values(Backend::File, Backend::Server);

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::File ? "File" : "Server";
}

// The small schema (SmallDb) on the chosen backend; nullptr when the server is not configured.
inline std::shared_ptr<platform::db::Connection> openSmall(Backend backend,
                                                           std::unique_ptr<SmallDb>& file,
                                                           std::unique_ptr<PgDatabase>& server) {
    if (backend == Backend::File) {
        file = std::make_unique<SmallDb>();
        return std::make_shared<platform::db::sqlite::SqliteConnection>(file->path(), "tester", "");
    }
    server = std::make_unique<PgDatabase>(smallSchemaSql());
    if (!server->available()) return nullptr;
    return std::make_shared<platform::db::postgresql::PgConnection>(server->uri(), "", "");
}

}  // namespace fixture
