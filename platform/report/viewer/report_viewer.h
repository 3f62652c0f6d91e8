#pragma once
// The screen viewer: shows one page of a run at a time, with page navigation, zoom, the space
// around the page, scroll bars and a status text, and prints the report.
//
//   ReportViewer viewer(window);
//   viewer.setReport(&report);      // not owned
//   viewer.generate();              // BeforePrint, then pages counted from the event loop
//   connect(&viewer, &ReportViewer::pageChanged, ...);
//
// Generation counts the pages in short slices from the event loop, so the window stays
// responsive; the first page shows as soon as it is counted, and the status text tells the
// progress, in the module's language. Page numbers here are 1-based absolute page numbers. The
// scroll bars are the widget's own (verticalScrollBar(), horizontalScrollBar()): their single step
// is the line increment, and their maximum is the scroll range minus the visible part, so the
// bottom of the page is the vertical maximum. UI thread only.

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <memory>

#include "platform/report/progress.h"

namespace platform::report {

class Document;
class Report;

class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT
  public:
    enum class ZoomMode { PageWidth, WholePage, Percentage };

    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    // The report to show; not owned. Drops the current run.
    void setReport(Report* report);
    Report* report() const { return report_; }

    // Starts a run (BeforePrint; its exceptions and ReportError propagate from here) and counts
    // its pages in slices. Errors while counting go to the application's exception handler and
    // stop the generation.
    void generate();
    // Stops counting; the pages counted so far stay viewable.
    void cancel();
    bool isGenerating() const { return sliceTimer_.isActive(); }
    // The current run, or nullptr.
    const Document* document() const { return document_.get(); }

    // The page shown, 1-based; 0 before the first page is counted.
    int pageNumber() const { return pageIndex_ + 1; }
    // Pages counted so far.
    int pageCount() const;

    // Navigation keeps the horizontal scroll position and shows the top of the new page.
    // Numbers outside the counted pages go to the nearest counted page.
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void goToPage(int number);

    ZoomMode zoomMode() const { return zoomMode_; }
    void setZoomMode(ZoomMode mode);
    // Percentage of the page's real size on the screen; switches to ZoomMode::Percentage.
    int zoomPercentage() const { return zoomPercentage_; }
    void setZoomPercentage(int percent);
    // The zoom in effect, 1.0 for 100%, whatever the mode.
    double zoomFactor() const;
    // Dots per inch the page shown is drawn at: the zoom in effect on the screen's resolution.
    int renderDpi() const;

    // Pixels of background around the page.
    int pageSpacing() const { return spacing_; }
    void setPageSpacing(int pixels);

    QString statusText() const { return status_; }

    // Prints the report on the printer with the print dialog (a new run). False when the
    // dialog was cancelled or there is no report. `progress` as for printReport.
    bool print(const Progress& progress = {});

  signals:
    void pageChanged(int pageNumber);
    void statusChanged(const QString& text);
    // The zoom mode or percentage changed (from code, or by Ctrl with the wheel).
    void zoomChanged();
    // All pages are counted.
    void generated();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // The wheel scrolls the page and, at its top or bottom edge, turns to the previous or next
    // page; with Ctrl it zooms in or out by 10 percent (10 to 400).
    void wheelEvent(QWheelEvent* event) override;

  private:
    void paginateSlice();
    void setZoom(ZoomMode mode, int percent);
    void setStatus(const QString& text);
    void showPage(int index);
    void updateScrollBars();
    QSizeF pageSizeMm() const;
    QSize pagePixels() const;
    const QImage& pageImage();

    Report* report_ = nullptr;
    std::unique_ptr<Document> document_;
    QTimer sliceTimer_;
    int pageIndex_ = -1;
    ZoomMode zoomMode_ = ZoomMode::PageWidth;
    int zoomPercentage_ = 100;
    int spacing_ = 10;
    QString status_;
    QImage image_;  // the page shown, as last rendered
    struct ImageKey {
        int index = -1;
        int dpi = 0;
        bool paginated = false;
        qreal ratio = 0;
        bool operator==(const ImageKey&) const = default;
    } imageKey_;
};

}  // namespace platform::report
