#pragma once
// A banded report definition: the page, the bands with their elements, the groups, the data
// pipeline, the start-of-run event and the output settings. Building one:
//
//   Report report;
//   report.page().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
//   report.header().setHeight(20);
//   report.header().add<Label>("ppTitle", {0, 0, 80, 6}).setCaption("Stock");
//   Group& chamber = report.addGroup("ppGroup1", "CHAMBER_CODE");
//   report.detail().setHeight(4.233);
//   report.detail().add<DataField>("ppDBText1", {1, 0.5, 18, 3.7}).setFieldName("PALLET");
//   report.setPipeline(&rows);
//   report.element<Label>("ppTitle").setCaption("Stock of today");
//   writePdf(report, "/tmp/stock.pdf");   // or the viewer, or printReport()
//
// All lengths are millimetres. The report does not own its pipeline. UI thread only.

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/report/band.h"
#include "platform/report/data_pipeline.h"
#include "platform/report/report_error.h"

namespace platform::report {

class Document;

struct PageSetup {
    enum class Orientation { Portrait, Landscape };

    QSizeF paperSize{210.0, 297.0};  // portrait width and height, millimetres (A4)
    Orientation orientation = Orientation::Portrait;
    QMarginsF margins{6.35, 6.35, 6.35, 6.35};  // left, top, right, bottom

    // The page as printed, after orientation.
    QSizeF pageSize() const;
    QRectF printableRect() const;
};

// Where a run of the report goes when it is printed by printReport (viewer library) or
// writePdf. The names are those of setDeviceType.
enum class Device { Screen, Printer, PdfFile };

class Report {
  public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    PageSetup& page() { return page_; }
    const PageSetup& page() const { return page_; }

    // Printed at the top of every page.
    Band& header() { return header_; }
    const Band& header() const { return header_; }
    // Printed once per row.
    Band& detail() { return detail_; }
    const Band& detail() const { return detail_; }
    // Printed on every page directly below the last band printed on it.
    Band& pageSummary() { return pageSummary_; }
    const Band& pageSummary() const { return pageSummary_; }
    // Printed at the bottom of every page.
    Band& footer() { return footer_; }
    const Band& footer() const { return footer_; }

    // Adds a group inside the groups added before it.
    Group& addGroup(const QString& name, const QString& breakField);
    int groupCount() const { return static_cast<int>(groups_.size()); }
    Group& group(int level) { return *groups_.at(level); }
    const Group& group(int level) const { return *groups_.at(level); }
    // The level of the group called `name`, or -1.
    int groupLevel(const QString& name) const;

    // The element called `name` in any band, or nullptr.
    Element* findElement(const QString& name) const;
    // The element called `name`, which must exist and be a T; ReportError otherwise.
    template <class T>
    T& element(const QString& name) const {
        Element* found = findElement(name);
        if (!found) throw ReportError("report element not found: " + name.toStdString());
        T* typed = dynamic_cast<T*>(found);
        if (!typed)
            throw ReportError("report element " + name.toStdString() + " is a " +
                              kindName(found->kind()).toStdString());
        return *typed;
    }

    // Every band, in printing order: header, group headers (outermost first), detail, group
    // footers (innermost first), page summary, footer.
    std::vector<const Band*> bands() const;

    // The rows; nullptr prints as a report without rows. Not owned.
    void setPipeline(const DataPipeline* pipeline) { pipeline_ = pipeline; }
    const DataPipeline* pipeline() const { return pipeline_; }

    // Called at the start of every run, before the pages are counted: for the screen, the
    // printer and files alike. It may change elements and bands. Exceptions propagate out of
    // the call that started the run.
    void setBeforePrint(std::function<void()> handler) { beforePrint_ = std::move(handler); }

    // Starts a run: calls BeforePrint and returns the run, not yet paginated. The report and
    // its pipeline must outlive the run.
    std::unique_ptr<Document> start();

    // Date-time patterns of the application for date fields without a display format.
    const QString& dateFormat() const { return dateFormat_; }
    void setDateFormat(const QString& pattern) { dateFormat_ = pattern; }
    const QString& timeFormat() const { return timeFormat_; }
    void setTimeFormat(const QString& pattern) { timeFormat_ = pattern; }

    // Output settings.
    Device device() const { return device_; }
    void setDevice(Device device) { device_ = device; }
    // "Screen", "Printer" or "PDFFile" (letter case ignored); ReportError for other names.
    QString deviceType() const;
    void setDeviceType(const QString& name);
    // The file written by the "PDFFile" device.
    const QString& outputFileName() const { return outputFileName_; }
    void setOutputFileName(const QString& path) { outputFileName_ = path; }
    // Whether printing shows the print dialog first.
    bool showPrintDialog() const { return showPrintDialog_; }
    void setShowPrintDialog(bool show) { showPrintDialog_ = show; }
    // The print job's and the PDF's title.
    const QString& documentName() const { return documentName_; }
    void setDocumentName(const QString& name) { documentName_ = name; }
    // The title and author of a document written from the report (the PDF's metadata); an
    // empty title falls back to the document name.
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    const QString& author() const { return author_; }
    void setAuthor(const QString& author) { author_ = author; }
    // Whether a preview of the report shows the strip of page thumbnails.
    bool showThumbnails() const { return showThumbnails_; }
    void setShowThumbnails(bool show) { showThumbnails_ = show; }
    // The printer by name; empty: the default printer.
    const QString& printerName() const { return printerName_; }
    void setPrinterName(const QString& name) { printerName_ = name; }

  private:
    friend class Band;
    void checkNewName(const QString& name) const;

    PageSetup page_;
    Band header_;
    Band detail_;
    Band pageSummary_;
    Band footer_;
    std::vector<std::unique_ptr<Group>> groups_;
    const DataPipeline* pipeline_ = nullptr;
    std::function<void()> beforePrint_;
    QString dateFormat_ = QStringLiteral("dd/mm/yyyy");
    QString timeFormat_ = QStringLiteral("hh:nn:ss");
    Device device_ = Device::Screen;
    QString outputFileName_;
    bool showPrintDialog_ = true;
    QString documentName_ = QStringLiteral("Report");
    QString printerName_;
    QString title_;
    QString author_;
    bool showThumbnails_ = false;
};

}  // namespace platform::report
