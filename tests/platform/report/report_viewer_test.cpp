/*
 * Drives a report viewer over a generated sample of about 200 pages and checks what it shows,
 * counts, scrolls and prints. The fixture wires rows to report and report to viewer. Generating
 * goes on inside the event loop, so tests start it and then spin events until a condition holds.
 * Printing goes through scripted dialog answers into PDF files in a temporary directory, which
 * pdfinfo and pdftotext read back; tests that need a missing tool are skipped. One test prints
 * without a viewer, straight from a report run to a QPrinter.
 */
#include "platform/report/viewer/report_viewer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "platform/report/document.h"
#include "platform/report/viewer/print_output.h"
#include "platform/report/viewer/thumbnail_strip.h"
#include "platform/ui/testing/scripted_services.h"
#include "sample_report.h"

using namespace report_test;
using platform::ui::ScriptedServices;

namespace {

// Runs the event loop until `done` holds; a generous guard against hanging, not a timing.
template <class Done>
bool spinUntil(Done done) {
    // A monotonic clock, so that a change of the system time cannot shorten or stretch the 60
    // second limit.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000) QCoreApplication::processEvents();
    // Asked again rather than reporting a timeout, so a condition met by the very last pass of
    // events still counts as success.
    return done();
}

// Takes the page count from the "Pages:" line of pdfinfo. A missing file or unreadable output
// gives no match and so -1, which no expected count equals.
int pdfPages(const QString& path) {
    QProcess info;
    info.start("pdfinfo", {path});
    info.waitForFinished(30000);
    const auto match = QRegularExpression("Pages:\\s+(\\d+)")
                           .match(QString::fromUtf8(info.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

class ReportViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        defineSample(report, true);
        // 3001 details, 3 group headers and 3 group footers of 5 mm are 3007 bands; 75 mm of a
        // page hold 15 of them, which makes about 200 pages.
        rows = sampleRows(groupedRows({1000, 1, 2000}));  // about 200 pages
        report.setPipeline(rows.get());
        // Counts the runs of the report, so that tests can tell a new run from the reuse of an
        // earlier one.
        report.setBeforePrint([this] { ++runs; });
        viewer.setReport(&report);
        viewer.resize(600, 400);
        viewer.show();
    }

    // The ASSERT leaves only this helper: on a timeout the failure is recorded, but the calling
    // test goes on.
    void generateAll() {
        viewer.generate();
        ASSERT_TRUE(spinUntil([&] { return !viewer.isGenerating(); }));
    }

    Report report;
    std::unique_ptr<MemoryPipeline> rows;
    int runs = 0;
    // Declared last and therefore destroyed first, while the report it was given by pointer still
    // exists.
    ReportViewer viewer;
};

TEST_F(ReportViewerTest, FirstPageShowsWhilePagesAreStillCounted) {
    std::vector<bool> paginatedAtPageChange;
    std::vector<QString> statuses;
    bool generated = false;
    // The page change must come once, for page 1, and while the document is not yet paginated;
    // this is what shows that the viewer does not wait for the count.
    QObject::connect(&viewer, &ReportViewer::pageChanged, [&](int page) {
        EXPECT_EQ(page, 1);
        paginatedAtPageChange.push_back(viewer.document()->isPaginated());
    });
    QObject::connect(&viewer, &ReportViewer::statusChanged,
                     [&](const QString& text) { statuses.push_back(text); });
    QObject::connect(&viewer, &ReportViewer::generated, [&] { generated = true; });

    generateAll();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(generated);
    EXPECT_EQ(paginatedAtPageChange, std::vector<bool>{false});
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_TRUE(statuses.front().startsWith("Generating page")) << statuses.front().toStdString();
    const int pages = viewer.pageCount();
    EXPECT_GT(pages, 100);
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Page 1 of %1").arg(pages));

    // The page is painted: dark text pixels on the white page.
    const QImage shot = viewer.viewport()->grab().toImage();
    // Adds one for each pixel with a grey value below 80 of 255. The threshold leaves out the
    // white page and light shades, and more than 50 hits cannot come from a blank page.
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 80;
    EXPECT_GT(dark, 50);
}

TEST_F(ReportViewerTest, NavigationStaysWithinTheCountedPages) {
    generateAll();
    const int pages = viewer.pageCount();
    std::vector<int> changes;
    QObject::connect(&viewer, &ReportViewer::pageChanged,
                     [&](int page) { changes.push_back(page); });

    // Scrolled down first, so that the return to 0 after the page change means something.
    viewer.verticalScrollBar()->setValue(50);
    viewer.nextPage();
    EXPECT_EQ(viewer.verticalScrollBar()->value(), 0);  // a new page shows from its top
    viewer.lastPage();
    viewer.nextPage();  // already on the last page
    viewer.goToPage(0);
    viewer.goToPage(pages + 10);
    viewer.priorPage();
    viewer.firstPage();
    viewer.priorPage();  // already on the first page
    // Signals come only for real changes. goToPage(0) is held to page 1 and goToPage(pages + 10)
    // to the last page, while nextPage() on the last page and priorPage() on the first add
    // nothing.
    EXPECT_EQ(changes, (std::vector<int>{2, pages, 1, pages, pages - 1, 1}));
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Page 1 of %1").arg(pages));
}

TEST_F(ReportViewerTest, ZoomModesSetTheScrollRanges) {
    viewer.setPageSpacing(30);
    const QSize visible = viewer.viewport()->size();
    const double pagePixels100 = 100.0 / 25.4 * viewer.logicalDpiX();  // 100 mm page

    viewer.setZoomPercentage(300);
    // The page at 300% plus 30 pixels of spacing on both sides. At 96 dpi, 100 mm are 377.95
    // pixels, three times that rounds to 1134, and with the spacing the content is 1194 pixels.
    const int content = static_cast<int>(std::lround(100.0 / 25.4 * viewer.logicalDpiX() * 3)) + 60;
    EXPECT_EQ(viewer.horizontalScrollBar()->maximum(),
              std::max(0, content - viewer.viewport()->width()));
    EXPECT_EQ(viewer.verticalScrollBar()->maximum(), content - viewer.viewport()->height());
    EXPECT_EQ(viewer.verticalScrollBar()->pageStep(), viewer.viewport()->height());
    EXPECT_GT(viewer.verticalScrollBar()->singleStep(), 0);

    viewer.setZoomMode(ReportViewer::ZoomMode::WholePage);
    // The page is square and the view wider than high, so the height decides. A view 400 pixels
    // high at 96 dpi would give (400 - 60) / 377.95, about 0.90.
    EXPECT_NEAR(viewer.zoomFactor(), (visible.height() - 60) / pagePixels100, 1e-9);
    EXPECT_EQ(viewer.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(viewer.horizontalScrollBar()->maximum(), 0);

    viewer.setZoomMode(ReportViewer::ZoomMode::PageWidth);
    // The viewport is measured again here, because a vertical scroll bar may now take part of its
    // width.
    EXPECT_NEAR(viewer.zoomFactor(), (viewer.viewport()->width() - 60) / pagePixels100, 1e-9);
    EXPECT_EQ(viewer.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(viewer.verticalScrollBar()->maximum(), 0);
}

TEST_F(ReportViewerTest, CancelStopsCounting) {
    // Far more rows than one slice of counting can take.
    rows = sampleRows(groupedRows({300000}));
    report.setPipeline(rows.get());
    bool generated = false;
    QObject::connect(&viewer, &ReportViewer::generated, [&] { generated = true; });
    viewer.generate();
    // Waits for the first counted pages, so that the cancel falls in the middle of the counting
    // and not before it.
    spinUntil([&] { return viewer.pageCount() > 0; });
    viewer.cancel();
    const int counted = viewer.pageCount();
    // Gives a slice of counting that was still queued the chance to run; the page count below
    // would then differ.
    QCoreApplication::processEvents();
    EXPECT_FALSE(viewer.isGenerating());
    EXPECT_FALSE(generated);
    EXPECT_EQ(viewer.pageCount(), counted);
    EXPECT_FALSE(viewer.document()->isPaginated());
    EXPECT_EQ(viewer.statusText(),
              QStringLiteral("Generation cancelled after %1 pages").arg(counted));
}

TEST_F(ReportViewerTest, PrintingRunsTheReportAgainThroughThePrintDialog) {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "pdfinfo missing";
    QTemporaryDir dir;
    ScriptedServices ui;
    generateAll();
    const int pages = viewer.pageCount();

    const QString printed = dir.filePath("printed.pdf");
    // Pages 2 to 4, so three pages are expected in the file.
    ui.answerPrintDialog({true, 2, 4, printed});
    EXPECT_TRUE(viewer.print());
    ASSERT_EQ(ui.printDialogs().size(), 1u);
    EXPECT_EQ(ui.printDialogs()[0].minPage, 1);
    EXPECT_EQ(ui.printDialogs()[0].maxPage, pages);
    EXPECT_TRUE(ui.printDialogs()[0].allowPageRange);
    EXPECT_EQ(pdfPages(printed), 3);

    ScriptedServices::PrintAnswer cancelled;
    cancelled.accepted = false;
    ui.answerPrintDialog(cancelled);
    EXPECT_FALSE(viewer.print());
    // The cancelled print counts as a run too: the report is started and its pages counted before
    // the dialog is asked.
    EXPECT_EQ(runs, 3);  // the screen run and two printer runs

    // The PDF file device, without a dialog.
    const QString file = dir.filePath("file.pdf");
    report.setDeviceType("PDFFile");
    report.setOutputFileName(file);
    report.setShowPrintDialog(false);
    EXPECT_TRUE(printReport(report));
    EXPECT_EQ(runs, 4);
    EXPECT_EQ(pdfPages(file), pages);

    // The screen device opens a modal preview that generates its pages.
    report.setDeviceType("Screen");
    // Set before printReport(), which opens the preview itself. The handler waits for the
    // preview's pages and then closes the window, ending the modal preview.
    ui.onNextModal([&](QWidget& window) {
        auto* preview = window.findChild<ReportViewer*>();
        ASSERT_NE(preview, nullptr);
        spinUntil([&] { return !preview->isGenerating(); });
        EXPECT_EQ(preview->pageCount(), pages);
        window.close();
    });
    EXPECT_TRUE(printReport(report));
    EXPECT_EQ(runs, 5);
}

}  // namespace

namespace {

// The "Page X of Y" texts of a PDF, page by page.
QStringList pageNumbers(const QString& path) {
    // The final "-" sends the text to standard output. Only X of "Page X of Y" is kept, so the
    // list shows the order and the repeats of the printed pages.
    QProcess text;
    text.start("pdftotext", {"-layout", path, "-"});
    text.waitForFinished(30000);
    QStringList numbers;
    static const QRegularExpression page("Page (\\d+) of \\d+");
    for (auto it = page.globalMatch(QString::fromUtf8(text.readAllStandardOutput())); it.hasNext();)
        numbers << it.next().captured(1);
    return numbers;
}

// Printing honours the dialog's range, copies and order, and printing to a file replaces the
// old file only when every page is out.
TEST(PrintOutput, RangeCopiesAndOrderThenACancelledPrintKeepsTheOldFile) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext missing";
    Report report;
    defineSample(report, false);
    const auto rows = sampleRows(groupedRows({40}));  // 3 pages
    report.setPipeline(rows.get());
    QTemporaryDir dir;
    const QString path = dir.filePath("printed.pdf");

    // A `from` of 0 leaves the printer's range unset, which prints the whole report.
    struct Case {
        const char* name;
        int from, to, copies;
        bool collate, lastFirst;
        QStringList pages;
    };
    // The cases write to the same path, so each after the first also replaces an existing file.
    // The file of the last case stays as the old file for the cancelled print below.
    for (const Case& c :
         {Case{"all pages", 0, 0, 1, true, false, {"1", "2", "3"}},
          Case{"2 to 3, last first", 2, 3, 1, true, true, {"3", "2"}},
          Case{"two collated copies", 2, 3, 2, true, false, {"2", "3", "2", "3"}},
          Case{"two copies, not collated", 2, 3, 2, false, false, {"2", "2", "3", "3"}}}) {
        SCOPED_TRACE(c.name);
        const auto run = report.start();
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(report, printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        if (c.from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(c.from, c.to);
        }
        printer.setCopyCount(c.copies);
        printer.setCollateCopies(c.collate);
        printer.setPageOrder(c.lastFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        printDocument(*run, printer);
        EXPECT_EQ(pageNumbers(path), c.pages);
        EXPECT_EQ(printer.outputFileName(), path) << "the printer keeps the user's file name";
    }

    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const auto run = report.start();
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(report, printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    EXPECT_THROW(printDocument(*run, printer,
                               [](const ProgressStep& step) {
                                   // Counting may finish and page 1 may print; the first later
                                   // step with page 2 or higher returns false, and printDocument()
                                   // throws Cancelled with the output part done.
                                   return step.stage == ProgressStep::Stage::Counting ||
                                          step.page < 2;
                               }),
                 Cancelled);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Hidden files are listed too, so a partial file left beside the old one would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"printed.pdf"});
}

}  // namespace

namespace {

// Thumbnails are drawn only as they come into view, and a click shows that page.
TEST_F(ReportViewerTest, ThumbnailsAreDrawnOnDemandAndAClickShowsThePage) {
    platform::report::ThumbnailStrip strip(&viewer);
    strip.resize(strip.width(), 400);
    strip.show();
    generateAll();
    ASSERT_GT(viewer.pageCount(), 100);
    strip.repaint();
    EXPECT_GT(strip.renderedCount(), 0);
    EXPECT_LE(strip.renderedCount(), 4) << "only what is in view";

    // pageAt() counts from 0 while the viewer's page numbers count from 1, hence the + 1 here and
    // the - 1 at the end.
    const int second = strip.pageAt(QPoint(10, 10)) + 1;
    ASSERT_EQ(second, 0 + 1);
    // Moves down in steps of 10 pixels until the point has left the first thumbnail; the click
    // there must show page 2.
    QPoint below(10, 10);
    while (strip.pageAt(below) == 0) below.ry() += 10;
    QTest::mouseClick(strip.viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(viewer.pageNumber(), 2);

    viewer.lastPage();
    strip.repaint();
    // The count is cumulative: up to 4 thumbnails from the top and up to 4 more at the end.
    // Drawing the pages passed over by the jump would push it far beyond 8.
    EXPECT_LE(strip.renderedCount(), 8) << "scrolled to the last page, still only what was seen";
    EXPECT_EQ(strip.pageAt(QPoint(10, strip.viewport()->height() - 30)), viewer.pageCount() - 1);
}

}  // namespace
