/*
 * Takes a report from its device setting to finished output. With a printer or the print dialog
 * involved, printThrough sets up the QPrinter, starts a run, counts its pages, lets the user
 * choose and hands the run to printDocument. That turns the printer's range, order and copies into
 * one list of page indexes, which is either painted page by page or written as a PDF. The order
 * matters: the dialog needs the page count, and the list can be built only after the dialog has
 * changed the printer.
 */
#include "platform/report/viewer/print_output.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "platform/report/document.h"
#include "platform/report/pdf_output.h"
#include "platform/report/report.h"
#include "platform/report/viewer/report_viewer.h"
#include "platform/ui/ui_services.h"

namespace platform::report {

void setUpPrinter(const Report& report, QPrinter& printer) {
    // A printer name would switch a PDF printer back to the native format.
    if (!report.printerName().isEmpty() && printer.outputFormat() == QPrinter::NativeFormat)
        printer.setPrinterName(report.printerName());
    printer.setDocName(report.documentName());
    printer.setFullPage(true);
    printer.setPageLayout(reportPageLayout(report));
}

namespace {

// The page indexes to print, in order: the printer's range (1-based, clipped to the run),
// last page first when asked, and the copies the printer does not make itself, collated or not.
std::vector<int> pageSequence(const Document& document, const QPrinter& printer) {
    int first = 0;
    int last = document.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage() - 1);
        // Pages 3 to 20 of a 10 page run give indexes 2 to 9. A last page below the first counts
        // as the first, so 5 to 2 prints page 5 alone. A first page past the end of the run leaves
        // the list empty.
        last = std::min(last, std::max(printer.toPage(), printer.fromPage()) - 1);
    }
    std::vector<int> pages;
    for (int index = first; index <= last; ++index) pages.push_back(index);
    if (printer.pageOrder() == QPrinter::LastPageFirst) std::reverse(pages.begin(), pages.end());
    // A printer that makes the copies itself gets each page once; repeating pages here as well
    // would multiply the copies.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    std::vector<int> sequence;
    // Two copies of pages 1 and 2 become indexes 0, 1, 0, 1 when collated and 0, 0, 1, 1 when not.
    if (printer.collateCopies()) {
        for (int c = 0; c < copies; ++c)
            sequence.insert(sequence.end(), pages.begin(), pages.end());
    } else {
        for (int page : pages) sequence.insert(sequence.end(), static_cast<size_t>(copies), page);
    }
    return sequence;
}

void paintSequence(const Document& document, QPrinter& printer, const Progress& progress) {
    const std::vector<int> sequence = pageSequence(document, printer);
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError("cannot open the printer " + printer.printerName().toStdString());
    for (size_t i = 0; i < sequence.size(); ++i) {
        // Opening the painter already starts the first sheet, so a new one is asked for only
        // between pages; doing it before the first would put out a blank sheet.
        if (i > 0) printer.newPage();
        document.paintPage(sequence[i], painter);
        try {
            reportProgress(progress, ProgressStep::Stage::Writing, static_cast<int>(i) + 1,
                           static_cast<int>(sequence.size()));
        } catch (const Cancelled&) {
            // The progress callback stops the job by throwing. Aborting first keeps the painter's
            // destructor from finishing the job as a normal one.
            printer.abort();
            throw;
        }
    }
    // Ending the painter closes the job, so an error that arises after the last page is painted
    // can still be reported here.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw ReportError("the printer " + printer.printerName().toStdString() +
                          " did not take the pages");
}

}  // namespace

void printDocument(Document& document, QPrinter& printer, const Progress& progress) {
    paginate(document, progress);
    const QString target = printer.outputFileName();
    // A PDF printer without a file name has no target for writePdfPages, so it is painted like any
    // other printer.
    if (printer.outputFormat() != QPrinter::PdfFormat || target.isEmpty()) {
        paintSequence(document, printer, progress);
        return;
    }
    // Printing to a file writes the PDF a direct export writes (title, author, XMP), of the
    // chosen pages and copies on the chosen paper, and replaces the file only when complete.
    const QPageLayout chosen = printer.pageLayout();
    writePdfPages(document, target, pageSequence(document, printer),
                  QPageLayout(chosen.pageSize(), chosen.orientation(), QMarginsF(0, 0, 0, 0)),
                  progress);
}

namespace {

bool runDialog(const Document& document, QPrinter& printer, QWidget* parent) {
    ui::PrintDialogOptions options;
    options.allowPageRange = true;
    options.allowPrintToFile = true;
    options.minPage = 1;
    options.maxPage = std::max(1, document.pageCount());
    // A wait cursor of the run around this call is not the dialog's.
    const bool waiting = QGuiApplication::overrideCursor() != nullptr;
    // Override cursors form a stack: the arrow is pushed over the wait cursor and popped by
    // Restore, also when the dialog throws. Without a wait cursor nothing is pushed, so nothing
    // may be popped.
    if (waiting) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    struct Restore {
        bool waiting;
        ~Restore() {
            if (waiting) QGuiApplication::restoreOverrideCursor();
        }
    } restore{waiting};
    return ui::services().printDialog(printer, options, parent);
}

// Cancelling the dialog returns false before anything is painted or written, though the run has
// already been started and counted by then.
bool printThrough(Report& report, QPrinter& printer, QWidget* parent, const Progress& progress) {
    setUpPrinter(report, printer);
    const std::unique_ptr<Document> run = report.start();
    paginate(*run, progress);
    if (report.showPrintDialog()) {
        // No progress window over the dialog: it steps aside while the user chooses.
        reportProgress(progress, ProgressStep::Stage::Asking, run->pageCount(), run->pageCount());
        if (!runDialog(*run, printer, parent)) return false;
    }
    printDocument(*run, printer, progress);
    return true;
}

// The pages are not counted by generate() itself: it starts a timer whose slices run in the event
// loop of the modal window. An exception from starting the run leaves before the window opens.
// Closing the window destroys the viewer, its child, and with it the run.
void preview(Report& report, QWidget* parent) {
    QDialog window(parent);
    window.setWindowTitle(report.documentName());
    window.resize(900, 1000);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* viewer = new ReportViewer(&window);
    layout->addWidget(viewer);
    viewer->setReport(&report);
    viewer->generate();
    ui::services().runModal(window);
}

}  // namespace

bool printOnPrinter(Report& report, QWidget* parent, const Progress& progress) {
    QPrinter printer(QPrinter::HighResolution);
    return printThrough(report, printer, parent, progress);
}

bool printOnPrinter(Report& report, QPrinter& printer, QWidget* parent, const Progress& progress) {
    return printThrough(report, printer, parent, progress);
}

bool printReport(Report& report, QWidget* parent, const Progress& progress) {
    switch (report.device()) {
        case Device::Printer:
            return printOnPrinter(report, parent, progress);
        case Device::PdfFile: {
            if (!report.showPrintDialog()) {
                writePdf(report, report.outputFileName(), progress);
                return true;
            }
            // With the format already PDF, setUpPrinter leaves the report's printer name out,
            // which would otherwise undo the format.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(report.outputFileName());
            return printThrough(report, printer, parent, progress);
        }
        case Device::Screen:
            preview(report, parent);
            return true;
    }
    // Reached only with a device value that none of the cases handles.
    return false;
}

}  // namespace platform::report
