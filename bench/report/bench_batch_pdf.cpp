// The batch PDF of the general pallet list against its floor, on generated plants of 20,000 and
// 100,000 pallets, option F and option D, no filters (active labels, every address, company 1).
//
//   batch  the module's batch path in its steps: the stored query switched and opened through
//          the query component (query), the report run paginated (pagination), the PDF written
//          (pdf)
//   floor  the same list written the plain way, with no project code (plain_pallet_list.h): the
//          best hand-written SQLite statement read into plain structs (sql), the pages counted
//          and drawn with plain QPainter calls on a QPdfWriter (draw). Of the statement forms
//          tried, the lots grouped per pallet first and the small result joined to pallet,
//          product, address and chamber ("lots-first") is the fastest at both sizes and both
//          options: the join-then-group form carries every lot through four joins and sorts
//          them all for the grouping. Both forms are timed before the runs (the "forms" line)
//          and the fastest is the floor, so a plant where another form wins is measured fairly.
//          The floor's PDF gives the same `pdftotext` text as the batch's, page for page (the
//          print time of day aside); the "text" column says so for every plant and option.
//
// Times are process CPU seconds. Runs are interleaved (batch, floor, batch, ...) and the medians
// of PALLET_BENCH_RUNS runs (default 5) are printed with the ratio batch / floor. Memory of one
// whole run of each, measured in a child process of its own, in MB: peak resident (VmHWM), and at
// the end of the run resident (VmRSS) and private (the anonymous memory of
// /proc/self/smaps_rollup: what the process holds of its own). Resident also counts the pages of
// the plant that the database maps, which are the system's file cache; smaps' "Private_Clean"
// would count those too whenever no other process maps them, so it is not used.
//
// Both connections map the plant as the embedded connection does (PRAGMA mmap_size 1 GiB);
// PALLET_BENCH_MMAP=N sets another size on both. `--mmap-sweep [PALLETS ...]` measures what the
// map is worth to the report query alone: 0, 64 MiB, 256 MiB and 1 GiB, interleaved, a child
// process per run, processor time and resident and private memory.
//
// Plants are generated once into $PALLET_BENCH_DATA (default: bench-data/ in the working folder)
// and reused.
//
// Run: bench_batch_pdf [PALLETS ...]        (default 20000 100000; PALLET_BENCH_MODES=F or D
//      for one option alone)
//      bench_batch_pdf --mmap-sweep [PALLETS ...]
#include <sqlite3.h>

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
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
#include "plain_pallet_list.h"
#include "plantdb/database.h"
#include "plantdb/sqlite/plant_server.h"
#include "platform/db/database.h"
#include "platform/db/sqlite/server_extension.h"
#include "platform/db/sqlite/sqlite_connection.h"

using namespace plain_pallets;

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

long long mmapSize() {
    return qEnvironmentVariableIsSet("PALLET_BENCH_MMAP")
               ? qEnvironmentVariable("PALLET_BENCH_MMAP").toLongLong()
               : 1073741824LL;
}

void setMmap(sqlite3* db) {
    const std::string pragma = "PRAGMA mmap_size = " + std::to_string(mmapSize());
    sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
}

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
    if (qEnvironmentVariableIsSet("PALLET_BENCH_MMAP"))
        if (auto* c = dynamic_cast<platform::db::sqlite::SqliteConnection*>(p.connection.get()))
            setMmap(c->handle());
    // The host's session set-up: formats and current company 1.
    p.connection->execute("BEGIN DRAXO.SET_NLS_PARAMETERS; END;", {}, nullptr);
    p.connection->execute("BEGIN DRAXO.PKG_DRAXO.SET_EMPRESA(1); END;", {}, nullptr);
    p.handle = platform::db::publishConnection(p.connection);
    return p;
}

sqlite3* openRaw(const std::string& path) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    setMmap(raw);
    return raw;
}

