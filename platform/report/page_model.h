#pragma once
// What one page draws where: the engine's layout of a page, in millimetres from the page's
// top left corner, before any device sees it. Painting draws exactly this; tests read it.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

#include "platform/report/elements.h"

namespace platform::report {

struct TextLine {
    QString text;
    QRectF rect;  // the line's box, full element width; the text is aligned inside it
    // Where its glyphs fall, for a text clipped to its box: a line whose ink stays inside the
    // box needs no clip. Null when not known (the line is clipped). A device darkens no pixel
    // further than kInkSpread of its pixels from it (smoothing, glyphs placed on the device's
    // pixel grid).
    QRectF ink;
};

inline constexpr double kInkSpread = 2.0;  // device pixels

struct PageItem {
    QString name;  // the element's name
    ElementKind kind;
    // The element's box on the page. For a line: the segment, of zero height or width.
    // For an image: the box of the picture as drawn (clipped to `clip`).
    QRectF rect;
    QRectF clip;  // drawing stays inside; the element's box

    // Text elements.
    QString text;  // the whole text
    std::vector<TextLine> lines;
    Font font;
    Qt::Alignment alignment = Qt::AlignLeft;

    // Lines, rectangles, check boxes.
    double weight = 0.0;  // points
    QColor penColor;
    QColor fillColor;
    bool checked = false;

    QImage image;  // shared with the element, not copied
};

struct PageModel {
    int index = 0;                // 0-based
    int pageCount = 0;            // as known when the page was laid out
    QSizeF size;                  // millimetres
    std::vector<PageItem> items;  // in drawing order

    // The first item of the element called `name`, or nullptr.
    const PageItem* find(const QString& name) const;
    // Every item of the element called `name`, top to bottom.
    std::vector<const PageItem*> findAll(const QString& name) const;
};

}  // namespace platform::report
