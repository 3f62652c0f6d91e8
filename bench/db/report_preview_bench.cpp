// From the click to the first preview page: the general pallet list window with its defaults
// and company 1 (--company) on a generated plant (100,000 pallets unless --pallets says otherwise,
// kept in $PALLET_BENCH_DATA or bench-data/ as the report query benchmark keeps them), "Visualiza"
// clicked, and the clock stopped when the preview shows its first page painted. Reports, per run,
// the time until the report query is open (the preview window appears) and until page 1 is on
// screen; then medians.
//
// The floor, run after each click (interleaved): the same first page the plain way, with no
// project code (bench/report/plain_pallet_list.h): the best hand-written SQLite statement for the
// window's default request (option F, allocated addresses, active labels, the company) read
// into plain structs, the pages counted ("Page 1 of N" needs their number) and page 1 drawn with
// plain QPainter calls on an image of the page at the screen's 96 dpi. The statement is the
// lots-first form, the fastest of those tried (see bench_batch_pdf.cpp). The ratio is of
// processor times, preview / floor. Memory at the end, in MB: resident and private (anonymous)
// separately (resident includes the pages of the plant that the database maps).
//
// Run: bench_report_preview [--runs N] [--pallets N] [--company N]      (offscreen unless
// QT_QPA_PLATFORM is set)
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "bench/bench_plant.h"
#include "bench/report/plain_pallet_list.h"
#include "module/forms/U_Preview.h"
#include "module/library/Library.h"
#include "module/reports/pallets/U_RRelacaoGeralPallets.h"
#include "plantdb/database.h"
#include "plantdb/sqlite/plant_server.h"
#include "platform/db/connection.h"
#include "platform/db/sqlite/server_extension.h"
#include "platform/report/viewer/report_viewer.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/scripted_services.h"

namespace {

using bench::kPassword;
using bench::kUser;

// Milliseconds of processor time of the whole process (the report window works on one thread;
// the rest is Qt's own): on a shared machine a steadier measure than the wall clock.
double cpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int run(int argc, char** argv) {
    int runs = 3, pallets = 100000, company = 1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--pallets") && i + 1 < argc)
            pallets = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--company") && i + 1 < argc)
            company = std::atoi(argv[++i]);
        else
            throw std::runtime_error(std::string("unknown argument: ") + argv[i]);
    }
    plantdb::PlantServer server;
    platform::db::sqlite::setServerExtension(&server);
    const std::string path = bench::plantPath(pallets);
    auto connection = platform::db::openConnection({"ORACLE", path, kUser, kPassword});
    const platform::db::Handle handle = platform::db::publishConnection(connection);

    if (!module::startup()) throw std::runtime_error("module start-up failed");
    module::dbSync(handle);
    auto* window = module::application()->create<TF_RRelacaoGeralPallets>();
    platform::ui::showActive(*window);
    const int item = window->DBLookupComboBox1->findData(static_cast<double>(company));
    if (item < 0) throw std::runtime_error("no such company in the window's list");
    window->DBLookupComboBox1->setCurrentIndex(item);

    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(raw, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
    const plain_pallets::PlainRequest request{'F', true, company};
    int floorRows = 0;
    // The floor: from nothing to page 1 drawn, in milliseconds of processor time.
    auto floorRun = [&] {
        const double start = cpuMilliseconds();
        const std::vector<plain_pallets::PlainRow> rows =
            plain_pallets::readPlainRows(raw, request, plain_pallets::PlainForm::LotsFirst);
        plain_pallets::PlainPages pages(
            rows, request, plain_pallets::readPlainHeader(raw, request, QString::fromLatin1(kUser)),
            QDateTime::currentDateTime());
        QImage page(794, 1123, QImage::Format_ARGB32_Premultiplied);  // A4 at 96 dpi
        page.setDotsPerMeterX(3780);
        page.setDotsPerMeterY(3780);
        page.fill(Qt::white);
        QPainter painter(&page);
        pages.draw(0, painter);
        painter.end();
        floorRows = static_cast<int>(rows.size());
        return cpuMilliseconds() - start;
    };

    std::vector<double> opened, firstPage, firstPageCpu, floorCpu;
    for (int r = 0; r < runs; ++r) {
        platform::ui::ScriptedServices ui;
        QElapsedTimer clock;
        double atOpen = -1, atPage = -1, cpuAtPage = 0;
        int rows = 0;
        ui.onNextModal([&](QWidget& w) {
            atOpen = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            rows = window->Q_Relatorio.recordCount();
            auto* viewer = static_cast<TF_Preview&>(w).ppViewer1;
            // The preview generates its pages from its first focus entry; page 1 shows as soon
            // as it is laid out, while the rest are still being counted.
            QElapsedTimer limit;
            limit.start();
            while (viewer->pageNumber() < 1 && limit.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            viewer->viewport()->repaint();
            atPage = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            cpuAtPage = cpuMilliseconds();
            if (viewer->pageNumber() < 1) std::printf("run %d: no page after 60 s\n", r + 1);
            platform::ui::closeModal(w, 0);
        });
        const double cpuAtClick = cpuMilliseconds();
        clock.start();
        QTest::mouseClick(window->B_Visualiza, Qt::LeftButton);
        if (atOpen < 0) throw std::runtime_error("the preview did not open");
        std::printf(
            "run %d: company %s, %d rows; query open and preview shown %.0f ms, first page painted "
            "%.0f ms "
            "(%.0f ms of processor time)\n",
            r + 1, qPrintable(window->DBLookupComboBox1->currentText()), rows, atOpen, atPage,
            cpuAtPage - cpuAtClick);
        std::fflush(stdout);
        opened.push_back(atOpen);
        firstPage.push_back(atPage);
        firstPageCpu.push_back(cpuAtPage - cpuAtClick);
        floorCpu.push_back(floorRun());
        std::printf("run %d: floor, %d rows, first page drawn in %.0f ms of processor time\n",
                    r + 1, floorRows, floorCpu.back());
    }
    sqlite3_close(raw);
    std::printf(
        "\n%d pallets, window defaults, company %d: median %.0f ms to the preview, %.0f ms to the "
        "first page (%.0f ms of processor time)\n",
        pallets, company, median(opened), median(firstPage), median(firstPageCpu));
    std::printf("floor %.0f ms of processor time; ratio preview / floor %.2f\n", median(floorCpu),
                median(firstPageCpu) / median(floorCpu));
    double resident = bench::statusMb("VmRSS:"), privateMb = 0;
    std::ifstream rollup("/proc/self/smaps_rollup");
    for (std::string line; std::getline(rollup, line);)
        if (line.rfind("Anonymous:", 0) == 0)
            privateMb += std::stod(line.substr(line.find(':') + 1)) / 1024.0;
    std::printf("memory at the end: %.0f MB resident, %.0f MB private (peak resident %.0f MB)\n",
                resident, privateMb, bench::statusMb("VmHWM:"));
    module::shutdown();
    platform::db::withdrawHandle(handle);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report_preview: %s\n", e.what());
        return 1;
    }
}
