// Report engine benchmarks on a synthetic pallet-shaped report of 20,000 and 100,000 rows:
// pagination, PDF output, time until the viewer shows the first page, peak memory, and the
// floor for PDF output: the same page content drawn straight with QPainter on a QPdfWriter.
//
// Peak memory is the process's VmHWM, reset before each benchmark (/proc/self/clear_refs);
// it includes the rows held in memory ("data_MB" is the resident size before the run).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>

#include "pallet_like_report.h"
#include "platform/report/display_format.h"
#include "platform/report/document.h"
#include "platform/report/pdf_output.h"
#include "platform/report/text_metrics.h"
#include "platform/report/viewer/report_viewer.h"
#include "straight_pallets.h"

using namespace bench_report;

namespace {

// The key carries its colon, as in "VmHWM:", and has to start the line. stod skips the blanks
// after it and stops at the unit, so "VmHWM:  204800 kB" gives 204800 / 1024 = 200 MB. A key that
// is not found gives 0.
double statusMb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) / 1024.0;
    return 0.0;
}

// Writing 5 makes Linux set the peak back to the present resident size. The temporary stream
// closes at the end of the statement, so the write is out before the benchmark goes on.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Builds the rows of a size on its first call and keeps them until the process ends, so the
// pointers handed to the reports stay valid and a repeated benchmark does not pay for them again.
// Sizes built earlier stay in memory and count in the data_MB of later benchmarks.
const MemoryPipeline& rowsFor(int count) {
    static std::map<int, std::unique_ptr<MemoryPipeline>> cache;
    auto& rows = cache[count];
    if (!rows) rows = palletRows(count);
    return *rows;
}

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// "pdf/20000" -> wall and process CPU seconds of the last iteration. The ratio uses CPU time,
// which other work on a shared machine disturbs less.
struct Seconds {
    double wall = 0;
    double cpu = 0;
};
// Filled by the two PDF benchmarks and read by main once they have run; a benchmark that was
// filtered out leaves no key.
std::map<std::string, Seconds> seconds;

// Adds up the time of all threads, so it can exceed the wall time when work runs in parallel.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

class Stopwatch {
  public:
    Stopwatch() : cpu_(cpuSeconds()) { wall_.start(); }
    Seconds elapsed() const { return {wall_.nsecsElapsed() / 1e9, cpuSeconds() - cpu_}; }

  private:
    QElapsedTimer wall_;
    double cpu_;
};

// Call it after the loop, since the peak is read here; dataMb has to be taken before resetPeak().
void recordMemory(benchmark::State& state, double dataMb) {
    state.counters["data_MB"] = dataMb;
    state.counters["peak_MB"] = statusMb("VmHWM:");
}

void BM_Paginate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Report report;
    definePalletLike(report);
    report.setPipeline(&rowsFor(count));
    const double dataMb = statusMb("VmRSS:");
    resetPeak();
    int pages = 0;
    for (auto _ : state) {
        // The definition and the rows are ready before the loop, so only starting a run and
        // paginating it is timed.
        const auto run = report.start();
        run->paginate();
        pages = run->pageCount();
    }
    state.counters["pages"] = pages;
    recordMemory(state, dataMb);
}

void BM_Pdf(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Report report;
    definePalletLike(report);
    report.setPipeline(&rowsFor(count));
    const QString path = scratch().filePath(QStringLiteral("engine-%1.pdf").arg(count));
    const double dataMb = statusMb("VmRSS:");
    resetPeak();
    for (auto _ : state) {
        const Stopwatch clock;
        writePdf(report, path);
        seconds["pdf/" + std::to_string(count)] = clock.elapsed();
    }
    state.counters["file_MB"] = QFile(path).size() / 1048576.0;
    recordMemory(state, dataMb);
    QFile::remove(path);
}

void BM_StraightPdf(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const MemoryPipeline& rows = rowsFor(count);
    const QString path = scratch().filePath(QStringLiteral("straight-%1.pdf").arg(count));
    const double dataMb = statusMb("VmRSS:");
    resetPeak();
    for (auto _ : state) {
        // The clock covers the counting pass as well as the drawing, because the engine's footers
        // also need the page count.
        const Stopwatch clock;
        QPdfWriter writer(path);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        StraightPallets pallets(rows, writer);
        pallets.run(nullptr, nullptr);  // page count for "Page X of Y"
        QPainter painter(&writer);
        pallets.run(&painter, &writer);
        // Finishes the PDF while the clock still runs; left to the destructor, that work would
        // fall outside the measured time.
        painter.end();
        seconds["straight/" + std::to_string(count)] = clock.elapsed();
    }
    state.counters["file_MB"] = QFile(path).size() / 1048576.0;
    recordMemory(state, dataMb);
    QFile::remove(path);
}

// Times from generate() until page 1 has been painted; building and showing the viewer stay
// outside. The loop has to process events itself, as no event loop runs here.
void BM_FirstPageInViewer(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Report report;
    definePalletLike(report);
    report.setPipeline(&rowsFor(count));
    const double dataMb = statusMb("VmRSS:");
    resetPeak();
    bool paginatedAtFirstPage = false;
    for (auto _ : state) {
        ReportViewer viewer;
        viewer.resize(900, 1000);
        viewer.show();
        viewer.setReport(&report);
        QElapsedTimer clock;
        clock.start();
        viewer.generate();
        while (viewer.pageNumber() < 1) QCoreApplication::processEvents();
        viewer.viewport()->grab();  // paints the page
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        // Read before cancel(): 0 means the first page was on show while pagination was still
        // going on.
        paginatedAtFirstPage = viewer.document()->isPaginated();
        viewer.cancel();
    }
    state.counters["paginated_at_first_page"] = paginatedAtFirstPage;
    recordMemory(state, dataMb);
}

BENCHMARK(BM_Paginate)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPageInViewer)
    ->Arg(20000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// One iteration each, so the times kept in the map are those of the single run that the library
// reports.
BENCHMARK(BM_StraightPdf)->Arg(20000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pdf)->Arg(20000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is built, so the default has to be set
    // first; a value from the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A ratio needs both benchmarks of a size, so a filtered run prints no line for an incomplete
    // pair. With 3 s for the engine and 1.5 s for the floor it is 2.00.
    for (const char* count : {"20000", "100000"}) {
        const auto engine = seconds.find(std::string("pdf/") + count);
        const auto floor = seconds.find(std::string("straight/") + count);
        if (engine != seconds.end() && floor != seconds.end())
            std::printf(
                "PDF at %s rows: engine %.2f s CPU (%.2f s wall), straight QPainter %.2f s CPU "
                "(%.2f s wall), ratio %.2f CPU (%.2f wall)\n",
                count, engine->second.cpu, engine->second.wall, floor->second.cpu,
                floor->second.wall, engine->second.cpu / floor->second.cpu,
                engine->second.wall / floor->second.wall);
    }
    return 0;
}
