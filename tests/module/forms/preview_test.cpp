// The report preview window: page generation at the first entry into the page-number box, the
// keys of the box, going to a typed page, the zoom list, the menu shortcuts, closing, failures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <string>

#include "../support/progress_watch.h"
#include "module/forms/U_Preview.h"
#include "module/lookup/NumEdit.h"
#include "platform/report/report.h"
#include "platform/report/viewer/report_viewer.h"
#include "platform/ui/application.h"
#include "platform/ui/language.h"
#include "platform/ui/testing/scripted_services.h"

using platform::report::DataField;
using platform::report::FieldKind;
using platform::report::MemoryPipeline;
using platform::report::Report;
using platform::report::ReportError;
using platform::report::ReportViewer;
using platform::ui::ScriptedServices;

namespace {

// Three full pages take 168 of the 200 rows and the other 32 fall on page four. The tables below
// also write this 4 out as a last page or in "Page 1 of 4", so a change to the row count or the
// line height means changing them too.
constexpr int kPages = 4;

// A4 pages of 5 mm lines: 56 lines a page, so 200 lines make four pages.
class PreviewTest : public ::testing::Test {
  protected:
    // Builds a report of one text field per line and feeds it from rows. The before-print handler
    // is the tests' window on generation: it runs at the start of a run and so counts how often
    // the preview really generates.
    PreviewTest() {
        for (int i = 1; i <= 200; ++i) rows.appendRow({QStringLiteral("Line %1").arg(i)});
        report.detail().setHeight(5);
        report.detail().add<DataField>("line", {10, 0, 60, 4}).setFieldName("LINE");
        report.setPipeline(&rows);
        // The run is counted before it may fail, so a failed attempt shows up in runs too. Each
        // failure uses up one of failRuns: with failRuns = 1 the first run throws and the second
        // goes through.
        report.setBeforePrint([this] {
            ++runs;
            if (failRuns > 0) {
                --failRuns;
                throw ReportError("no report today");
            }
        });
    }

