// Text on every device as the PDF has it: a text the PDF prints whole in its box is not cut on
// a screen at any zoom, and a text too wide for its box is cut everywhere alike. Lines whose
// ink stays in their boxes are painted without a clip, and look exactly as clipped.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <optional>

#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/text_metrics.h"
#include "text_cut.h"

using namespace platform::report;
using report_test::cutTexts;

namespace {

Font font(double points, bool bold = false, bool italic = false, bool underline = false) {
    Font f;
    f.pointSize = points;
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    return f;
}

// Every resolution from the preview's 10% on a 96 dpi screen to its 150% on a 160 dpi one:
// the list's percentages and what fitting the page width or the whole page gives on screens
// and windows of any size.
std::vector<int> screenResolutions() {
    std::vector<int> dpis;
    for (int dpi = 10; dpi <= 240; ++dpi) dpis.push_back(dpi);
    return dpis;
}

TEST(TextPainting, TextsTheReferenceLayoutFitsAreNotCutOnAScreenAtAnyZoom) {
    struct Case {
        const char* text;
        Font font;
        Qt::Alignment alignment;
        double widthFactor;  // of the text's own advance; below 1 the text is too wide
    };
    const Case cases[] = {
        {"INCOMPLETO", font(8), Qt::AlignLeft, 1.0},
        {"COMPLETO", font(8), Qt::AlignLeft, 1.0},
        {"28/11/2025", font(8), Qt::AlignRight, 1.0},
        {"1.768,30", font(8), Qt::AlignRight, 1.0},
        {"Câmara 01 - Resfriados", font(8, true), Qt::AlignLeft, 1.0},
        {"Listar Endereços:", font(8, false, true), Qt::AlignRight, 1.0},
        {"Relação Geral de Pallets", font(14, true), Qt::AlignRight, 1.0},
        {"Picanha Maturada Cong.", font(8), Qt::AlignHCenter, 1.0},
        {"Contrafilé Cong. com Osso", font(8), Qt::AlignLeft, 0.8},
        {"INCOMPLETO", font(8), Qt::AlignRight, 0.8},
    };
    Report report;
    report.page().paperSize = QSizeF(210, 297);
    report.page().margins = QMarginsF(0, 0, 0, 0);
    report.header().setHeight(250);
    TextMetrics metrics;
    QStringList tooWide;
    double top = 3.1;
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("text%1").arg(++n);
        const QString text = QString::fromUtf8(c.text);
        const double width = metrics.width(c.font, text) * c.widthFactor;
        // Left edges at odd fractions of a millimetre, so that boxes end between pixels.
        auto& label = report.header().add<Label>(name, {7.37 + n * 1.13, top, width, 3.704});
        label.setAutoSize(false);
        label.setCaption(text);
        label.setFont(c.font);
        label.setAlignment(c.alignment);
        if (c.widthFactor < 1) tooWide.append(name + u':' + text);
        top += 2 * metrics.lineHeight(c.font);
    }
    // The pallet list's status cell, its text a little wider than the box (the last letter's
    // side bearing is not), moved by fractions of a pixel of the lower resolutions.
    for (int i = 0; i < 8; ++i) {
        auto& status = report.header().add<Label>(QStringLiteral("status%1").arg(i),
                                                  {178.598 + i * 0.0617, top, 18.517, 3.704});
        status.setAutoSize(false);
        status.setCaption("INCOMPLETO");
        status.setFont(font(8));
        top += 4.13;
    }

    MemoryPipeline oneRow({{"X", FieldKind::Text}});  // a report without rows prints nothing
    oneRow.appendRow({QStringLiteral("x")});
    report.setPipeline(&oneRow);
    const auto run = report.start();
    run->paginate();
    const PageModel page = run->layoutPage(0);
    const QStringList cutInThePdf = cutTexts(page, kTextReferenceDpi);
    ASSERT_EQ(cutInThePdf.join(" | ").toStdString(), tooWide.join(" | ").toStdString())
        << "the reference painting cuts exactly the texts too wide";
    for (int dpi : screenResolutions())
        EXPECT_EQ(cutTexts(page, dpi).join(" | ").toStdString(), tooWide.join(" | ").toStdString())
            << "at " << dpi << " dpi";
}

