#pragma once
// TF_Single_Form5: a consult window with the close button "&Sair", Esc to close (PopupMenu3's
// Sair1) and Enter to move to the next control. Sizeable, with system menu and minimise button.
//
// Handlers are virtual; a descendant's handler calls the inherited one first:
//
//   class TF_Mine : public TF_Single_Form5 {
//   public:
//       explicit TF_Mine(QWidget* parent = nullptr) : TF_Single_Form5(parent, Inherit) {
//           ... build the components ...
//           FormCreate(this);                     // the most derived class runs it, once
//       }
//       void FormCreate(QObject* sender) override {
//           TF_Single_Form5::FormCreate(sender);
//           ...
//       }
//   };
//
// FormShow runs whenever the window is shown; FormDestroy runs once while the window is being
// destroyed: a descendant that overrides it calls runFormDestroy() from its own destructor so
// that its handler sees its members. Exceptions of FormShow and FormDestroy go to the
// application's exception handler; those of FormCreate leave the constructor.
//
// Key preview: the window sees every key pressed in it before the focused control does
// (FormKeyPress). UI thread only.

#include <QChar>

#include "module/forms/C_Global_Form5.h"

class QAction;
class QMenu;
class QToolButton;

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
  public:
    // Builds the window and runs FormCreate.
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

    // Lets the application process its pending events.
    virtual void FormCreate(QObject* sender);
    virtual void FormShow(QObject* sender);
    virtual void FormDestroy(QObject* sender);
    // Enter (character 13) moves on: in a data grid (a QTableView) to the next visible column,
    // wrapping to the first, the key staying as it is; in a memo (QPlainTextEdit, QTextEdit)
    // nothing changes; anywhere else the key is cleared (set to the null character) and the
    // focus moves to the next control in tab order.
    virtual void FormKeyPress(QObject* sender, QChar& key);
    // Closes the window.
    virtual void B_SairClick(QObject* sender);
    // Clicks B_Sair, so that Esc does exactly what the button does.
    void Sair1Click(QObject* sender);

  protected:
    struct InheritTag {};
    static constexpr InheritTag Inherit{};
    // For descendants: builds the components without running FormCreate.
    TF_Single_Form5(QWidget* parent, InheritTag);

    // Runs FormDestroy unless it already ran.
    void runFormDestroy();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    bool destroyRan_ = false;
};
