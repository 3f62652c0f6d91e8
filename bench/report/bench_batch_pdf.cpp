// The batch PDF of the general pallet list against its floor, on generated plants of 20,000 and
// 100,000 pallets, option F and option D, no filters (active labels, every address, company 1).
//
//   batch  the module's batch path in its steps: the stored query switched and opened through
//          the query component (query), the report run paginated (pagination), the PDF written
//          (pdf)
//   floor  the best hand-written SQLite statement for the same rows, read straight into memory
//          (sql), and the same pages drawn with plain QPainter calls on a QPdfWriter (draw)
//
// Times are process CPU seconds. Runs are interleaved (batch, floor, batch, ...) and the medians
// of PALLET_BENCH_RUNS runs (default 5) are printed with the ratio batch / floor. Peak memory of a
// whole batch run is measured in a child process of its own (VmHWM). Plants are generated once into
// $PALLET_BENCH_DATA (default: bench-data/ in the working folder) and reused.
//
// Run: bench_batch_pdf [PALLETS ...]        (default 20000 100000; PALLET_BENCH_MODES=F or D
//      for one option alone)
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_plant.h"
#include "module/reports/pallets/LoteRelacaoPallets.h"
#include "plantdb/database.h"
#include "plantdb/sqlite/plant_server.h"
#include "platform/core/day_number.h"
#include "platform/db/database.h"
#include "platform/db/sqlite/server_extension.h"
#include "straight_pallets.h"

using namespace bench_report;

namespace {

// Process CPU time: on a shared machine, other work disturbs it far less than the wall clock.
class CpuClock {
  public:
    CpuClock() { restart(); }
    void restart() { start_ = now(); }
    double seconds() const { return now() - start_; }

  private:
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec + t.tv_nsec / 1e9;
    }
    double start_ = 0;
};

using bench::kPassword;
using bench::kUser;

plantdb::PlantServer server;

struct Plant {
    std::string path;
    std::shared_ptr<platform::db::Connection> connection;
    platform::db::Handle handle = 0;
};

Plant openPlant(int pallets) {
    platform::db::sqlite::setServerExtension(&server);
    Plant p;
    p.path = bench::plantPath(pallets);
    p.connection = platform::db::openConnection({"ORACLE", p.path, kUser, kPassword});
    // The host's session set-up: formats and current company 1.
    p.connection->execute("BEGIN DRAXO.SET_NLS_PARAMETERS; END;", {}, nullptr);
    p.connection->execute("BEGIN DRAXO.PKG_DRAXO.SET_EMPRESA(1); END;", {}, nullptr);
    p.handle = platform::db::publishConnection(p.connection);
    return p;
}

OpcoesLote options(char mode) {
    return {{"opcao", QString(QChar(mode))}, {"enderecos", "T"}, {"ativas", "1"}, {"empresa", "1"}};
}

struct BatchTimes {
    double query = 0, pagination = 0, pdf = 0;
    int rows = 0, pages = 0;
    double total() const { return query + pagination + pdf; }
};

BatchTimes runBatch(char mode, const QString& path) {
    BatchTimes t;
    LoteRelacaoPallets lote(options(mode));
    CpuClock clock;
    lote.consulta();
    t.query = clock.seconds();
    clock.restart();
    lote.pagina();
    t.pagination = clock.seconds();
    clock.restart();
    lote.escrevePdf(path);
    t.pdf = clock.seconds();
    t.rows = lote.linhas();
    t.pages = lote.paginas();
    return t;
}

// The same rows as the module's statement, written for SQLite by hand: plain joins, the outer
// joins as LEFT JOINs, grouped by the pallet alone (product, address and chamber follow from
// it, which SQLite lets a statement use), Oracle's NULLs-last order spelled out.
std::string floorStatement(char mode) {
    const std::string dates = mode == 'D' ? "l.DATA_PRODUCAO, l.DATA_VALIDADE"
                                          : "MIN(l.DATA_VALIDADE), MAX(l.DATA_VALIDADE)";
    const std::string groupDates = mode == 'D' ? ", l.DATA_PRODUCAO, l.DATA_VALIDADE" : "";
    return "SELECT ca.CODIGO_CAMARA, COALESCE(ca.DESCRICAO, 'NÃO ENDEREÇADAS'), pa.ID_PALLET, "
           "COALESCE(e.DESCRICAO, 'NÃO ENDEREÇADAS') ENDERECO, p.CODIGO_PRODUTO, p.DESCRICAO, "
           "COUNT(l.QUANTIDADE), ROUND(SUM(l.PESO), 2) + ROUND(SUM(l.TARA_TOTAL), 2), " +
           dates +
           ", CASE pa.SITUACAO WHEN 'C' THEN 'COMPLETO' WHEN 'I' THEN 'INCOMPLETO' WHEN 'A' THEN "
           "'ABERTO' END "
           "FROM PALLET pa JOIN LOTE_ENTRADA l ON l.ID_PALLET = pa.ID_PALLET "
           "JOIN PRODUTO p ON p.SEQUENCIAL_PRODUTO = pa.SEQUENCIAL_PRODUTO "
           "LEFT JOIN ENDERECO_ALMOXARIFADO e ON e.ID_ENDERECO_ALMOXARIFADO = "
           "pa.ID_ENDERECO_ALMOXARIFADO "
           "LEFT JOIN CAMARA ca ON ca.ID_CAMARA = e.ID_CAMARA "
           "LEFT JOIN ALMOXARIFADO a ON a.CODIGO_ALMOXARIFADO = e.CODIGO_ALMOXARIFADO "
           "WHERE COALESCE(a.CODIGO_EMPRESA, 1) = 1 AND l.EXPEDIDO = 0 AND l.CANCELADO = 0 "
           "GROUP BY pa.ID_PALLET" +
           groupDates + " ORDER BY ca.CODIGO_CAMARA IS NULL, ca.CODIGO_CAMARA, ENDERECO";
}