module::OpcoesLote options(char mode) {
    return {{"opcao", QString(QChar(mode))}, {"enderecos", "T"}, {"ativas", "1"}, {"empresa", "1"}};
}

PlainRequest request(char mode) { return PlainRequest{mode, false, 1}; }

struct BatchTimes {
    double query = 0, pagination = 0, pdf = 0;
    int rows = 0, pages = 0;
    double total() const { return query + pagination + pdf; }
};

BatchTimes runBatch(char mode, const QString& path) {
    BatchTimes t;
    module::LoteRelacaoPallets lote(options(mode));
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

struct FloorTimes {
    double sql = 0, draw = 0;
    int rows = 0, pages = 0;
    double total() const { return sql + draw; }
};

// The floor's PDF of `rows`: the pages counted, then drawn one by one. Returns the page count.
int drawFloor(const std::vector<PlainRow>& rows, char mode, PlainHeader header,
              const QString& path) {
    QPdfWriter writer(path);
    writer.setTitle(QStringLiteral("Relação Geral de Pallets"));
    writer.setCreator(header.company.mid(header.company.indexOf(u')') + 2));
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(210, 297), QPageSize::Millimeter),
                                     QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    PlainPages pages(rows, request(mode), std::move(header), QDateTime::currentDateTime());
    QPainter painter(&writer);
    for (int i = 0; i < pages.count(); ++i) {
        if (i > 0) writer.newPage();
        pages.draw(i, painter);
    }
    painter.end();
    return pages.count();
}

