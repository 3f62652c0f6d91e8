#pragma once
// The production UI services: Qt's standard dialogs, captioned in the active language of the
// module's application object (activeLanguages()).

#include "platform/ui/ui_services.h"

namespace platform::ui {

class QtServices : public UiServices {
  public:
    MsgButton messageBox(const MessageBoxRequest& request) override;
    int runModal(QWidget& window) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& directory,
                         const QString& filter) override;
    bool printDialog(QPrinter& printer, const PrintDialogOptions& options,
                     QWidget* parent) override;
    void setClipboardText(const QString& text) override;
    QString clipboardText() override;
    bool openDocument(const QString& path) override;
    void beep() override;
};

// The answer of a message box closed without a button (Esc, the title bar's close button):
// Cancel when offered, else No, else the only button; NoButton when that is ambiguous.
MsgButton closedAnswer(MsgButtons buttons);

}  // namespace platform::ui