// The part of `page` in `area` (millimetres) painted on a white image of `dpi` whose top left
// pixel is `origin` of the whole page's pixels; the page drawn `offset` device pixels further
// (from a position between pixels, as the preview scrolls it).
QImage paintArea(const PageModel& page, const QRectF& area, int dpi, QPoint* origin = nullptr,
                 const QPointF& offset = {}) {
    const double pixelsPerMm = dpi / 25.4;
    const QPoint topLeft(static_cast<int>(std::floor(area.left() * pixelsPerMm)),
                         static_cast<int>(std::floor(area.top() * pixelsPerMm)));
    QImage image(static_cast<int>(std::ceil(area.width() * pixelsPerMm)) + 2,
                 static_cast<int>(std::ceil(area.height() * pixelsPerMm)) + 2,
                 QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(QPointF(-topLeft) + offset);
    paintPageModel(page, painter);
    if (origin) *origin = topLeft;
    return image;
}

// The pixels of `image` that are not white, as a rectangle of pixel edges moved by `origin`;
// null when none.
QRectF inkedPixels(const QImage& image, const QPoint& origin) {
    QRect inked;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] != qRgb(255, 255, 255)) inked |= QRect(x, y, 1, 1);
    }
    return inked.isNull() ? QRectF() : QRectF(inked.translated(origin));
}

