#include "platform/ui/qt_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>
#include <array>
#include <bit>
#include <utility>
#include <vector>

#include "platform/ui/application.h"

namespace platform::ui {

namespace {

// Buttons in the order the box shows them, with the role Qt lays them out by.
constexpr std::array<std::pair<MsgButton, QMessageBox::ButtonRole>, 11> kButtons = {{
    {Yes, QMessageBox::YesRole},
    {No, QMessageBox::NoRole},
    {Ok, QMessageBox::AcceptRole},
    {Cancel, QMessageBox::RejectRole},
    {AbortButton, QMessageBox::RejectRole},
    {Retry, QMessageBox::AcceptRole},
    {Ignore, QMessageBox::AcceptRole},
    {All, QMessageBox::YesRole},
    {NoToAll, QMessageBox::NoRole},
    {YesToAll, QMessageBox::YesRole},
    {Help, QMessageBox::HelpRole},
}};

QMessageBox::Icon qtIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::Warning:
            return QMessageBox::Warning;
        case MsgIcon::Error:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Message texts are written with Windows line breaks; Qt shows the carriage return.
QString displayText(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// Ends a local event loop when the watched window is hidden (closed).
class HideWatcher : public QObject {
  public:
    explicit HideWatcher(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) loop_.quit();
        return false;
    }

  private:
    QEventLoop& loop_;
};

// Gives the keys back to the window that was active before a dialog or modal window, once it is
// gone: without a window manager nothing else does, and the next key would reach no window.
class GivesActivationBack {
  public:
    GivesActivationBack() : before_(QApplication::activeWindow()) {}
    ~GivesActivationBack() {
        QWidget* now = QApplication::activeWindow();
        if (before_ && before_->isVisible() && (!now || !now->isVisible()))
            before_->activateWindow();
    }

  private:
    QPointer<QWidget> before_;
};

}  // namespace

MsgButton closedAnswer(MsgButtons buttons) {
    if (buttons & Cancel) return Cancel;
    if (buttons & No) return No;
    return std::has_single_bit(buttons) ? static_cast<MsgButton>(buttons) : NoButton;
}

MsgButton QtServices::messageBox(const MessageBoxRequest& request) {
    const LanguageDispatcher* languages = activeLanguages();
    QMessageBox box(qtIcon(request.icon), messageBoxTitle(request, languages),
                    displayText(request.text), QMessageBox::NoButton, request.parent);
    std::vector<std::pair<QAbstractButton*, MsgButton>> shown;
    for (const auto& [button, role] : kButtons) {
        if (request.buttons & button) {
            shown.emplace_back(box.addButton(buttonCaption(button, languages), role), button);
        }
    }
    const MsgButton onClose = closedAnswer(request.buttons);
    for (const auto& [widget, button] : shown) {
        if (button == onClose) box.setEscapeButton(widget);
    }
    const GivesActivationBack activation;
    box.exec();
    for (const auto& [widget, button] : shown) {
        if (box.clickedButton() == widget) return button;
    }
    return onClose;
}

int QtServices::runModal(QWidget& window) {
    resetModalResult(window);
    const GivesActivationBack activation;
    if (auto* dialog = qobject_cast<QDialog*>(&window)) return dialog->exec();

    QPointer<QWidget> guarded(&window);
    const Qt::WindowModality modality = window.windowModality();
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(loop);
    window.installEventFilter(&watcher);
    QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window.show();
    if (window.isVisible()) loop.exec(QEventLoop::DialogExec);
    if (!guarded) return 0;
    guarded->removeEventFilter(&watcher);
    guarded->setWindowModality(modality);
    return modalResult(*guarded);
}

QString QtServices::saveFileName(QWidget* parent, const QString& caption, const QString& directory,
                                 const QString& filter) {
    // The caller asks its own question before replacing a file; a second one here would ask
    // twice, or contradict it.
    const GivesActivationBack activation;
    return QFileDialog::getSaveFileName(parent, caption, directory, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

bool QtServices::printDialog(QPrinter& printer, const PrintDialogOptions& options,
                             QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, options.allowPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, options.allowPrintToFile);
    if (options.allowPageRange) dialog.setMinMax(options.minPage, options.maxPage);
    // With PrintToFile the dialog lists "print to file", which writes PDF.
    const GivesActivationBack activation;
    return dialog.exec() == QDialog::Accepted;
}

void QtServices::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString QtServices::clipboardText() { return QGuiApplication::clipboard()->text(); }

bool QtServices::openDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtServices::beep() { QApplication::beep(); }

}  // namespace platform::ui
