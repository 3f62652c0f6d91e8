#include "platform/report/viewer/print_output.h"

#include <QDialog>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QVBoxLayout>
#include <algorithm>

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
    const PageSetup& setup = report.page();
    printer.setPageLayout(QPageLayout(QPageSize(setup.paperSize, QPageSize::Millimeter),
                                      setup.orientation == PageSetup::Orientation::Portrait
                                          ? QPageLayout::Portrait
                                          : QPageLayout::Landscape,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

void printDocument(Document& document, QPrinter& printer) {
    document.paginate();
    int first = 0;
    int last = document.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage() - 1);
        last = std::min(last, std::max(printer.toPage(), printer.fromPage()) - 1);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError("cannot open the printer " + printer.printerName().toStdString());
    for (int index = first; index <= last; ++index) {
        if (index > first) printer.newPage();
        document.paintPage(index, painter);
    }
    painter.end();
}

namespace {

bool runDialog(const Document& document, QPrinter& printer, QWidget* parent) {
    ui::PrintDialogOptions options;
    options.allowPageRange = true;
    options.allowPrintToFile = true;
    options.minPage = 1;
    options.maxPage = std::max(1, document.pageCount());
    return ui::services().printDialog(printer, options, parent);
}

bool printThrough(Report& report, QPrinter& printer, QWidget* parent) {
    setUpPrinter(report, printer);
    const std::unique_ptr<Document> run = report.start();
    run->paginate();
    if (report.showPrintDialog() && !runDialog(*run, printer, parent)) return false;
    printDocument(*run, printer);
    return true;
}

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

bool printOnPrinter(Report& report, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    return printThrough(report, printer, parent);
}

bool printReport(Report& report, QWidget* parent) {
    switch (report.device()) {
        case Device::Printer:
            return printOnPrinter(report, parent);
        case Device::PdfFile: {
            if (!report.showPrintDialog()) {
                writePdf(report, report.outputFileName());
                return true;
            }
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(report.outputFileName());
            return printThrough(report, printer, parent);
        }
        case Device::Screen:
            preview(report, parent);
            return true;
    }
    return false;
}

}  // namespace platform::report
