// The preview as a clerk sees it on a real X server: opened from the pallet window by a click,
// every zoom of its list chosen by keys, the page drawn with the screen's real fonts, Ctrl with
// the wheel, Esc.
#include <QComboBox>
#include <QImage>
#include <QScreen>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <vector>

#include "../platform/report/text_cut.h"
#include "module/forms/C_Print_Form5.h"
#include "module/forms/U_Preview.h"
#include "module/lookup/NumEdit.h"
#include "platform/report/document.h"
#include "platform/report/viewer/report_viewer.h"
#include "x11_fixture.h"

namespace x11 = platform::ui::x11;
using platform::report::kTextReferenceDpi;
using platform::report::PageModel;
using platform::report::ReportViewer;

namespace x11test {
namespace {

using PreviewOnX11 = ModuleOnX11;

QString listText(const QComboBox& list) {
    return list.currentIndex() < 0 ? list.placeholderText() : list.currentText();
}

TEST_F(PreviewOnX11, TheFirstPageShowsUncutAtEveryZoomAndCtrlWithTheWheelZooms) {
    TF_RRelacaoGeralPallets* janela = abreJanela();
    ASSERT_NE(janela, nullptr) << "the window did not open with the input focus";
    TF_Preview* preview = nullptr;
    ReportViewer* viewer = nullptr;
    PageModel page;
    QStringList cutInThePdf;
    std::string cutOnScreen;  // zoom by zoom

    x11::Script s;
    s.act("click Visualiza", [&] { x11::click(janela->B_Visualiza); });
    s.waitFor("the preview with its pages counted", [&] {
        preview = x11::visible<TF_Preview>();
        viewer = preview ? preview->ppViewer1 : nullptr;
        return viewer && preview->isActiveWindow() && viewer->pageCount() > 0 &&
               !viewer->isGenerating();
    });
    s.check("the first page is shown", [&] {
        if (viewer->pageNumber() != 1) return false;
        // The page, white, in the middle of the viewer's dark background.
        const QImage shown = viewer->viewport()->grab().toImage();
        return shown.pixelColor(shown.rect().center()) == QColor(Qt::white);
    });
    // Maximised, as a window manager shows it (Xvfb alone has none): the page width of the
    // whole screen.
    s.act("maximised", [&] { preview->setGeometry(preview->screen()->availableGeometry()); });
    s.waitFor("the viewer across the screen",
              [&] { return viewer->width() > preview->screen()->availableGeometry().width() / 2; });
    s.act("the first page's layout", [&] {
        page = viewer->document()->layoutPage(0);
        cutInThePdf = report_test::cutTexts(page, kTextReferenceDpi);
    });
    // Each entry of the list in its order, chosen by keys: Ctrl+Z to the list, Down to the next
    // entry (the first is in effect when the window opens); the focus goes back to the page box.
    for (int entry = 0; entry < 9; ++entry) {
        if (entry > 0) s.act("next zoom entry", [&] { x11::keys({"ctrl+z", "Down"}); });
        s.waitFor("the entry in effect", [&, entry] {
            return preview->AdrockComboBox1->currentIndex() == entry &&
                   preview->NumEdit1->hasFocus();
        });
        s.act("texts cut on the screen", [&] {
            const QStringList cut = report_test::cutTexts(page, viewer->renderDpi());
            if (cut != cutInThePdf)
                cutOnScreen += preview->AdrockComboBox1->currentText().toStdString() + " (" +
                               std::to_string(viewer->renderDpi()) +
                               " dpi): " + cut.join(" | ").toStdString() + "\n";
        });
    }
    int before = 0;
    s.act("Ctrl with the wheel up over the page", [&] {
        before = viewer->zoomPercentage();
        const QPoint at = viewer->viewport()->mapToGlobal(viewer->viewport()->rect().center());
        x11::xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                      "keydown", "ctrl", "click", "4", "keyup", "ctrl"});
    });
    s.waitFor("a zoom 10% larger, named by the list", [&] {
        return viewer->zoomPercentage() == before + 10 &&
               listText(*preview->AdrockComboBox1) ==
                   QStringLiteral("%1%").arg(viewer->zoomPercentage());
    });
    s.act("Esc", [&] { x11::keys("Escape"); });
    // The pallet window releases the preview once it is closed.
    s.waitFor("the preview closed", [&] { return x11::visible<TF_Preview>() == nullptr; });
    ASSERT_TRUE(s.run(90000)) << s.failure().toStdString();

    EXPECT_TRUE(page.find("ppDBText9")) << "the first page lists pallets";
    EXPECT_TRUE(std::any_of(page.items.begin(), page.items.end(), [](const auto& item) {
        return item.text == "INCOMPLETO";
    })) << "the plant's first page shows the longest status";
    EXPECT_EQ(cutOnScreen, "") << "texts the PDF prints whole are cut on the screen";
}

}  // namespace
}  // namespace x11test
