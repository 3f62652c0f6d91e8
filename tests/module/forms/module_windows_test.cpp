// The helpers the module's windows share: centring on the screen, releasing a window whether
// the application object owns it or not.
#include <gtest/gtest.h>

#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "module/forms/C_Print_Form5.h"
#include "module/forms/ModuleWindows.h"
#include "platform/ui/application.h"

namespace {

TEST(CentreOnScreen, PutsTheFrameInTheMiddleOfTheAvailableArea) {
    platform::ui::Application app;
    TF_Print_Form5 shown;  // centres itself when first shown
    shown.show();
    QWidget plain;
    plain.resize(300, 120);
    plain.move(0, 0);
    module::centreOnScreen(&plain);
    for (QWidget* window : {static_cast<QWidget*>(&shown), &plain}) {
        SCOPED_TRACE(window->metaObject()->className());
        ASSERT_NE(window->screen(), nullptr);
        const QPoint offset =
            window->frameGeometry().center() - window->screen()->availableGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 1) << offset.x() << "," << offset.y();
    }
}

TEST(ReleaseWindow, DestroysOwnedAndUnownedWindowsAlike) {
    platform::ui::Application app;
    QPointer<QWidget> owned = app.create<QWidget>();
    QPointer<QWidget> loose = new QWidget;
    module::releaseWindow(owned);  // the current application object by default
    module::releaseWindow(loose, &app);
    module::releaseWindow(nullptr, &app);
    EXPECT_TRUE(owned.isNull());
    EXPECT_TRUE(loose.isNull());
}

}  // namespace
