// Fuzz target: one statement of the Oracle dialect through the tokenizer, parser, translator
// and execution on a small generated plant. An Oracle error is an answer; a crash, a sanitizer
// report, another exception, a run past the time limit, or the engine's own text reaching the
// user (ORA-00604, the last resort of the error mapping) is a finding.
//
// The input is the statement text. It runs with three bound parameters (:TEXTO text, :NUM
// number, :DATA date) and a fixed clock; whatever it changes is rolled back, and a statement
// that would commit is translated only, so every input meets the same plant.
#include <sqlite3.h>

#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "plantdb/database.h"
#include "plantdb/sqlite/plant_server.h"
#include "platform/db/db_error.h"
#include "platform/db/sqlite/sqlite_connection.h"

namespace {

using platform::db::DbError;
using platform::db::FieldType;
using platform::db::ParamValue;
using platform::db::oracle::Step;
using platform::db::sqlite::SqliteConnection;

// SQLite virtual-machine steps one statement may take (a cross join of every table would
// otherwise run for minutes on an input of forty bytes).
constexpr int kStepBudget = 2'000'000;
constexpr int kProgressInterval = 1000;

struct Plant {
    QTemporaryDir dir;
    plantdb::PlantServer server;
    std::unique_ptr<SqliteConnection> conn;
    std::vector<ParamValue> params = {{"TEXTO", FieldType::String, QString("Ab%")},
                                      {"NUM", FieldType::Float, 2.5},
                                      {"DATA", FieldType::DateTime, 45730.5}};
    int stepsLeft = kStepBudget;

    Plant() {
        platform::db::sqlite::setServerExtension(&server);
        plantdb::GeneratorOptions options;
        options.pallets = 4;
        options.lotsPerPallet = 3;
        options.users = {{"FUZZ", "fuzz", {}}};
        options.rolePassword = "FUZZROLE000000000000000000001";
        options.passwordIterations = 1;
        const std::string path = dir.filePath("plant.db").toStdString();
        plantdb::createDatabase(path, options);
        conn = std::make_unique<SqliteConnection>(path, "FUZZ", "fuzz");
        conn->setFixedClock(45730.25);
        sqlite3_progress_handler(conn->handle(), kProgressInterval, &Plant::progress, this);
    }

    static int progress(void* self) {
        auto* plant = static_cast<Plant*>(self);
        plant->stepsLeft -= kProgressInterval;
        return plant->stepsLeft < 0;
    }
};

// Never destroyed: the fuzzer leaves through exit() and the plant's folder is temporary.
Plant& plant() {
    static Plant* instance = new Plant;
    return *instance;
}

bool commits(const platform::db::oracle::Translation& t) {
    for (const Step& s : t.steps)
        if (s.kind == Step::Kind::Commit) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Plant& p = plant();
    const std::string sql(reinterpret_cast<const char*>(data), size);
    try {
        if (!commits(p.conn->translation(sql, p.params))) {
            p.stepsLeft = kStepBudget;
            platform::db::RowCache rows;
            p.conn->execute(sql, p.params, &rows);
        }
    } catch (const DbError& error) {
        if (error.code() == 604) {
            std::fprintf(stderr, "the engine's own text reached the user: %s\n", error.what());
            __builtin_trap();
        }
    }
    try {
        p.conn->rollback();
    } catch (const DbError&) {
    }
    return 0;
}
