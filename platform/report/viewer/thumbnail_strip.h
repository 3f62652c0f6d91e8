#pragma once
// A column of page thumbnails beside a ReportViewer: one per page counted so far, each drawn the
// first time it scrolls into view (never all at once) and kept in a small cache; a click shows
// that page in the viewer, whose current page is framed.
//
//   auto* strip = new ThumbnailStrip(viewer, window);   // follows the viewer's run
//   layout->addWidget(strip);
//
// The viewer must outlive the strip. UI thread only.

#include <QAbstractScrollArea>
#include <QImage>
#include <map>

namespace platform::report {

class ReportViewer;

class ThumbnailStrip : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit ThumbnailStrip(ReportViewer* viewer, QWidget* parent = nullptr);

    // Width of a thumbnail in pixels (default 96).
    int thumbnailWidth() const { return width_; }
    void setThumbnailWidth(int pixels);
    // Pages drawn so far and kept; for tests and for the curious.
    int renderedCount() const { return static_cast<int>(cache_.size()); }
    // The page (0-based) under a point of the viewport, or -1.
    int pageAt(const QPoint& point) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void refresh();
    int pageCount() const;
    int slotHeight() const;
    QSize thumbnailSize() const;
    const QImage& thumbnail(int index);

    ReportViewer* viewer_;
    int width_ = 96;
    std::map<int, QImage> cache_;
};

}  // namespace platform::report
