/*
 * Counts a run's pages in timer slices and shows one of them, rendered into a cached image. A run
 * begins in generate(), and paginateSlice() then adds pages until the document is done, cancelled
 * or failed; an active timer is what "generating" means throughout. Zoom mode, viewport size and
 * page spacing determine a whole dpi in renderDpi(), from which the page's pixel size, the scroll
 * ranges and the image all follow, so they agree with each other. Changes of page or zoom only
 * adjust state and ask for a repaint; the rendering itself waits for paintEvent().
 */
#include "platform/report/viewer/report_viewer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/viewer/print_output.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"

namespace platform::report {

namespace {
// A slice of page counting: short enough to keep the window responsive.
constexpr int kSliceMilliseconds = 20;
// The clock is read only between steps, so one step of this many rows can overrun the slice when
// the rows are slow.
constexpr int kRowsPerStep = 200;
constexpr int kLineIncrement = 20;  // pixels
// Lower bound of the fitted zooms. A viewport narrower than twice the page spacing would otherwise
// give a negative factor.
constexpr double kMinimumZoom = 0.02;
constexpr int kZoomStep = 10;  // percent per wheel notch with Ctrl
constexpr int kMinimumZoomPercent = 10;
constexpr int kMaximumZoomPercent = 400;

// The status line's texts, in the module's language (English without one).
enum class Status { Generating, GeneratingPercent, Cancelled, Failed, Page };

// The rows of the table are indexed by the value of Status, so both must keep the same order.
QString localStatus(Status status) {
    // Columns in the dispatcher's language order: Portuguese, Spanish, English.
    static const char* const kTexts[][3] = {
        {"Gerando a página %1", "Generando la página %1", "Generating page %1"},
        {"Gerando a página %1 (%2%)", "Generando la página %1 (%2%)", "Generating page %1 (%2%)"},
        {"Geração cancelada após %1 páginas", "Generación cancelada tras %1 páginas",
         "Generation cancelled after %1 pages"},
        {"Geração falhou após %1 páginas", "La generación falló tras %1 páginas",
         "Generation failed after %1 pages"},
        {"Página %1 de %2", "Página %1 de %2", "Page %1 of %2"},
    };
    return ui::activeLanguageText(kTexts[static_cast<int>(status)],
                                  ui::LanguageDispatcher::English);
}
}  // namespace

ReportViewer::ReportViewer(QWidget* parent) : QAbstractScrollArea(parent) {
    // An interval of zero runs a slice each time the event loop has dealt with its pending events,
    // so input and painting get their turn between slices.
    sliceTimer_.setInterval(0);
    connect(&sliceTimer_, &QTimer::timeout, this, ui::guard(this, [this] { paginateSlice(); }));
    verticalScrollBar()->setSingleStep(kLineIncrement);
    horizontalScrollBar()->setSingleStep(kLineIncrement);
    setFocusPolicy(Qt::StrongFocus);
    updateScrollBars();
}

// Defined here because the header only declares Document, and the unique_ptr needs the complete
// type to delete it.
ReportViewer::~ReportViewer() = default;

void ReportViewer::setReport(Report* report) {
    // The timer stops before the document goes, since a slice uses the document without checking
    // it.
    sliceTimer_.stop();
    document_.reset();
    report_ = report;
    pageIndex_ = -1;
    image_ = QImage();
    imageKey_ = {};
    setStatus(QString());
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::generate() {
    if (!report_) return;
    sliceTimer_.stop();
    document_.reset();
    pageIndex_ = -1;
    // A page of the new run can have the same index, dpi and state as the cached one; without the
    // reset the old run's picture would be shown for it.
    imageKey_ = {};
    viewport()->update();
    // If starting the run throws, the viewer stays empty with the timer stopped, and generate()
    // can be called again.
    document_ = report_->start();
    setStatus(localStatus(Status::Generating).arg(1));
    sliceTimer_.start();
}

void ReportViewer::cancel() {
    if (!isGenerating()) return;
    sliceTimer_.stop();
    setStatus(localStatus(Status::Cancelled).arg(pageCount()));
}

int ReportViewer::pageCount() const { return document_ ? document_->pageCount() : 0; }

void ReportViewer::paginateSlice() {
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    try {
        // Until the first page is counted, a slice ends with it so that it shows at once.
        do {
            // Once a page is shown, the slice goes on until its time is up. Before that it also
            // ends as soon as one page is counted, so a first page finished after 3 ms is shown
            // without waiting for the remaining 17.
            done = document_->paginate(kRowsPerStep);
        } while (!done && clock.elapsed() < kSliceMilliseconds &&
                 (pageIndex_ >= 0 || pageCount() == 0));
    } catch (...) {
        sliceTimer_.stop();
        setStatus(localStatus(Status::Failed).arg(pageCount()));
        // The guard around the timer's callback receives this; the pages counted before the error
        // stay viewable.
        throw;
    }
    if (pageIndex_ < 0 && pageCount() > 0) showPage(0);
    if (done) {
        // Stopped before the signals go out, so that their receivers already see isGenerating() as
        // false.
        sliceTimer_.stop();
        setStatus(localStatus(Status::Page).arg(pageNumber()).arg(pageCount()));
        viewport()->update();  // the page count printed on the page is final now
        emit generated();
        return;
    }
    const int rows = std::max(1, document_->rowCount());
    // The product is taken in 64 bits because 100 times the row count can overflow an int from
    // about 21 million rows. With 450 of 1200 rows done it gives 37.
    const int percent = static_cast<int>(100LL * document_->rowsPaginated() / rows);
    setStatus(localStatus(Status::GeneratingPercent).arg(pageCount() + 1).arg(percent));
}

void ReportViewer::setStatus(const QString& text) {
    if (text == status_) return;
    status_ = text;
    emit statusChanged(status_);
}

void ReportViewer::showPage(int index) {
    if (pageCount() == 0) return;
    // Stepping back from the first page or forward from the last ends on the same index, and the
    // next line then returns without a signal.
    index = std::clamp(index, 0, pageCount() - 1);
    if (index == pageIndex_) return;
    pageIndex_ = index;
    verticalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    // While pages are being counted the status line belongs to the progress text.
    if (!isGenerating()) setStatus(localStatus(Status::Page).arg(pageNumber()).arg(pageCount()));
    emit pageChanged(pageNumber());
}

void ReportViewer::firstPage() { showPage(0); }
void ReportViewer::priorPage() { showPage(pageIndex_ - 1); }
void ReportViewer::nextPage() { showPage(pageIndex_ + 1); }
void ReportViewer::lastPage() { showPage(pageCount() - 1); }
void ReportViewer::goToPage(int number) { showPage(number - 1); }

// The stored percentage passes through unchanged, so a return to Percentage mode brings back the
// last one set.
void ReportViewer::setZoomMode(ZoomMode mode) { setZoom(mode, zoomPercentage_); }

void ReportViewer::setZoomPercentage(int percent) {
    setZoom(ZoomMode::Percentage, std::max(1, percent));
}

void ReportViewer::setZoom(ZoomMode mode, int percent) {
    const bool changed =
        mode != zoomMode_ || (mode == ZoomMode::Percentage && percent != zoomPercentage_);
    zoomMode_ = mode;
    zoomPercentage_ = percent;
    updateScrollBars();
    viewport()->update();
    if (changed) emit zoomChanged();
}

void ReportViewer::setPageSpacing(int pixels) {
    spacing_ = std::max(0, pixels);
    updateScrollBars();
    viewport()->update();
}

QSizeF ReportViewer::pageSizeMm() const {
    return report_ ? report_->page().pageSize() : PageSetup().pageSize();
}

// Fitting an A4 page to the width of a 1000 pixel viewport at 96 dpi with a spacing of 10: the
// page is 793.7 pixels wide at full size and 980 are free, so the factor is 1.235.
double ReportViewer::zoomFactor() const {
    if (zoomMode_ == ZoomMode::Percentage) return zoomPercentage_ / 100.0;
    const double pixelsPerMm = logicalDpiX() / 25.4;
    const QSizeF page = pageSizeMm() * pixelsPerMm;
    const double byWidth = (viewport()->width() - 2.0 * spacing_) / page.width();
    const double byHeight = (viewport()->height() - 2.0 * spacing_) / page.height();
    const double factor = zoomMode_ == ZoomMode::PageWidth ? byWidth : std::min(byWidth, byHeight);
    return std::max(kMinimumZoom, factor);
}

int ReportViewer::renderDpi() const {
    // Rounded down when fitting, so that the page never outgrows the space it was fitted to.
    const double dpi = logicalDpiX() * zoomFactor();
    // That factor of 1.235 gives 118.5 dpi. At 118 the page is 976 pixels wide and fits the 980
    // available; rounded to 119 it would take 984 and bring up a scroll bar.
    const long whole =
        zoomMode_ == ZoomMode::Percentage ? std::lround(dpi) : std::lround(std::floor(dpi));
    return std::max(1, static_cast<int>(whole));
}

QSize ReportViewer::pagePixels() const {
    const QSizeF pixels = pageSizeMm() * (renderDpi() / 25.4);
    return QSize(static_cast<int>(std::lround(pixels.width())),
                 static_cast<int>(std::lround(pixels.height())));
}

void ReportViewer::updateScrollBars() {
    const QSize content = pagePixels() + QSize(2 * spacing_, 2 * spacing_);
    const QSize visible = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - visible.width()));
    horizontalScrollBar()->setPageStep(visible.width());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - visible.height()));
    verticalScrollBar()->setPageStep(visible.height());
}

