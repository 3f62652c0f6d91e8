/*
 * Shows the counted pages of a viewer's run as a scrolling column of small pictures and lets a
 * click choose the page. The viewer holds the run, the count and the current page; the strip
 * follows its signals and keeps only pictures, drawn when they first come into view. Every page
 * takes a slot of equal height, so slotHeight() converts between scroll positions and page indexes
 * in painting, hit testing and scrolling alike.
 */
#include "platform/report/viewer/thumbnail_strip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/viewer/report_viewer.h"
#include "platform/ui/guard.h"

namespace platform::report {

namespace {
constexpr int kMargin = 8;     // pixels around each thumbnail
constexpr int kLabel = 14;     // the page number under it
constexpr size_t kCache = 64;  // thumbnails kept; more are drawn again when needed
}  // namespace

ThumbnailStrip::ThumbnailStrip(ReportViewer* viewer, QWidget* parent)
    : QAbstractScrollArea(parent), viewer_(viewer) {
    setObjectName(QStringLiteral("ThumbnailStrip"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar's width is reserved even while the bar is hidden, so the thumbnails keep
    // their full width when it appears.
    setFixedWidth(width_ + 2 * kMargin + verticalScrollBar()->sizeHint().width() +
                  2 * frameWidth());
    // Pages counted so far change while the run is counted; the final count changes "Page X of
    // Y" on every page, so the pictures drawn before it are dropped.
    connect(viewer_, &ReportViewer::statusChanged, this, [this] { refresh(); });
    connect(viewer_, &ReportViewer::generated, this, [this] {
        cache_.clear();
        refresh();
    });
    connect(viewer_, &ReportViewer::pageChanged, this, [this](int number) {
        const int top = (number - 1) * slotHeight();
        // Scrolls only when the page's slot is not wholly in view, so choosing a page that is
        // already visible does not move the strip.
        if (top < verticalScrollBar()->value() ||
            top + slotHeight() > verticalScrollBar()->value() + viewport()->height())
            verticalScrollBar()->setValue(top);
        viewport()->update();
    });
}

void ThumbnailStrip::setThumbnailWidth(int pixels) {
    width_ = std::max(16, pixels);
    // The cache is keyed by page index alone, so pictures of the old width would still be found
    // and drawn.
    cache_.clear();
    setFixedWidth(width_ + 2 * kMargin + verticalScrollBar()->sizeHint().width() +
                  2 * frameWidth());
    refresh();
}

int ThumbnailStrip::pageCount() const { return viewer_->document() ? viewer_->pageCount() : 0; }

QSize ThumbnailStrip::thumbnailSize() const {
    const Report* report = viewer_->report();
    const QSizeF mm = report ? report->page().pageSize() : QSizeF(210, 297);
    // Keeps the page's proportions: an A4 page at a width of 120 pixels is 170 high, and its slot
    // with margins and label is 200.
    return QSize(width_, static_cast<int>(std::lround(width_ * mm.height() / mm.width())));
}

int ThumbnailStrip::slotHeight() const { return thumbnailSize().height() + 2 * kMargin + kLabel; }

void ThumbnailStrip::refresh() {
    if (!viewer_->document()) cache_.clear();
    verticalScrollBar()->setRange(0,
                                  std::max(0, pageCount() * slotHeight() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(slotHeight() / 4);
    viewport()->update();
}

void ThumbnailStrip::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    refresh();
}

int ThumbnailStrip::pageAt(const QPoint& point) const {
    // With slots of 200 and the strip scrolled to 400, a click at y = 30 falls on 430, which is
    // index 2 or page 3. The empty space below the last slot gives -1.
    const int index = (point.y() + verticalScrollBar()->value()) / slotHeight();
    return index >= 0 && index < pageCount() ? index : -1;
}

// Needs a current run in the viewer, which paintEvent makes sure of by returning early when there
// are no pages. The returned reference points into the cache and can be invalidated by a later
// call that evicts an entry, so it is meant to be drawn at once.
const QImage& ThumbnailStrip::thumbnail(int index) {
    auto found = cache_.find(index);
    if (found != cache_.end()) return found->second;
    if (cache_.size() >= kCache) cache_.erase(cache_.begin());
    const QSize size = thumbnailSize();
    const qreal ratio = devicePixelRatioF();
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // The page's millimetres map onto the thumbnail's width.
    const Report* report = viewer_->report();
    // The resolution at which the whole page is as wide as the thumbnail: 120 pixels for 210 mm
    // come to about 14.5 dpi.
    const double dpi = size.width() / (report->page().pageSize().width() / 25.4);
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    viewer_->document()->paintPage(index, painter);
    painter.end();
    return cache_.emplace(index, std::move(image)).first->second;
}

void ThumbnailStrip::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    const int count = pageCount();
    if (count == 0) return;
    // Drawing a page can throw, and Qt does not support exceptions leaving an event handler.
    ui::runGuarded(this, [&] {
        const int slot = slotHeight();
        const int first = verticalScrollBar()->value() / slot;
        // Slots partly in view count too, while pages out of view are not rendered.
        const int last =
            std::min(count - 1, (verticalScrollBar()->value() + viewport()->height()) / slot);
        const QSize size = thumbnailSize();
        for (int index = first; index <= last; ++index) {
            const int top = index * slot - verticalScrollBar()->value() + kMargin;
            const QRect box(QPoint(kMargin, top), size);
            painter.drawImage(box.topLeft(), thumbnail(index));
            if (index + 1 == viewer_->pageNumber()) {
                painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
                // The frame lies in the margin just outside the picture and covers none of it.
                painter.drawRect(box.adjusted(-2, -2, 1, 1));
            }
            painter.setPen(palette().color(QPalette::BrightText));
            painter.drawText(QRect(0, box.bottom() + 2, viewport()->width(), kLabel),
                             Qt::AlignHCenter, QString::number(index + 1));
        }
    });
}

void ThumbnailStrip::mousePressEvent(QMouseEvent* event) {
    const int index = pageAt(event->position().toPoint());
    // The strip marks nothing itself: the viewer's pageChanged signal comes back and moves the
    // highlight.
    if (index >= 0) viewer_->goToPage(index + 1);
}

}  // namespace platform::report