TEST(TextPainting, LinesPaintedWithoutAClipLookAsClipped) {
    struct Case {
        const char* why;
        const char* text;
        Font font;
        Qt::Alignment alignment;
        double widthFactor;  // of the advance of the text's widest line
        bool wordWrap;
        bool unclipped;  // its lines' ink stays inside their boxes: painted without a clip
    };
    const Case cases[] = {
        {"status with room", "INCOMPLETO", font(8), Qt::AlignLeft, 1.3, false, true},
        {"date at the right", "28/11/2025", font(8), Qt::AlignRight, 1.2, false, true},
        {"centred product", "Picanha Maturada Cong.", font(8), Qt::AlignHCenter, 1.1, false, true},
        {"accented capitals, bold, accents inside the line", "ÂNGULO ÇÃO ÉÍÓÚ Ñ", font(14, true),
         Qt::AlignLeft, 1.1, false, true},
        {"underlined: clipped underlines are smoothed a shade otherwise", "Usuário: ANA",
         font(8, false, false, true), Qt::AlignHCenter, 1.2, false, false},
        {"as wide as its advance, last letter inside it", "INCOMPLETO", font(8), Qt::AlignRight,
         1.0, false, true},
        {"italic f leans out past its advance", "Rosbif", font(8, false, true), Qt::AlignLeft, 1.0,
         false, false},
        {"long word past the right edge", "Desossadíssimo", font(8), Qt::AlignLeft, 0.6, false,
         false},
        {"right-aligned, past the left edge", "INCOMPLETO", font(8), Qt::AlignRight, 0.8, false,
         false},
        {"centred, past both edges", "Maminha Fatiada", font(8, true), Qt::AlignHCenter, 0.7, false,
         false},
        {"bold italic accents cut", "Coxão Mole Resfriado", font(9, true, true), Qt::AlignLeft,
         0.75, false, false},
        {"white space at the end: not measured", "Acém ", font(8), Qt::AlignLeft, 1.5, false,
         false},
        {"a letter the font lacks: another font draws it, at its own height", "Câmara 冷", font(8),
         Qt::AlignLeft, 1.5, false, false},
        {"wrapped at word boundaries", "Peito Bovino Desossado Congelado", font(8), Qt::AlignLeft,
         0.4, true, true},
        {"lines of a wrapped text, each ending in an italic f", "Rosbif\nRosbif\nRosbif",
         font(8, false, true), Qt::AlignLeft, 1.0, true, false},
    };
    Report report;
    report.page().paperSize = QSizeF(90, 110);
    report.page().margins = QMarginsF(0, 0, 0, 0);
    report.header().setHeight(110);
    TextMetrics metrics;
    double top = 2.17;
    int n = 0;
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        double width = 0;
        for (const QString& line : text.split(u'\n'))
            width = std::max(width, metrics.width(c.font, line) * c.widthFactor);
        // Edges at odd fractions of a millimetre, so that boxes end between pixels.
        auto& label = report.header().add<Label>(QString::fromUtf8(c.why),
                                                 {6.37 + (n++ % 4) * 1.13, top, width, 3.704});
        label.setAutoSize(false);
        label.setCaption(text);
        label.setFont(c.font);
        label.setAlignment(c.alignment);
        label.setWordWrap(c.wordWrap);
        label.setStretch(c.wordWrap);
        top += (c.wordWrap ? 5 : 1.5) * metrics.lineHeight(c.font);
    }
    MemoryPipeline oneRow({{"X", FieldKind::Text}});
    oneRow.appendRow({QStringLiteral("x")});
    report.setPipeline(&oneRow);
    const auto run = report.start();
    run->paginate();
    const PageModel page = run->layoutPage(0);
    ASSERT_EQ(page.items.size(), std::size(cases));

    // Which lines the painting leaves unclipped.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].why);
        const PageItem& item = page.items[i];
        ASSERT_FALSE(item.clip.isNull());
        int inside = 0;
        for (const TextLine& line : item.lines)
            inside += !line.ink.isNull() && line.rect.contains(line.ink);
        EXPECT_EQ(inside, cases[i].unclipped ? static_cast<int>(item.lines.size()) : 0);
    }

    // The measured ink holds every pixel its line darkens, drawn alone without a clip, to the
    // device pixels that the painting keeps to spare.
    const int dpis[] = {72, 96, 150, 300, 1200};
    for (const PageItem& item : page.items)
        for (const TextLine& line : item.lines) {
            if (line.ink.isNull()) continue;
            PageModel alone;
            alone.size = page.size;
            PageItem unclipped = item;
            unclipped.clip = QRectF();
            unclipped.lines = {line};
            alone.items.push_back(unclipped);
            for (int dpi : dpis) {
                SCOPED_TRACE(item.name.toStdString() + " / " + line.text.toStdString() + " at " +
                             std::to_string(dpi) + " dpi");
                const double pixelsPerMm = dpi / 25.4;
                const double margin = metrics.lineHeight(item.font);
                QPoint origin;
                const QImage image = paintArea(
                    alone, line.rect.adjusted(-margin, -margin, margin, margin), dpi, &origin);
                const QRectF inked = inkedPixels(image, origin);
                const QRectF ink(line.ink.topLeft() * pixelsPerMm, line.ink.size() * pixelsPerMm);
                ASSERT_FALSE(inked.isNull());
                EXPECT_TRUE(
                    ink.adjusted(-kInkSpread, -kInkSpread, kInkSpread, kInkSpread).contains(inked))
                    << "ink " << ink.left() << "," << ink.top() << " - " << ink.right() << ","
                    << ink.bottom() << ", pixels " << inked.left() << "," << inked.top() << " - "
                    << inked.right() << "," << inked.bottom();
            }
        }

    // The page as painted and the page with every line clipped are the same pixels, at screen,
    // printer and PDF resolutions and from positions between pixels.
    PageModel clipped = page;
    for (PageItem& item : clipped.items)
        for (TextLine& line : item.lines) line.ink = QRectF();
    const struct {
        int dpi;
        QPointF offset;
    } devices[] = {{10, {}},          {25, {0.5, 0.5}},  {50, {}},  {72, {0.4, 0.7}},  {96, {}},
                   {96, {0.25, 0.5}}, {110, {0.6, 0.1}}, {150, {}}, {300, {0.5, 0.5}}, {600, {}}};
    const QRectF wholePage(QPointF(), page.size);
    for (const auto& device : devices) {
        SCOPED_TRACE(std::to_string(device.dpi) + " dpi");
        const QImage painted = paintArea(page, wholePage, device.dpi, nullptr, device.offset);
        const QImage reference = paintArea(clipped, wholePage, device.dpi, nullptr, device.offset);
        EXPECT_TRUE(painted == reference) << "the page differs from its clipped painting";
    }
}

}  // namespace
