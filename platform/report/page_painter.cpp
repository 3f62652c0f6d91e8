#include <QPaintDevice>
#include <QPainter>

#include "platform/report/document.h"
#include "platform/report/text_metrics.h"

namespace platform::report {

namespace {

// Millimetres to reference pixels (text_metrics.h), the units the page is painted in; the
// painter is scaled from them to its device, so that text keeps the size and the advances it
// was laid out with at every resolution.
class DeviceScale {
  public:
    explicit DeviceScale(const QPaintDevice& device)
        : toDeviceX_(device.logicalDpiX() / double(kTextReferenceDpi)),
          toDeviceY_(device.logicalDpiY() / double(kTextReferenceDpi)) {}

    // Applies the scale from reference pixels to the device.
    void apply(QPainter& painter) const { painter.scale(toDeviceX_, toDeviceY_); }

    QRectF map(const QRectF& mm) const {
        return QRectF(map(mm.topLeft()), QSizeF(mm.width() * kUnits, mm.height() * kUnits));
    }
    QPointF map(const QPointF& mm) const { return QPointF(mm.x() * kUnits, mm.y() * kUnits); }
    double points(double pt) const { return pt * kTextReferenceDpi / 72.0; }

  private:
    static constexpr double kUnits = kTextReferenceDpi / 25.4;  // reference pixels per mm
    double toDeviceX_;
    double toDeviceY_;
};

// A clipped text line stays inside its box, widened to the device pixels the box touches: an
// edge of the box falls anywhere inside a pixel, and a glyph that ends inside the box may still
// darken the pixel it shares with the outside (smoothing, glyph positions on the pixel grid);
// clipping that pixel in part would cut the glyph where the layout has it whole.
QRectF deviceClip(const QRectF& box, const QPainter& painter) {
    const QTransform& toDevice = painter.transform();
    return toDevice.inverted().mapRect(QRectF(toDevice.mapRect(box).toAlignedRect()));
}

// Whether the clip of a text line would take nothing away: its ink, spread as the device may
// spread it, lies inside the device pixels its box touches. Most lines of a report fit their
// boxes, and a clip costs a save, a clip and a restore of the painter's whole state.
bool inkStaysInside(const QRectF& ink, const QRectF& box, const QTransform& toDevice) {
    if (toDevice.type() > QTransform::TxScale) return false;
    const QRectF clip(toDevice.mapRect(box).toAlignedRect());
    return clip.contains(
        toDevice.mapRect(ink).adjusted(-kInkSpread, -kInkSpread, kInkSpread, kInkSpread));
}

void paintText(const PageItem& item, const DeviceScale& scale, QPainter& painter) {
    const int flags =
        static_cast<int>(item.alignment) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    for (const TextLine& line : item.lines) {
        if (line.text.isEmpty()) continue;
        const QRectF box = scale.map(line.rect);
        if (item.clip.isNull() ||
            (!line.ink.isNull() && inkStaysInside(scale.map(line.ink), box, painter.transform()))) {
            painter.drawText(box, flags, line.text);
            continue;
        }
        painter.save();
        painter.setClipRect(deviceClip(box, painter), Qt::IntersectClip);
        painter.drawText(box, flags, line.text);
        painter.restore();
    }
}

QPen pen(const PageItem& item, const DeviceScale& scale) {
    QPen pen(item.penColor);
    pen.setWidthF(scale.points(item.weight));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void paintCheckBox(const PageItem& item, const DeviceScale& scale, QPainter& painter) {
    const QRectF box = scale.map(item.rect);
    painter.setPen(pen(item, scale));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    if (!item.checked) return;
    const QPointF tick[] = {
        box.topLeft() + QPointF(box.width() * 0.2, box.height() * 0.5),
        box.topLeft() + QPointF(box.width() * 0.42, box.height() * 0.75),
        box.topLeft() + QPointF(box.width() * 0.8, box.height() * 0.25),
    };
    painter.drawPolyline(tick, 3);
}

}  // namespace

void paintPageModel(const PageModel& page, QPainter& painter) {
    const DeviceScale scale(*painter.device());
    painter.save();
    scale.apply(painter);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // Texts set the font and pen only when they change: most items of a page share them.
    const Font* currentFont = nullptr;
    QColor textPen;  // the colour of the pen when texts last set it; invalid once others did
    for (const PageItem& item : page.items) {
        switch (item.kind) {
            case ElementKind::Label:
            case ElementKind::DataField:
            case ElementKind::Sum:
            case ElementKind::SystemValue:
                if (!currentFont || !(*currentFont == item.font)) {
                    painter.setFont(toQFont(item.font));
                    currentFont = &item.font;
                }
                if (textPen != item.font.color || !textPen.isValid()) {
                    painter.setPen(item.font.color);
                    textPen = item.font.color;
                }
                paintText(item, scale, painter);
                break;
            case ElementKind::Line:
                textPen = QColor();
                painter.setPen(pen(item, scale));
                painter.drawLine(scale.map(item.rect.topLeft()),
                                 scale.map(item.rect.bottomRight()));
                break;
            case ElementKind::Rectangle:
                textPen = QColor();
                painter.setPen(pen(item, scale));
                painter.setBrush(item.fillColor.alpha() == 0 ? QBrush(Qt::NoBrush)
                                                             : QBrush(item.fillColor));
                painter.drawRect(scale.map(item.rect));
                break;
            case ElementKind::CheckBox:
                textPen = QColor();
                paintCheckBox(item, scale, painter);
                break;
            case ElementKind::Image:
                if (item.image.isNull()) break;
                painter.save();
                painter.setClipRect(scale.map(item.clip), Qt::IntersectClip);
                painter.drawImage(scale.map(item.rect), item.image);
                painter.restore();
                break;
        }
    }
    painter.restore();
}

}  // namespace platform::report