FloorTimes runFloor(sqlite3* db, char mode, PlainForm form, const QString& path) {
    FloorTimes t;
    CpuClock clock;
    const std::vector<PlainRow> rows = readPlainRows(db, request(mode), form);
    PlainHeader header = readPlainHeader(db, request(mode), QString::fromLatin1(kUser));
    t.sql = clock.seconds();
    t.rows = static_cast<int>(rows.size());
    clock.restart();
    t.pages = drawFloor(rows, mode, std::move(header), path);
    t.draw = clock.seconds();
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The fastest statement form for `mode`, each timed three times, interleaved; the medians on
// standard output.
PlainForm fastestForm(sqlite3* db, char mode) {
    const PlainForm forms[] = {PlainForm::JoinThenGroup, PlainForm::LotsFirst};
    std::vector<double> times[2];
    for (int r = 0; r < 3; ++r)
        for (int f = 0; f < 2; ++f) {
            CpuClock clock;
            readPlainRows(db, request(mode), forms[f]);
            times[f].push_back(clock.seconds());
        }
    std::printf("  forms, option %c: %s %.3f s, %s %.3f s\n", mode, formName(forms[0]),
                median(times[0]), formName(forms[1]), median(times[1]));
    return median(times[0]) < median(times[1]) ? forms[0] : forms[1];
}

// The text of each page of a PDF, the footer's print time blanked (the two runs may straddle a
// minute).
QStringList pageTexts(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(-1);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.replace(QRegularExpression(QStringLiteral("\\b\\d{1,2}/\\d\\d/\\d{4} \\d{1,2}:\\d\\d\\b")),
                 QStringLiteral("<printed>"));
    return text.split(u'\f');
}

// "same" or where the floor's text first differs from the batch's.
QString compareText(const QString& batchPdf, const QString& floorPdf) {
    const QStringList batch = pageTexts(batchPdf), floor = pageTexts(floorPdf);
    if (batch.size() != floor.size())
        return QStringLiteral("pages %1/%2").arg(batch.size()).arg(floor.size());
    for (int i = 0; i < batch.size(); ++i)
        if (batch[i] != floor[i]) {
            const QStringList b = batch[i].split(u'\n'), f = floor[i].split(u'\n');
            int line = 0;
            while (line < b.size() && line < f.size() && b[line] == f[line]) ++line;
            std::fprintf(stderr, "page %d line %d:\n  batch: %s\n  floor: %s\n", i + 1, line + 1,
                         line < b.size() ? qPrintable(b[line]) : "",
                         line < f.size() ? qPrintable(f[line]) : "");
            return QStringLiteral("page %1 differs").arg(i + 1);
        }
    return QStringLiteral("same");
}

// Memory of this process in MB: peak resident, resident, private.
struct Memory {
    double peak = 0, resident = 0, privateMb = 0;
};

Memory memoryNow() {
    Memory m;
    m.peak = bench::statusMb("VmHWM:");
    m.resident = bench::statusMb("VmRSS:");
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
        if (line.rfind("Anonymous:", 0) == 0)
            m.privateMb += std::stod(line.substr(line.find(':') + 1)) / 1024.0;
    return m;
}

// Child mode: one whole run of the batch or the floor, then its memory on standard output.
int memoryChild(const QString& what, int pallets, char mode) {
    QTemporaryDir dir;
    Memory m;
    if (what == QLatin1String("batch")) {
        Plant plant = openPlant(pallets);
        platform::db::Database database("Data_Base");
        database.adoptHandle(plant.handle);
        module::LoteRelacaoPallets lote(options(mode));
        lote.consulta();
        lote.pagina();
        lote.escrevePdf(dir.filePath("memory.pdf"));
        m = memoryNow();
    } else {
        sqlite3* raw = openRaw(bench::plantPath(pallets));
        const std::vector<PlainRow> rows = readPlainRows(raw, request(mode), PlainForm::LotsFirst);
        drawFloor(rows, mode, readPlainHeader(raw, request(mode), QString::fromLatin1(kUser)),
                  dir.filePath("memory.pdf"));
        m = memoryNow();
        sqlite3_close(raw);
    }
    std::printf("%.1f %.1f %.1f\n", m.peak, m.resident, m.privateMb);
    return 0;
}

// Child mode: the batch's query alone (opened through the query component), then its processor
// seconds, resident and private MB on standard output. A fresh process per run, so that the first
// touch of every mapped page counts as it does in a real run.
int queryChild(int pallets, char mode) {
    Plant plant = openPlant(pallets);
    platform::db::Database database("Data_Base");
    database.adoptHandle(plant.handle);
    module::LoteRelacaoPallets lote(options(mode));
    CpuClock clock;
    lote.consulta();
    const double seconds = clock.seconds();
    const Memory m = memoryNow();
    std::printf("%.4f %.1f %.1f\n", seconds, m.resident, m.privateMb);
    return 0;
}

// What the map of the plant is worth to the report query: for each PALLETS, runs of the query
// alone with mmap_size 0, 64 MiB, 256 MiB and 1 GiB, interleaved, each in a child process; the
// medians of processor time, resident and private memory.
int mmapSweep(const std::vector<int>& sizes, char mode, int runs) {
    const long long maps[] = {0, 64LL << 20, 256LL << 20, 1LL << 30};
    std::printf("%-7s %-3s %11s | %8s %8s %8s\n", "pallets", "opt", "mmap_size", "query s",
                "resident", "private");
    for (int pallets : sizes) {
        std::vector<double> seconds[4], resident[4], privateMb[4];
        for (int r = 0; r < runs; ++r)
            for (int i = 0; i < 4; ++i) {
                QProcess child;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("PALLET_BENCH_MMAP"), QString::number(maps[i]));
                child.setProcessEnvironment(env);
                child.start(QCoreApplication::applicationFilePath(),
                            {"--query", QString::number(pallets), QString(QChar(mode))});
                child.waitForFinished(-1);
                const QStringList f =
                    QString::fromLatin1(child.readAllStandardOutput()).simplified().split(u' ');
                if (f.size() != 3) continue;
                seconds[i].push_back(f[0].toDouble());
                resident[i].push_back(f[1].toDouble());
                privateMb[i].push_back(f[2].toDouble());
            }
        for (int i = 0; i < 4; ++i)
            std::printf("%-7d %-3c %11lld | %8.3f %8.0f %8.0f\n", pallets, mode, maps[i],
                        median(seconds[i]), median(resident[i]), median(privateMb[i]));
        std::fflush(stdout);
    }
    std::printf("medians of %d interleaved runs, one child process each; MB\n", runs);
    return 0;
}

