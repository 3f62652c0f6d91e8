#pragma once
// One run of a report: its pagination and its pages, laid out on demand.
//
// Pagination walks the rows once and keeps a small record per page (where the page starts
// and the sums at that point); it places nothing and measures text only for elements that
// stretch. A page is laid out again from its record whenever it is needed, so memory does not
// grow with the pages beyond that record. Pagination can run in slices (paginate(rows)) so a
// viewer can show the first pages while the rest are counted.
//
//   std::unique_ptr<Document> run = report.start();   // calls BeforePrint
//   run->paginate();
//   for (int i = 0; i < run->pageCount(); ++i) { ...; run->paintPage(i, painter); }
//
// The report and its pipeline must outlive the run and keep their bands and rows. UI thread
// only.

#include <QDateTime>
#include <climits>
#include <memory>
#include <vector>

#include "platform/report/page_model.h"
#include "platform/report/row_cursor.h"

class QPainter;

namespace platform::report {

class PageFlow;
class Report;

class Document {
  public:
    // Prefer Report::start(), which calls BeforePrint first. ReportError when a field or
    // group name of the report does not resolve against its pipeline.
    explicit Document(const Report& report);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const Report& report() const { return report_; }

    // Continues pagination by whole pages until at least `rows` more rows are placed or the
    // report ends. Returns isPaginated().
    bool paginate(int rows = INT_MAX);
    bool isPaginated() const { return finished_; }
    // Pages counted so far; the page count once isPaginated().
    int pageCount() const { return static_cast<int>(starts_.size()); }
    int rowCount() const;
    // Rows placed on the pages counted so far.
    int rowsPaginated() const;

    // The date and time printed by PrintDateTime system values: the start of the run unless
    // set.
    QDateTime printDateTime() const;
    void setPrintDateTime(const QDateTime& when);

    // What page `index` (0-based, below pageCount()) draws where. System values showing the
    // page count use pageCount() as it stands.
    PageModel layoutPage(int index) const;

    // Draws page `index` with `painter`, whose device decides the resolution: millimetres are
    // converted with the device's logical dots per inch, from the painter's current origin
    // (the paper's top left corner).
    void paintPage(int index, QPainter& painter) const;

  private:
    const Report& report_;
    std::unique_ptr<PageFlow> flow_;
    std::vector<Cursor> starts_;
    std::vector<double> startSums_;  // pageCount() x sum count, row-major
    Cursor next_;
    std::vector<double> nextSums_;
    bool finished_ = false;
};

// Paints a laid-out page; the same conversion as Document::paintPage.
void paintPageModel(const PageModel& page, QPainter& painter);

}  // namespace platform::report
