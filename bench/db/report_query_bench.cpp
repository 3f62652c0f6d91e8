// Report query benchmark. Plants are generated once into $PALLET_BENCH_DATA (default:
// bench-data/ beside the program) and reused. Each case runs the stored report query, switched
// and bound as the report window does, in two ways:
//   Component/...  Query::open (translation cached, every row fetched into the row cache)
//   Floor/...      the same translated SQLite statement, prepared, bound and stepped with every
//                  column read through the SQLite C API
// Run: bench_report_query [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <map>
#include <memory>

#include "data/U_DRAXO.h"
#include "plantdb/database.h"
#include "plantdb/plant_server.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sqlite/sqlite_connection.h"
#include "reports/pallets/StoredQueries.h"

namespace {

constexpr const char* kUser = "BENCH";
constexpr const char* kPassword = "bench-password";

plantdb::PlantServer server;

struct Plant {
    std::shared_ptr<platform::db::Connection> connection;
    platform::db::Handle handle = 0;
};

std::string dataDir() {
    QString dir = qEnvironmentVariable("PALLET_BENCH_DATA");
    if (dir.isEmpty()) dir = QDir::current().filePath("bench-data");
    QDir().mkpath(dir);
    return dir.toStdString();
}

Plant& plant(int pallets) {
    static std::map<int, Plant> plants;
    auto it = plants.find(pallets);
    if (it != plants.end()) return it->second;
    platform::db::sqlite::setServerExtension(&server);
    std::string path = dataDir() + "/plant-" + std::to_string(pallets) + ".db";
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        plantdb::GeneratorOptions o;
        o.pallets = pallets;
        o.users = {{kUser, kPassword, {}}};
        o.rolePassword = "BENCHROLEPASSWORD000000000001";
        o.passwordIterations = 2;
        plantdb::createDatabase(path, o);
    }
    Plant p;
    p.connection = platform::db::openConnection({"ORACLE", path, kUser, kPassword});
    p.handle = platform::db::publishConnection(p.connection);
    return plants[pallets] = p;
}

platform::db::Database& database() {
    static platform::db::Database db("Data_Base");
    return db;
}

enum class Case { ValidityRange, ProductionAndValidity, Street };

// The report window's switching and binding for the three measured cases.
void prepare(platform::db::Query& q, Case c) {
    q.setSql(Q_RelatorioStoredText());
    AtivaBlocosSQL(q, Q_RelatorioBlocks(), false);
    AtivaBlocosSQL(q, {"P_ATIVAS"}, true);
    if (c == Case::Street) {
        AtivaBlocosSQL(q, {"P_RUA"}, true);
        q.paramByName("RUA").setAsString("B");
    }
    q.paramByName("CODIGO_EMPRESA").setAsFloat(1);
    q.paramByName("CODIGO_PRODUTO").setAsFloat(0);
    q.paramByName("CODIGO_CAMARA").setAsFloat(0);
    q.paramByName("STATUS").setAsString("");
    q.paramByName("TIPO_DATA").setAsString(c == Case::ProductionAndValidity ? "D" : "F");
}

void adopt(int pallets) {
    Plant& p = plant(pallets);
    auto& db = database();
    if (db.connected()) db.close();
    db.adoptHandle(p.handle);
}

void Component(benchmark::State& state, Case c) {
    const int pallets = static_cast<int>(state.range(0));
    adopt(pallets);
    platform::db::Query q;
    prepare(q, c);
    int64_t rows = 0;
    for (auto _ : state) {
        q.close();
        q.open();
        rows = q.recordCount();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void Floor(benchmark::State& state, Case c) {
    const int pallets = static_cast<int>(state.range(0));
    adopt(pallets);
    platform::db::Query q;
    prepare(q, c);
    std::vector<platform::db::ParamValue> params;
    for (int i = 0; i < q.paramCount(); ++i)
        params.push_back({q.param(i).name().toUpper().toStdString(), q.param(i).dataType(), q.param(i).value()});
    auto& conn = static_cast<platform::db::sqlite::SqliteConnection&>(*plant(pallets).connection);
    std::string text = q.sqlText().toStdString();
    // The component's text: "::" made one ":" (none are outside comments here).
    const auto& t = conn.translation(text, params);
    const auto& step = t.steps.front();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(conn.handle(), step.sql.c_str(), -1, &st, nullptr);
    int64_t rows = 0;
    for (auto _ : state) {
        sqlite3_reset(st);
        for (size_t k = 0; k < step.params.size(); ++k) {
            for (const auto& p : params) {
                if (p.name != step.params[k]) continue;
                if (p.value.isNull()) sqlite3_bind_null(st, int(k + 1));
                else if (p.type == platform::db::FieldType::Float) sqlite3_bind_double(st, int(k + 1), p.value.toDouble());
                else {
                    QByteArray s = p.value.toString().toUtf8();
                    if (s.isEmpty()) sqlite3_bind_null(st, int(k + 1));
                    else sqlite3_bind_text(st, int(k + 1), s.constData(), int(s.size()), SQLITE_TRANSIENT);
                }
            }
        }
        rows = 0;
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int col = 0; col < n; ++col) {
                switch (sqlite3_column_type(st, col)) {
                    case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, col)); break;
                    case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, col)); break;
                    case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(st, col)); break;
                    default: break;
                }
            }
            ++rows;
        }
    }
    sqlite3_finalize(st);
    state.counters["rows"] = static_cast<double>(rows);
}

#define CASES(fn)                                                                                     \
    BENCHMARK_CAPTURE(fn, F_no_filters, Case::ValidityRange)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2); \
    BENCHMARK_CAPTURE(fn, D_no_filters, Case::ProductionAndValidity)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2); \
    BENCHMARK_CAPTURE(fn, F_street, Case::Street)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);

CASES(Component)
CASES(Floor)

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