struct FloorTimes {
    double sql = 0, draw = 0;
    int rows = 0;
    double total() const { return sql + draw; }
};

QVariant dayTime(sqlite3_stmt* st, int col) {
    if (sqlite3_column_type(st, col) == SQLITE_NULL) return {};
    return platform::core::fromDayNumber(sqlite3_column_double(st, col));
}

FloorTimes runFloor(sqlite3* db, char mode, const QString& path) {
    FloorTimes t;
    CpuClock clock;
    auto rows = std::make_unique<MemoryPipeline>(bench_report::palletFields());
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, floorStatement(mode).c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor statement: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    auto text = [st](int col) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)));
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        rows->appendRow({sqlite3_column_type(st, 0) == SQLITE_NULL
                             ? QVariant()
                             : QVariant(sqlite3_column_double(st, 0)),
                         text(1), sqlite3_column_double(st, 2), text(3),
                         sqlite3_column_double(st, 4), text(5), sqlite3_column_double(st, 6),
                         sqlite3_column_double(st, 7), dayTime(st, 8), dayTime(st, 9), text(10)});
    }
    sqlite3_finalize(st);
    t.sql = clock.seconds();
    t.rows = rows->rowCount();

    clock.restart();
    {
        QPdfWriter writer(path);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        StraightPallets pallets(*rows, writer);
        pallets.run(nullptr, nullptr);  // the page count for "Page X of Y"
        QPainter painter(&writer);
        pallets.run(&painter, &writer);
        painter.end();
    }
    t.draw = clock.seconds();
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Child mode: one whole batch run, then its peak resident memory in MB on standard output.
int peakChild(int pallets, char mode) {
    Plant plant = openPlant(pallets);
    platform::db::Database database("Data_Base");
    database.adoptHandle(plant.handle);
    QTemporaryDir dir;
    executaLote(options(mode), dir.filePath("peak.pdf"), QString());
    std::printf("%.1f\n", bench::statusMb("VmHWM:"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == "--peak")
        return peakChild(args[1].toInt(), args[2].at(0).toLatin1());
    std::vector<int> sizes;
    for (const QString& a : args) sizes.push_back(a.toInt());
    if (sizes.empty()) sizes = {20000, 100000};
    const int runs = std::max(1, qEnvironmentVariableIsSet("PALLET_BENCH_RUNS")
                                     ? qEnvironmentVariableIntValue("PALLET_BENCH_RUNS")
                                     : 5);

    // PALLET_BENCH_MODES=D runs option D alone.
    const QByteArray modes = qEnvironmentVariableIsSet("PALLET_BENCH_MODES")
                                 ? qgetenv("PALLET_BENCH_MODES")
                                 : QByteArray("FD");
    QTemporaryDir scratch;
    std::printf("%-8s %-3s %7s %6s | %7s %8s %7s %7s | %7s %7s %7s | %6s | %7s\n", "pallets", "opt",
                "rows", "pages", "query", "paginate", "pdf", "batch", "sql", "draw", "floor",
                "ratio", "peakMB");
    for (int pallets : sizes) {
        Plant plant = openPlant(pallets);
        platform::db::Database database("Data_Base");
        database.adoptHandle(plant.handle);
        sqlite3* raw = nullptr;
        sqlite3_open_v2(plant.path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        for (char mode : modes) {
            std::vector<double> query, pagination, pdf, batch, sql, draw, floor;
            BatchTimes b;
            FloorTimes f;
            for (int r = 0; r < runs; ++r) {
                b = runBatch(mode, scratch.filePath("batch.pdf"));
                f = runFloor(raw, mode, scratch.filePath("floor.pdf"));
                query.push_back(b.query);
                pagination.push_back(b.pagination);
                pdf.push_back(b.pdf);
                batch.push_back(b.total());
                sql.push_back(f.sql);
                draw.push_back(f.draw);
                floor.push_back(f.total());
            }
            if (b.rows != f.rows)
                std::fprintf(stderr, "row counts differ: batch %d, floor %d\n", b.rows, f.rows);
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {"--peak", QString::number(pallets), QString(QChar(mode))});
            child.waitForFinished(-1);
            const double peak = child.readAllStandardOutput().trimmed().toDouble();
            std::printf(
                "%-8d %-3c %7d %6d | %7.3f %8.3f %7.3f %7.3f | %7.3f %7.3f %7.3f | %6.2f | %7.1f\n",
                pallets, mode, b.rows, b.pages, median(query), median(pagination), median(pdf),
                median(batch), median(sql), median(draw), median(floor),
                median(batch) / median(floor), peak);
            std::fflush(stdout);
        }
        sqlite3_close(raw);
        database.close();
        platform::db::withdrawHandle(plant.handle);
    }
    std::printf("seconds, medians of %d interleaved runs; ratio = batch / floor\n", runs);
    return 0;
}
