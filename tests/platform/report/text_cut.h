#pragma once
// Which texts of a laid-out page the painting cuts at a resolution: each text item is painted
// alone twice on an image of that resolution, once as the page has it (clipped to its box) and
// once without the clip; where the two differ visibly, the clip took part of a glyph away (a
// clip ending inside a pixel may dim an edge pixel of a glyph that ends in it; a cut glyph
// loses whole strokes). Painting at
// the PDF's resolution (kTextReferenceDpi) tells which texts the PDF itself cuts.
//
//   EXPECT_EQ(cutTexts(page, 96), cutTexts(page, kTextReferenceDpi));

#include <QImage>
#include <QPainter>
#include <QStringList>
#include <cmath>
#include <cstdlib>

#include "platform/report/document.h"
#include "platform/report/page_model.h"
#include "platform/report/text_metrics.h"

namespace report_test {

namespace detail {

// `item` alone, painted at `dpi` on the part of the page around `area` (millimetres).
inline QImage paintAlone(const platform::report::PageItem& item, const QSizeF& pageSize,
                         const QRectF& area, int dpi) {
    const double pixelsPerMm = dpi / 25.4;
    const QRect pixels(static_cast<int>(std::floor(area.left() * pixelsPerMm)),
                       static_cast<int>(std::floor(area.top() * pixelsPerMm)),
                       static_cast<int>(std::ceil(area.width() * pixelsPerMm)) + 2,
                       static_cast<int>(std::ceil(area.height() * pixelsPerMm)) + 2);
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    platform::report::PageModel page;
    page.size = pageSize;
    page.items.push_back(item);
    QPainter painter(&image);
    painter.translate(-pixels.topLeft());
    platform::report::paintPageModel(page, painter);
    return image;
}

// Whether some pixel of `a` is lighter or darker than in `b` by more than a fifth of black.
inline bool differVisibly(const QImage& a, const QImage& b) {
    constexpr int kVisible = 255 / 5;
    if (a == b) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > kVisible) return true;
    return false;
}

}  // namespace detail

// The texts (item name and text) of `page` that its painting at `dpi` cuts.
inline QStringList cutTexts(const platform::report::PageModel& page, int dpi) {
    using platform::report::ElementKind;
    QStringList cut;
    for (const platform::report::PageItem& item : page.items) {
        const bool text = item.kind == ElementKind::Label || item.kind == ElementKind::DataField ||
                          item.kind == ElementKind::Sum || item.kind == ElementKind::SystemValue;
        if (!text || item.clip.isNull() || item.text.isEmpty()) continue;
        // Glyphs run past their box by far less than a text height.
        const double margin = item.font.pointSize * 25.4 / 72.0;
        const QRectF area = item.clip.adjusted(-margin, -margin, margin, margin);
        platform::report::PageItem unclipped = item;
        unclipped.clip = QRectF();
        if (detail::differVisibly(detail::paintAlone(item, page.size, area, dpi),
                                  detail::paintAlone(unclipped, page.size, area, dpi)))
            cut.append(item.name + u':' + item.text);
    }
    return cut;
}

}  // namespace report_test