const QImage& ReportViewer::pageImage() {
    // The key holds what the picture depends on. The paginated flag is part of it because a page
    // drawn during counting may show a page total that is not final yet.
    const ImageKey key{pageIndex_, renderDpi(), document_->isPaginated(), devicePixelRatioF()};
    if (key == imageKey_) return image_;
    const QSize pixels = pagePixels();
    QImage image(pixels * key.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(key.ratio);
    // An image stores its resolution in dots per metre: 96 dpi becomes 3780.
    const int dotsPerMeter = static_cast<int>(std::lround(key.dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    document_->paintPage(pageIndex_, painter);
    painter.end();
    // Image and key are replaced only after painting succeeded. When paintPage throws, the key
    // still does not match, and the next repaint tries again.
    image_ = std::move(image);
    imageKey_ = key;
    return image_;
}

void ReportViewer::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (!document_ || pageIndex_ < 0) return;
    ui::runGuarded(this, [&] {
        const QImage& image = pageImage();
        const QSize page = pagePixels();
        const int width = viewport()->width();
        // A page that fits with its spacing is centred; a wider one follows the horizontal scroll
        // bar.
        const int x = page.width() + 2 * spacing_ <= width
                          ? (width - page.width()) / 2
                          : spacing_ - horizontalScrollBar()->value();
        const int y = spacing_ - verticalScrollBar()->value();
        painter.fillRect(QRect(QPoint(x + 3, y + 3), page), palette().color(QPalette::Shadow));
        painter.drawImage(QPoint(x, y), image);
    });
}

void ReportViewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // In the fitted modes a new viewport size also means a new dpi, and with it a new page size.
    updateScrollBars();
}

// Scrolling changes no part of the image key, so the repaint only draws the cached picture at
// another place.
void ReportViewer::scrollContentsBy(int, int) { viewport()->update(); }

void ReportViewer::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        const int now = static_cast<int>(std::lround(zoomFactor() * 100));
        // To the next multiple of the step, so that a fitted zoom lands on a round percentage.
        const int next =
            delta > 0 ? (now / kZoomStep + 1) * kZoomStep : ((now - 1) / kZoomStep) * kZoomStep;
        setZoomPercentage(std::clamp(next, kMinimumZoomPercent, kMaximumZoomPercent));
        event->accept();
        return;
    }
    // At the page's edge the wheel turns the page, as the Page keys do.
    QScrollBar& vertical = *verticalScrollBar();
    if (delta < 0 && vertical.value() == vertical.maximum() && pageIndex_ + 1 < pageCount()) {
        nextPage();
        event->accept();
        return;
    }
    if (delta > 0 && vertical.value() == 0 && pageIndex_ > 0) {
        priorPage();
        // Turning back has scrolled to the top of the page; moving to its bottom lets the user go
        // on upwards from there.
        vertical.setValue(vertical.maximum());
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

bool ReportViewer::print(const Progress& progress) {
    if (!report_) return false;
    return printOnPrinter(*report_, this, progress);
}

}  // namespace platform::report
