/*
 * Answers UI requests from queues a test fills beforehand, so the code under test runs on without
 * a user. Message box, modal, save-file and print requests first look for an open progress window,
 * then take the front of their own queue. A missing script is reported as a non-fatal failure and
 * the call still returns a value; only message boxes may go unscripted. Construction installs the
 * object and destruction puts back its predecessor, so nested instances must end in reverse order.
 */
#include "platform/ui/testing/scripted_services.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QWidget>

#include "platform/ui/application.h"

namespace platform::ui {

namespace {

// Tests the bits from lowest to highest: Cancel|No (2|8) gives Cancel. An empty mask gives
// NoButton.
MsgButton firstOffered(MsgButtons buttons) {
    for (unsigned bit = Ok; bit <= Help; bit <<= 1) {
        if (buttons & bit) return static_cast<MsgButton>(bit);
    }
    return NoButton;
}

template <class Queue>
auto takeFront(Queue& queue) {
    // The element is moved out before pop_front() destroys it. Callers check first that the queue
    // is not empty.
    auto front = std::move(queue.front());
    queue.pop_front();
    return front;
}

}  // namespace

void ScriptedServices::checkNoProgressWindow(const QString& dialog) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* progress = qobject_cast<QProgressDialog*>(window);
        if (!progress || !progress->isVisible()) continue;
        underProgress_.append(dialog);
        ADD_FAILURE() << dialog.toStdString() << " asked while the progress window \""
                      << progress->windowTitle().toStdString() << "\" is open over its window";
        // One failure per request is enough, even with several progress windows open.
        return;
    }
}

void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QCoreApplication::processEvents();
    // Steps in only when the events just processed have not activated the window.
    if (!window.isActiveWindow()) QApplication::setActiveWindow(&window);
}

ScriptedServices::ScriptedServices() : previous_(setServices(this)) {}

ScriptedServices::~ScriptedServices() {
    setServices(previous_);
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted message box answer(s) unused";
    EXPECT_TRUE(modal_.empty()) << modal_.size() << " scripted modal window(s) never ran";
    EXPECT_TRUE(savePaths_.empty()) << savePaths_.size() << " save-file answer(s) unused";
    EXPECT_TRUE(printAnswers_.empty()) << printAnswers_.size() << " print answer(s) unused";
}

MsgButton ScriptedServices::messageBox(const MessageBoxRequest& request) {
    checkNoProgressWindow(QStringLiteral("message box \"%1\"").arg(request.text));
    MsgButton answer = NoButton;
    if (!answers_.empty()) {
        answer = takeFront(answers_);
        // A queued NoButton fails here too, since its mask is 0. The answer is returned and
        // recorded even after a failure.
        EXPECT_TRUE(request.buttons & answer)
            << "scripted answer " << answer << " is not a button of the box \""
            << request.text.toStdString() << "\"";
    } else {
        // With a default of Yes, a box offering Ok|Cancel gets Ok. An unset default is NoButton,
        // which matches no mask and also falls through to the first button.
        answer =
            (request.buttons & defaultAnswer_) ? defaultAnswer_ : firstOffered(request.buttons);
    }
    boxes_.push_back({messageBoxTitle(request, activeLanguages()), request.text, request.icon,
                      request.buttons, answer});
    return answer;
}

int ScriptedServices::runModal(QWidget& window) {
    const QString className = QString::fromLatin1(window.metaObject()->className());
    checkNoProgressWindow(QStringLiteral("modal window %1").arg(className));
    if (modal_.empty()) {
        ADD_FAILURE() << "modal window " << className.toStdString() << " \""
                      << window.objectName().toStdString() << "\" shown without a script";
        runs_.push_back({className, window.objectName(), 0});
        return 0;
    }
    // Taken off the queue before it runs, so a modal window opened from inside the handler gets
    // the next script.
    auto handler = takeFront(modal_);
    resetModalResult(window);
    // The handler may delete the window; the guard then turns null and the result stays 0.
    QPointer<QWidget> guarded(&window);
    showActive(window);

    // Called directly, with no event loop around it: the window must be closed by the time it
    // returns.
    handler(window);

    int result = 0;
    if (guarded) {
        if (guarded->isVisible()) {
            ADD_FAILURE() << "modal window " << className.toStdString()
                          << " still open when its script returned";
            guarded->close();
        }
        result = modalResult(*guarded);
    }
    // Recorded at the end of the run, so a nested window appears before the one that opened it.
    runs_.push_back({className, guarded ? guarded->objectName() : QString(), result});
    return result;
}

QString ScriptedServices::saveFileName(QWidget*, const QString& caption, const QString& directory,
                                       const QString& filter) {
    checkNoProgressWindow(QStringLiteral("save-file dialog"));
    saveRequests_.push_back({caption, directory, filter});
    if (savePaths_.empty()) {
        ADD_FAILURE() << "save-file dialog \"" << caption.toStdString() << "\" without a script";
        return {};
    }
    return takeFront(savePaths_);
}

bool ScriptedServices::printDialog(QPrinter& printer, const PrintDialogOptions& options, QWidget*) {
    checkNoProgressWindow(QStringLiteral("print dialog"));
    printOptions_.push_back(options);
    if (printAnswers_.empty()) {
        ADD_FAILURE() << "print dialog without a script";
        return false;
    }
    const PrintAnswer answer = takeFront(printAnswers_);
    if (!answer.accepted) return false;
    if (answer.fromPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(answer.fromPage, answer.toPage);
    }
    if (!answer.outputFileName.isEmpty()) {
        // Set explicitly, so the output is PDF whatever suffix the file name has.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(answer.outputFileName);
    }
    return true;
}

bool ScriptedServices::openDocument(const QString& path) {
    opened_.append(path);
    return opens_;
}

}  // namespace platform::ui
