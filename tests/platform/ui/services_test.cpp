// The Qt services' own logic (modal runs of plain windows and dialogs, answers of closed boxes)
// and the wait cursor.
#include <gtest/gtest.h>
#include <QDialog>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWidget>
#include <stdexcept>

#include "platform/ui/qt_services.h"
#include "platform/ui/wait_cursor.h"

using namespace platform::ui;

namespace {

TEST(QtServicesTest, ClosedBoxAnswersCancelThenNoThenTheOnlyButton) {
    struct Case {
        MsgButtons buttons;
        MsgButton answer;
    };
    const Case cases[] = {
        {Yes | No | Cancel, Cancel}, {Yes | No, No}, {Ok, Ok},
        {Ok | Cancel, Cancel},       {Retry, Retry}, {AbortButton | Retry | Ignore, NoButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        EXPECT_EQ(closedAnswer(c.buttons), c.answer);
    }
}

// Closes the window from inside the modal run's event loop, as a user would.
void closeFromTheLoop(QWidget& window, int result) {
    QMetaObject::invokeMethod(
        &window, [&window, result] { closeModal(window, result); }, Qt::QueuedConnection);
}

TEST(QtServicesTest, RunModalReturnsWhatThePlainWindowOrDialogSet) {
    QtServices qt;
    QWidget plain;
    plain.setAttribute(Qt::WA_QuitOnClose, false);
    closeFromTheLoop(plain, 7);
    EXPECT_EQ(qt.runModal(plain), 7);
    EXPECT_FALSE(plain.isVisible());
    EXPECT_EQ(plain.windowModality(), Qt::NonModal);  // restored after the run

    // A second run starts from no result.
    QMetaObject::invokeMethod(
        &plain, [&plain] { plain.close(); }, Qt::QueuedConnection);
    EXPECT_EQ(qt.runModal(plain), 0);

    QDialog dialog;
    closeFromTheLoop(dialog, QDialog::Accepted);
    EXPECT_EQ(qt.runModal(dialog), QDialog::Accepted);
}

TEST(WaitCursorTest, RestoresThePreviousCursorOnEveryExit) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        WaitCursor outer(WaitCursor::Kind::Hourglass);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            WaitCursor inner;
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("query failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
