#pragma once
// The seam between windows and the desktop: every message box, modal run, file and print
// dialog, clipboard access, document opening and beep of the module goes through services().
// Production installs the Qt implementation; tests install a scripted double that records each
// request and answers it, and drives modal windows with real key and mouse events.
//
// UI thread only.

#include <QString>
#include <functional>

class QWidget;
class QPrinter;

namespace platform::ui {

class LanguageDispatcher;

enum class MsgIcon { None, Information, Warning, Error, Question };

// Standard message box buttons; combine with |.
enum MsgButton : unsigned {
    NoButton = 0,
    Ok = 1u << 0,
    Cancel = 1u << 1,
    Yes = 1u << 2,
    No = 1u << 3,
    AbortButton = 1u << 4,  // not "Abort": that name is the silent abort exception
    Retry = 1u << 5,
    Ignore = 1u << 6,
    All = 1u << 7,
    NoToAll = 1u << 8,
    YesToAll = 1u << 9,
    Help = 1u << 10,
};
using MsgButtons = unsigned;

struct MessageBoxRequest {
    QString title;  // empty: the active language's caption for the icon ("Warning", "Error", ...)
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = Ok;
    QWidget* parent = nullptr;
};

struct PrintDialogOptions {
    bool allowPageRange = true;
    bool allowPrintToFile = false;  // offers printing to a file, PDF being the default type
    int minPage = 1;
    int maxPage = 1;
};

class UiServices {
  public:
    virtual ~UiServices() = default;

    // Shows a message box and returns the button pressed (Cancel/No when closed otherwise).
    virtual MsgButton messageBox(const MessageBoxRequest& request) = 0;

    // Runs `window` modally until it closes; returns its result code (QDialog::Accepted,
    // Rejected, or what the window set). Works for QDialog and plain top-level QWidgets.
    virtual int runModal(QWidget& window) = 0;

    // Save-file dialog; returns the chosen path, empty when cancelled. It asks no question about
    // an existing file: whoever writes the file asks before replacing it.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& directory,
                                 const QString& filter) = 0;

    // Print dialog on `printer`; returns false when the user cancels.
    virtual bool printDialog(QPrinter& printer, const PrintDialogOptions& options,
                             QWidget* parent) = 0;

    virtual void setClipboardText(const QString& text) = 0;
    virtual QString clipboardText() = 0;

    // Opens a document with the desktop's program; false when nothing could open it.
    virtual bool openDocument(const QString& path) = 0;

    virtual void beep() = 0;
};

// Captions of the standard message boxes from the dialog texts of `languages`' active language
// (the Portuguese column when null): the request's own title, else the title for its icon
// (Question: "Confirm"; no icon: empty); and the caption of one button.
QString messageBoxTitle(const MessageBoxRequest& request, const LanguageDispatcher* languages);
QString buttonCaption(MsgButton button, const LanguageDispatcher* languages);

// Ends a modal run of `window` with `result`: QDialog::done() for dialogs; other windows keep
// the result and close. modalResult() reads it back (0, QDialog::Rejected, when none was set).
void closeModal(QWidget& window, int result);
int modalResult(const QWidget& window);
// Clears the result before a modal run starts; for implementations of runModal().
void resetModalResult(QWidget& window);

// The services in force: the installed ones, or the Qt implementation by default.
UiServices& services();
// Installs `s` (owned by the caller) for the whole process; nullptr restores the Qt default.
// Returns the services installed before (nullptr for the Qt default).
UiServices* setServices(UiServices* s);

}  // namespace platform::ui