Memory childMemory(const char* what, int pallets, char mode) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {"--memory", what, QString::number(pallets), QString(QChar(mode))});
    child.waitForFinished(-1);
    const QStringList f =
        QString::fromLatin1(child.readAllStandardOutput()).simplified().split(u' ');
    Memory m;
    if (f.size() == 3) m = {f[0].toDouble(), f[1].toDouble(), f[2].toDouble()};
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == "--memory")
        return memoryChild(args[1], args[2].toInt(), args[3].at(0).toLatin1());
    if (args.size() == 3 && args[0] == "--query")
        return queryChild(args[1].toInt(), args[2].at(0).toLatin1());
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
    if (!args.isEmpty() && args[0] == "--mmap-sweep") {
        sizes.erase(sizes.begin());
        if (sizes.empty()) sizes = {20000, 100000};
        return mmapSweep(sizes, modes.isEmpty() ? 'F' : modes[0], runs);
    }
    QTemporaryDir scratch;
    std::printf("mmap_size %lld\n", mmapSize());
    std::printf("%-7s %-3s %6s %5s | %6s %8s %6s %6s | %6s %6s %6s | %5s | %-5s | %-17s | %-17s\n",
                "pallets", "opt", "rows", "pages", "query", "paginate", "pdf", "batch", "sql",
                "draw", "floor", "ratio", "text", "batch MB pk/rs/pv", "floor MB pk/rs/pv");
    for (int pallets : sizes) {
        Plant plant = openPlant(pallets);
        platform::db::Database database("Data_Base");
        database.adoptHandle(plant.handle);
        sqlite3* raw = openRaw(plant.path);
        for (char mode : modes) {
            const PlainForm form = fastestForm(raw, mode);
            std::vector<double> query, pagination, pdf, batch, sql, draw, floor;
            BatchTimes b;
            FloorTimes f;
            for (int r = 0; r < runs; ++r) {
                b = runBatch(mode, scratch.filePath("batch.pdf"));
                f = runFloor(raw, mode, form, scratch.filePath("floor.pdf"));
                query.push_back(b.query);
                pagination.push_back(b.pagination);
                pdf.push_back(b.pdf);
                batch.push_back(b.total());
                sql.push_back(f.sql);
                draw.push_back(f.draw);
                floor.push_back(f.total());
            }
            const QString same =
                compareText(scratch.filePath("batch.pdf"), scratch.filePath("floor.pdf"));
            const Memory mb = childMemory("batch", pallets, mode);
            const Memory mf = childMemory("floor", pallets, mode);
            std::printf(
                "%-7d %-3c %6d %5d | %6.3f %8.3f %6.3f %6.3f | %6.3f %6.3f %6.3f | %5.2f | %-5s | "
                "%5.0f %5.0f %5.0f | %5.0f %5.0f %5.0f\n",
                pallets, mode, b.rows, b.pages, median(query), median(pagination), median(pdf),
                median(batch), median(sql), median(draw), median(floor),
                median(batch) / median(floor), qPrintable(same), mb.peak, mb.resident, mb.privateMb,
                mf.peak, mf.resident, mf.privateMb);
            if (b.rows != f.rows || b.pages != f.pages)
                std::printf("  rows or pages differ: batch %d/%d, floor %d/%d\n", b.rows, b.pages,
                            f.rows, f.pages);
            std::fflush(stdout);
        }
        sqlite3_close(raw);
        database.close();
        platform::db::withdrawHandle(plant.handle);
    }
    std::printf(
        "seconds of processor time, medians of %d interleaved runs; ratio = batch / floor; memory "
        "of one run in a child process: peak resident / resident / private at its end\n",
        runs);
    return 0;
}
