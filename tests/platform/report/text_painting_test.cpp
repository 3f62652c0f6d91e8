// Text on every device as the PDF has it: a text the PDF prints whole in its box is not cut on
// a screen at any zoom, and a text too wide for its box is cut everywhere alike.
#include <gtest/gtest.h>

#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/text_metrics.h"
#include "text_cut.h"

using namespace platform::report;
using report_test::cutTexts;

namespace {

Font font(double points, bool bold = false, bool italic = false) {
    Font f;
    f.pointSize = points;
    f.bold = bold;
    f.italic = italic;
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

}  // namespace