    // Runs Execute; `script` drives the open window once its pages are counted. Esc closes the
    // window afterwards if the script left it open.
    void execute(const std::function<void()>& script) {
        // The script has to be registered first, because Execute returns only when the window is
        // closed. The visibility check is for scripts that close the window themselves; an Esc
        // would then have no focused control to go to.
        ui.onNextModal([&](QWidget&) {
            waitForPages();
            script();
            if (preview.isVisible()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        preview.Execute(report);
    }

    // Runs the event loop until the viewer has counted its pages; the limit only stops a hang.
    void waitForPages() {
        // When the limit is reached the loop simply ends without a failure of its own; the
        // caller's checks on the page count or the status text then fail.
        QElapsedTimer clock;
        clock.start();
        while (preview.ppViewer1->isGenerating() && clock.elapsed() < 60000)
            QCoreApplication::processEvents();
    }

    // Sends the key to whatever control holds the focus, as a keyboard would, so a test also
    // proves that the focus was where it expected.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

    QScrollBar& vertical() { return *preview.ppViewer1->verticalScrollBar(); }
    QScrollBar& horizontal() { return *preview.ppViewer1->horizontalScrollBar(); }
    QWidget* focus() { return QApplication::focusWidget(); }

    // The report is given the address of rows, so rows is declared before it: members are
    // destroyed in reverse order and the pipeline outlives the report.
    MemoryPipeline rows{{{"LINE", FieldKind::Text}}};
    Report report;
    int runs = 0;
    // How many of the coming runs shall fail; the handler counts it down to zero.
    int failRuns = 0;
    ScriptedServices ui;
    // Declared last, so the window is built when the scripted services are already in place and is
    // destroyed before them and before the report.
    TF_Preview preview;
};

// Opening the window puts the focus in the page-number box, and that first entry generates the
// pages. Coming back to the box later must not generate them again, which the run counter shows.
TEST_F(PreviewTest, PagesAreGeneratedOnceWhenTheWindowOpens) {
    execute([&] {
        EXPECT_EQ(focus(), preview.NumEdit1);
        EXPECT_TRUE(preview.Executed);
        EXPECT_EQ(preview.ppViewer1->pageCount(), kPages);
        EXPECT_EQ(preview.L_Status->text(), QStringLiteral("Page 1 of %1").arg(kPages));
        EXPECT_EQ(preview.NumEdit1->Value(), 1);

        // In and out of the box by the menu shortcuts and by the mouse.
        for (int round = 0; round < 3; ++round) {
            // Each round enters the box twice, once by Ctrl+G and once by the mouse, so after
            // three rounds six more entries have left the counter at 1.
            press(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(focus(), preview.AdrockComboBox1);
            press(Qt::Key_G, Qt::ControlModifier);
            EXPECT_EQ(focus(), preview.NumEdit1);
            QTest::mouseClick(preview.ppViewer1->viewport(), Qt::LeftButton);
            EXPECT_EQ(focus(), preview.ppViewer1);
            QTest::mouseClick(preview.NumEdit1, Qt::LeftButton);
            EXPECT_EQ(focus(), preview.NumEdit1);
        }
        EXPECT_EQ(runs, 1);
    });
    // Checked again after the closing, so a run started by the focus changes of a closing window
    // would be noticed.
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(ui.modalRuns().size(), 1u);
    EXPECT_EQ(ui.modalRuns()[0].objectName, "F_Preview");
}

// The same window object is shown three times. Each Execute has to start with a fresh generation,
// so runs and showings rise together: 1, 2, 3.
TEST_F(PreviewTest, EscClosesFromAnyControlAndEveryShowingGeneratesAgain) {
    struct Case {
        const char* name;
        QWidget* control;
    };
    const Case cases[] = {
        {"page-number box", preview.NumEdit1},
        {"zoom list", preview.AdrockComboBox1},
        {"viewer", preview.ppViewer1},
    };
    int showings = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script is registered directly instead of through execute(), whose own closing Esc
        // would blur what is tested here. If the tested Esc does nothing, the check reports it and
        // close() still ends the showing, so the next case starts with a hidden window.
        ui.onNextModal([&](QWidget&) {
            waitForPages();
            c.control->setFocus();
            ASSERT_EQ(focus(), c.control);
            press(Qt::Key_Escape);
            EXPECT_FALSE(preview.isVisible());
            if (preview.isVisible()) preview.close();
        });
        preview.Execute(report);  // returns once the window is closed
        ++showings;
        EXPECT_EQ(runs, showings);
        EXPECT_EQ(int(ui.modalRuns().size()), showings);
    }
}

// Vertical scroll positions, in line steps from the top or from the bottom of the page.
struct Spot {
    enum Anchor { Top, Bottom } anchor;
    // Counted downwards from either anchor, so a place above the bottom has a negative number:
    // {Bottom, -3} lies three steps above the lowest position.
    int steps;
};

// Each case puts the viewer on a page at a scroll position, presses one key in the page-number box
// and compares the page, the number in the box and both scroll bars. The box keeps the focus
// throughout, so the keys reach the viewer through it.
TEST_F(PreviewTest, KeysOfThePageBoxMoveThroughPagesAndScroll) {
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Spot top{Spot::Top, 0}, middle{Spot::Top, 30}, bottom{Spot::Bottom, 0};
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
        Spot at;
        int wantPage;
        Spot want;
        int wantHorizontalSteps;  // every case starts at 5
    };
    // clang-format off
    const Case cases[] = {
        {"Page Down inside the page scrolls ten steps",       Qt::Key_PageDown, none,      2, middle,             2, {Spot::Top, 40}, 5},
        {"Page Down near the bottom stops there",             Qt::Key_PageDown, none,      2, {Spot::Bottom, -3}, 2, bottom,          5},
        {"Page Down at the bottom: top of the next page",     Qt::Key_PageDown, none,      2, bottom,             3, top,             5},
        {"Page Down at the bottom of the last page: its top", Qt::Key_PageDown, none,      4, bottom,             4, top,             5},
        {"Page Up inside the page scrolls ten steps",         Qt::Key_PageUp,   none,      2, middle,             2, {Spot::Top, 20}, 5},
        {"Page Up near the top stops there",                  Qt::Key_PageUp,   none,      2, {Spot::Top, 5},     2, top,             5},
        {"Page Up at the top: bottom of the previous page",   Qt::Key_PageUp,   none,      3, top,                2, bottom,          5},
        {"Page Up at the top of the first page: its bottom",  Qt::Key_PageUp,   none,      1, top,                1, bottom,          5},
        {"Ctrl+Home: first page",                             Qt::Key_Home,     ctrl,      3, middle,             1, top,             5},
        {"Home: top of the page",                             Qt::Key_Home,     none,      3, middle,             3, top,             5},
        {"Ctrl+Shift+Home: top of the page",                  Qt::Key_Home,     ctrlShift, 3, middle,             3, top,             5},
        {"Ctrl+End: last page",                               Qt::Key_End,      ctrl,      2, middle,             4, top,             5},
        {"End: bottom of the page",                           Qt::Key_End,      none,      2, middle,             2, bottom,          5},
        {"Ctrl+Shift+End: bottom of the page",                Qt::Key_End,      ctrlShift, 2, middle,             2, bottom,          5},
        {"Up: one step up",                                   Qt::Key_Up,       none,      2, middle,             2, {Spot::Top, 29}, 5},
        {"Down: one step down",                               Qt::Key_Down,     none,      2, middle,             2, {Spot::Top, 31}, 5},
        {"Left: one step left",                               Qt::Key_Left,     none,      2, middle,             2, middle,          4},
        {"Right: one step right",                             Qt::Key_Right,    none,      2, middle,             2, middle,          6},
    };
    // clang-format on
    execute([&] {
        // 150% shows an A4 page wider and much taller than the window.
        press(Qt::Key_Z, Qt::ControlModifier);
        // End picks the last entry of the zoom list, which is 150%. Picking an entry also gives
        // the focus back to the page-number box, where the cases start.
        press(Qt::Key_End);
        ASSERT_EQ(preview.ppViewer1->zoomPercentage(), 150);
        const int step = vertical().singleStep();
        // The cases need this room. From step 30 Page Down must reach 40 and Page Up 20 without
        // touching an edge, and Right must be able to go from step 5 to 6; with a shorter range
        // the scroll bars would clamp and the expected values would be wrong.
        ASSERT_GT(vertical().maximum(), 45 * step);
        ASSERT_GT(horizontal().maximum(), 6 * horizontal().singleStep());
        // Turns a Spot into a scroll bar value: with a step of 20 and a maximum of 1000, {Top, 30}
        // is 600 and {Bottom, -3} is 940.
        auto position = [&](Spot spot) {
            return (spot.anchor == Spot::Top ? 0 : vertical().maximum()) + spot.steps * step;
        };

        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_EQ(focus(), preview.NumEdit1);
            // The page is set before the scroll bars, so the positions of the case are in force
            // when the key is pressed, whatever the page change did to them.
            preview.ppViewer1->goToPage(c.page);
            vertical().setValue(position(c.at));
            horizontal().setValue(5 * horizontal().singleStep());

            press(c.key, c.modifiers);
            EXPECT_EQ(preview.ppViewer1->pageNumber(), c.wantPage);
            EXPECT_EQ(preview.NumEdit1->Value(), c.wantPage);
            // The bars are compared exactly. Page Down from {Bottom, -3} has only three of its ten
            // steps left and must end on the maximum, not on the next page.
            EXPECT_EQ(vertical().value(), position(c.want));
            EXPECT_EQ(horizontal().value(), c.wantHorizontalSteps * horizontal().singleStep());
        }
    });
}

// Without Ctrl the wheel scrolls inside a page and turns it only when the page already stands at
// its edge. With Ctrl it changes the zoom, and the zoom list has to show the new value even when
// it has no entry for it.
TEST_F(PreviewTest, TheWheelTurnsPagesAtThePageEdgesAndZoomsWithCtrl) {
    execute([&] {
        ReportViewer& viewer = *preview.ppViewer1;
        auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            const QPointF at = viewer.viewport()->rect().center();
            // Qt gives wheel movement in eighths of a degree, so 120 is one notch of a usual
            // mouse; a negative value scrolls down. The pixel delta stays empty, as with a plain
            // wheel, and the event goes to the viewport because that is the widget under the
            // pointer in a scroll area.
            QWheelEvent event(at, viewer.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                              Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewer.viewport(), &event);
        };
        // Without a scroll range the page would be at both edges at once and the first notch would
        // turn it instead of scrolling.
        ASSERT_GT(vertical().maximum(), 0) << "at page width the page is taller than the window";

        wheel(-120);
        EXPECT_EQ(viewer.pageNumber(), 1) << "inside the page the wheel scrolls";
        EXPECT_GT(vertical().value(), 0);
        // One notch need not reach the bottom, so the bar is put there to make the next notch
        // start at the edge.
        vertical().setValue(vertical().maximum());
        wheel(-120);
        EXPECT_EQ(viewer.pageNumber(), 2) << "at the bottom edge it turns to the next page";
        EXPECT_EQ(vertical().value(), 0);
        wheel(120);
        EXPECT_EQ(viewer.pageNumber(), 1) << "at the top edge back to the previous page";
        EXPECT_EQ(vertical().value(), vertical().maximum()) << "showing its bottom";
        viewer.lastPage();
        vertical().setValue(vertical().maximum());
        wheel(-120);
        EXPECT_EQ(viewer.pageNumber(), kPages) << "nothing after the last page";
        EXPECT_EQ(preview.NumEdit1->Value(), kPages);

        // The zoom list follows: the entry of the zoom, or else the percentage as its text.
        QComboBox& list = *preview.AdrockComboBox1;
        // With no entry selected the index is -1 and the combo box shows its placeholder, so that
        // is the text the user reads then.
        auto listText = [&] {
            return (list.currentIndex() < 0 ? list.placeholderText() : list.currentText())
                .toStdString();
        };
        EXPECT_EQ(listText(), "Largura da Página");
        wheel(120, Qt::ControlModifier);
        // The percentage reached from page width depends on the size of the window, so it is read
        // from the viewer and the expected text is made from it. At exactly 100 the list shows
        // "Tamanho Normal", not its other entry "100%".
        const int fromWidth = viewer.zoomPercentage();
        EXPECT_EQ(listText(), fromWidth == 100 ? std::string("Tamanho Normal")
                                               : std::to_string(fromWidth) + "%")
            << "from page width to a percentage";
        // Starts from a known zoom, so that the following notches have exact results: 110 after
        // one up, then 100 and 90 after two down.
        viewer.setZoomPercentage(100);
        EXPECT_EQ(listText(), "Tamanho Normal");
        wheel(120, Qt::ControlModifier);
        EXPECT_EQ(viewer.zoomPercentage(), 110);
        EXPECT_EQ(listText(), "110%");
        EXPECT_EQ(list.currentIndex(), -1) << "no entry of the list stands for 110%";
        wheel(-120, Qt::ControlModifier);
        wheel(-120, Qt::ControlModifier);
        EXPECT_EQ(viewer.zoomPercentage(), 90);
        EXPECT_EQ(listText(), "90%");
        EXPECT_EQ(viewer.pageNumber(), kPages) << "zooming turns no page";
        // Steps of ten would need eight notches from 90 to 10, so twenty go well past the lower
        // limit and show that the zoom stays there.
        for (int i = 0; i < 20; ++i) wheel(-120, Qt::ControlModifier);
        EXPECT_EQ(viewer.zoomPercentage(), 10) << "down to 10%";
        EXPECT_EQ(list.currentText().toStdString(), "10%") << "an entry of the list";
    });
}

// Shows the same window once per language and compares the first status during generation and the
// status when the pages are counted.
TEST_F(PreviewTest, TheStatusLineSpeaksTheModulesLanguage) {
    using platform::ui::LanguageDispatcher;
    struct Case {
        int language;
        const char* generating;
        const char* page;
    } cases[] = {
        {LanguageDispatcher::Portuguese, "Gerando a página 1", "Página 1 de 4"},
        {LanguageDispatcher::Spanish, "Generando la página 1", "Página 1 de 4"},
        {LanguageDispatcher::English, "Generating page 1", "Page 1 of 4"},
    };
    // The fixture has no application object, and the active language is set through one.
    platform::ui::Application app;
    for (const Case& c : cases) {
        SCOPED_TRACE(LanguageDispatcher::languageName(c.language).toStdString());
        app.languages().setActiveLanguage(c.language);
        QStringList statuses;
        // Connected before the window opens, since the first status comes while the pages are
        // being generated. It is disconnected at the end of the round because the lambda refers to
        // that round's own list.
        const auto seen = QObject::connect(preview.ppViewer1, &ReportViewer::statusChanged,
                                           [&](const QString& text) { statuses << text; });
        execute([&] { EXPECT_EQ(preview.L_Status->text(), QString::fromUtf8(c.page)); });
        QObject::disconnect(seen);
        statuses.removeAll(QString());  // attaching the report clears the line
        ASSERT_FALSE(statuses.isEmpty());
        EXPECT_EQ(statuses.front(), QString::fromUtf8(c.generating));
    }
}

// A button showing only a picture has no text to tell its shortcut or its purpose, so the tool tip
// must name the key and the accessible name must be filled.
TEST_F(PreviewTest, PictureButtonsNameTheirKeyAndCaptionsTheirField) {
    struct Case {
        QToolButton* button;
        const char* key;
    } cases[] = {
        {preview.SpeedButton3, "Ctrl+Home"},
        {preview.SpeedButton4, "Page Up"},
        {preview.SpeedButton5, "Page Down"},
        {preview.SpeedButton6, "Ctrl+End"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(c.button->toolTip().contains(QString::fromLatin1(c.key)))
            << c.button->toolTip().toStdString();
        EXPECT_FALSE(c.button->accessibleName().isEmpty());
    }
    // The buddy is the control that gets the focus from the label's mnemonic key.
    EXPECT_EQ(preview.Label2->buddy(), preview.NumEdit1);
    EXPECT_EQ(preview.Label3->buddy(), preview.AdrockComboBox1);
}

TEST_F(PreviewTest, TypedPageIsShownOnEnterAndWhenTheBoxIsLeft) {
    execute([&] {
        // The box already shows 1. Reaching page 3 means that the typed digit replaced the 1
        // instead of making 13 or 31.
        QTest::keyClicks(preview.NumEdit1, "3");
        EXPECT_EQ(preview.ppViewer1->pageNumber(), 1);  // typing alone does not move
        press(Qt::Key_Return);
        EXPECT_EQ(preview.ppViewer1->pageNumber(), 3);
        EXPECT_EQ(focus(), preview.NumEdit1);

        // After Enter the box is ready for a new number in the same way: the 2 replaces the 3.
        // This time leaving the box, not Enter, makes the viewer go there.
        QTest::keyClicks(preview.NumEdit1, "2");
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(focus(), preview.AdrockComboBox1);
        EXPECT_EQ(preview.ppViewer1->pageNumber(), 2);
        EXPECT_EQ(preview.NumEdit1->Value(), 2);
    });
}

TEST_F(PreviewTest, ZoomListSetsTheViewerAndGivesTheFocusBack) {
    using Mode = ReportViewer::ZoomMode;
    struct Case {
        QString entry;
        Mode mode;
        int percentage;  // 0: the mode alone
    };
    // The order is that of the list after its first entry, because the loop reaches each entry
    // with one more Down. An entry added to the list has to be added here at the same place.
    const Case cases[] = {
        {"Página Inteira", Mode::WholePage, 0},
        {"Tamanho Normal", Mode::Percentage, 100},
        {"10%", Mode::Percentage, 10},
        {"25%", Mode::Percentage, 25},
        {"50%", Mode::Percentage, 50},
        {"75%", Mode::Percentage, 75},
        {"100%", Mode::Percentage, 100},
        {"150%", Mode::Percentage, 150},
        {"Largura da Página", Mode::PageWidth, 0},
    };
    execute([&] {
        EXPECT_EQ(preview.AdrockComboBox1->currentText(), "Largura da Página");
        EXPECT_EQ(preview.ppViewer1->zoomMode(), Mode::PageWidth);
        double normal = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.entry.toStdString());
            // Down walks the list in its order; Home comes back to the first entry.
            press(Qt::Key_Z, Qt::ControlModifier);
            ASSERT_EQ(focus(), preview.AdrockComboBox1);
            // Page width is the first entry and the one selected at the start, so eight Downs pass
            // through the others and Home closes the circle.
            press(c.mode == Mode::PageWidth ? Qt::Key_Home : Qt::Key_Down);
            EXPECT_EQ(preview.AdrockComboBox1->currentText(), c.entry);
            EXPECT_EQ(preview.ppViewer1->zoomMode(), c.mode);
            if (c.percentage > 0) {
                EXPECT_EQ(preview.ppViewer1->zoomPercentage(), c.percentage);
            }
            // "Tamanho Normal" and "100%" are separate entries for the same zoom; the factor kept
            // from the first is compared when the loop reaches the second.
            if (c.entry == "Tamanho Normal") normal = preview.ppViewer1->zoomFactor();
            if (c.entry == "100%") {
                EXPECT_EQ(preview.ppViewer1->zoomFactor(), normal);
            }
            // Choosing an entry sends the focus back to the page-number box, which is why each
            // round has to enter the list again with Ctrl+Z.
            EXPECT_EQ(focus(), preview.NumEdit1);
        }
    });
}

