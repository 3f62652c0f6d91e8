#pragma once
// Test double of the UI services. While it lives it is the process's services(); it records
// every request and answers from what the test scripted, without timers or real dialogs.
//
//   ScriptedServices ui;
//   ui.answerNext(No);                                       // the next message box
//   ui.onNextModal([](QWidget& w) {                           // the next modal window
//       QTest::mouseClick(w.findChild<QPushButton*>("btnOk"), Qt::LeftButton);
//   });
//   ... run the code under test ...
//   EXPECT_EQ(ui.messageBoxes().at(0).text, "...");
//
// Unscripted modal windows, save-file and print dialogs, a modal handler that leaves its window
// open, scripted answers still unused when the double is destroyed, and any of these asked
// while a progress window (QProgressDialog) is open, which would cover it and take its input,
// are test failures.
// UI thread only.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/ui_services.h"

namespace platform::ui {

class ScriptedServices : public UiServices {
  public:
    struct Message {
        QString title;  // as shown: the request's title or the active language's caption
        QString text;
        MsgIcon icon;
        MsgButtons buttons;
        MsgButton answer;
    };
    struct ModalRun {
        QString className;
        QString objectName;
        int result;
    };
    struct SaveFileRequest {
        QString caption, directory, filter;
    };
    struct PrintAnswer {
        bool accepted = true;
        int fromPage = 0, toPage = 0;  // 0: all pages
        QString outputFileName;        // non-empty: print to this PDF file
    };

    ScriptedServices();
    ~ScriptedServices() override;

    // Message boxes: queued answers first, then the default answer. The default is the first
    // offered button in the order Ok, Cancel, Yes, No, ... unless setDefaultAnswer() names one
    // the box offers. A queued answer the box does not offer is a failure.
    void answerNext(MsgButton answer) { answers_.push_back(answer); }
    void setDefaultAnswer(MsgButton answer) { defaultAnswer_ = answer; }
    const std::vector<Message>& messageBoxes() const { return boxes_; }
    void clearMessageBoxes() { boxes_.clear(); }

    // Modal windows: the next runModal() shows the window, activates it, and calls `handler`,
    // which drives it with real events and must close it (closeModal(), QDialog::accept(), ...).
    void onNextModal(std::function<void(QWidget&)> handler) {
        modal_.push_back(std::move(handler));
    }
    const std::vector<ModalRun>& modalRuns() const { return runs_; }

    void answerSaveFileName(const QString& path) { savePaths_.push_back(path); }
    const std::vector<SaveFileRequest>& saveFileRequests() const { return saveRequests_; }

    void answerPrintDialog(const PrintAnswer& answer) { printAnswers_.push_back(answer); }
    const std::vector<PrintDialogOptions>& printDialogs() const { return printOptions_; }

    void setOpenDocumentResult(bool opens) { opens_ = opens; }
    const QStringList& openedDocuments() const { return opened_; }

    int beeps() const { return beeps_; }

    // The requests asked while a progress window was open ("print dialog", "message box
    // \"...\"", "save-file dialog", "modal window TF_..."); each is also a failure.
    const QStringList& dialogsUnderProgress() const { return underProgress_; }

    MsgButton messageBox(const MessageBoxRequest& request) override;
    int runModal(QWidget& window) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& directory,
                         const QString& filter) override;
    bool printDialog(QPrinter& printer, const PrintDialogOptions& options,
                     QWidget* parent) override;
    void setClipboardText(const QString& text) override { clipboard_ = text; }
    QString clipboardText() override { return clipboard_; }
    bool openDocument(const QString& path) override;
    void beep() override { ++beeps_; }

  private:
    void checkNoProgressWindow(const QString& dialog);

    UiServices* previous_ = nullptr;
    std::deque<MsgButton> answers_;
    MsgButton defaultAnswer_ = NoButton;
    std::vector<Message> boxes_;
    std::deque<std::function<void(QWidget&)>> modal_;
    std::vector<ModalRun> runs_;
    std::deque<QString> savePaths_;
    std::vector<SaveFileRequest> saveRequests_;
    std::deque<PrintAnswer> printAnswers_;
    std::vector<PrintDialogOptions> printOptions_;
    QString clipboard_;
    bool opens_ = true;
    QStringList opened_;
    int beeps_ = 0;
    QStringList underProgress_;
};

// Shows `window` and makes it the active window at once, so that focus changes and key events
// behave as on a desktop (the offscreen platform activates windows through queued events).
void showActive(QWidget& window);

}  // namespace platform::ui
