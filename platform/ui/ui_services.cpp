/*
 * Holds the process-wide pointer behind services(), and the helpers that implementations of the
 * interface share. Captions come from the given language dispatcher, or from a fixed column
 * without one. Modal results live in the QDialog itself or, for other widgets, in a dynamic
 * property; a run resets the result, closeModal() sets it and modalResult() reads it afterwards.
 */
#include "platform/ui/ui_services.h"

#include <QDialog>
#include <QWidget>
#include <utility>

#include "platform/ui/language.h"
#include "platform/ui/qt_services.h"

namespace platform::ui {

namespace {

UiServices* installed = nullptr;

constexpr const char* kModalResult = "platform_ui_modalResult";

QString caption(DialogText row, const LanguageDispatcher* languages) {
    return languages ? languages->dialogText(row)
                     : LanguageDispatcher::dialogText(row, LanguageDispatcher::Portuguese);
}

}  // namespace

QString messageBoxTitle(const MessageBoxRequest& request, const LanguageDispatcher* languages) {
    if (!request.title.isEmpty()) return request.title;
    switch (request.icon) {
        case MsgIcon::Warning:
            return caption(DialogText::Warning, languages);
        case MsgIcon::Error:
            return caption(DialogText::Error, languages);
        case MsgIcon::Information:
            return caption(DialogText::Information, languages);
        case MsgIcon::Question:
            return caption(DialogText::Confirm, languages);
        case MsgIcon::None:
            break;
    }
    return {};
}

// Expects a single button: a combination such as Ok|Cancel (3) matches no case and gives an empty
// caption, as NoButton does.
QString buttonCaption(MsgButton button, const LanguageDispatcher* languages) {
    switch (button) {
        case Ok:
            return caption(DialogText::OK, languages);
        case Cancel:
            return caption(DialogText::Cancel, languages);
        case Yes:
            return caption(DialogText::Yes, languages);
        case No:
            return caption(DialogText::No, languages);
        case AbortButton:
            return caption(DialogText::Abort, languages);
        case Retry:
            return caption(DialogText::Retry, languages);
        case Ignore:
            return caption(DialogText::Ignore, languages);
        case All:
            return caption(DialogText::All, languages);
        case NoToAll:
            return caption(DialogText::NoToAll, languages);
        case YesToAll:
            return caption(DialogText::YesToAll, languages);
        case Help:
            return caption(DialogText::Help, languages);
        case NoButton:
            break;
    }
    return {};
}

void closeModal(QWidget& window, int result) {
    if (auto* dialog = qobject_cast<QDialog*>(&window)) {
        dialog->done(result);
        return;
    }
    // Stored before close(), so that code reacting to the closing already finds the result.
    window.setProperty(kModalResult, result);
    window.close();
}

int modalResult(const QWidget& window) {
    if (auto* dialog = qobject_cast<const QDialog*>(&window)) return dialog->result();
    // A property that was never set reads as an invalid QVariant, which toInt() turns into 0.
    return window.property(kModalResult).toInt();
}

void resetModalResult(QWidget& window) {
    if (auto* dialog = qobject_cast<QDialog*>(&window)) {
        dialog->setResult(QDialog::Rejected);
    } else {
        // Setting an invalid QVariant removes the dynamic property, so a result from an earlier
        // run cannot be read again.
        window.setProperty(kModalResult, QVariant());
    }
}

UiServices& services() {
    // Built on the first call, even when other services are installed by then.
    static QtServices qt;
    return installed ? *installed : qt;
}

// Handing back the old pointer lets a caller restore it later; ownership does not change.
UiServices* setServices(UiServices* s) { return std::exchange(installed, s); }

}  // namespace platform::ui