TEST_F(PreviewTest, CtrlPPrintsThroughTheReportsPrintDialog) {
    ScriptedServices::PrintAnswer cancelled;
    cancelled.accepted = false;
    // The dialog is refused, so nothing is printed; the test only needs to see that it was asked
    // for once and offered the four counted pages.
    ui.answerPrintDialog(cancelled);
    execute([&] { press(Qt::Key_P, Qt::ControlModifier); });
    ASSERT_EQ(ui.printDialogs().size(), 1u);
    EXPECT_EQ(ui.printDialogs()[0].maxPage, kPages);
}

// The button and Ctrl+P print through the print dialog with no progress window over it (the
// scripted services fail a dialog asked under one), though one shows before and after it.
TEST_F(PreviewTest, PrintingShowsItsProgressBeforeAndAfterThePrintDialogNeverOverIt) {
    QTemporaryDir dir;
    for (const bool atalho : {true, false}) {
        SCOPED_TRACE(atalho ? "Ctrl+P" : "button");
        const QString arquivo = dir.filePath(atalho ? "atalho.pdf" : "botao.pdf");
        // The accepted answer names a file, so the print goes to a PDF whose existence can be
        // checked.
        ui.answerPrintDialog({true, 0, 0, arquivo});
        moduletest::ProgressWatch progresso;
        execute([&] {
            if (atalho)
                press(Qt::Key_P, Qt::ControlModifier);
            else
                QTest::mouseClick(preview.B_Imprime, Qt::LeftButton);
            // Once the window is closed, execute() skips its own Esc, which would need a focused
            // control.
            preview.close();  // the offscreen platform gives the focus back to no window
        });
        EXPECT_TRUE(QFileInfo::exists(arquivo));
        EXPECT_GE(progresso.shown(), 2) << "counting before the dialog, printing after it";
        EXPECT_TRUE(ui.dialogsUnderProgress().isEmpty())
            << ui.dialogsUnderProgress().join(", ").toStdString();
    }
}

// A failed generation must leave the window open and Executed false, so that the next entry into
// the page-number box starts another run.
TEST_F(PreviewTest, FailedGenerationIsReportedAndTheNextEntryTriesAgain) {
    failRuns = 1;
    execute([&] {
        ASSERT_EQ(ui.messageBoxes().size(), 1u);
        EXPECT_EQ(ui.messageBoxes()[0].text, "no report today");
        EXPECT_TRUE(preview.isVisible());
        EXPECT_FALSE(preview.Executed);

        // Leaves the box for the zoom list and comes back. This is the entry that starts the
        // second run, which goes through because failRuns is used up.
        press(Qt::Key_Z, Qt::ControlModifier);
        press(Qt::Key_G, Qt::ControlModifier);
        waitForPages();
        EXPECT_TRUE(preview.Executed);
        EXPECT_EQ(preview.ppViewer1->pageCount(), kPages);
    });
    // One failed and one successful run; the handler counts before it throws.
    EXPECT_EQ(runs, 2);
}

}  // namespace
