/*
 * Gives the consult windows their closing, keyboard and life cycle behaviour on top of the plain
 * root window. The button and the Esc action both end in B_SairClick, while key events reach
 * FormKeyPress through a filter on the application. Show and destroy handlers run under a guard,
 * and a flag keeps the destroy handler to one run.
 */
#include "module/forms/C_Form5.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>

#include "module/forms/EnterKey.h"
#include "platform/ui/guard.h"

using platform::ui::guardedConnect;

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Single_Form5(parent, Inherit) {
    FormCreate(this);
}

TF_Single_Form5::TF_Single_Form5(QWidget* parent, InheritTag) : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The root's fixed border gives way to a sizeable one.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    QPalette palette = this->palette();
    // The root sets this colour to white; here it goes back to black.
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                           QStringLiteral("Fechar a tela"));
    guardedConnect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(Sair1);  // the shortcut works anywhere in the window
    guardedConnect(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu3->popup(mapToGlobal(at)); });

    // The filter sits on the application, not on the window, because a key event goes to the
    // focused child and a filter on the window alone would not see it.
    qApp->installEventFilter(this);
}

// If a descendant's destructor already ran the handler, this call does nothing. Otherwise the
// virtual call reaches this class's FormDestroy, as the descendant part is gone by now.
TF_Single_Form5::~TF_Single_Form5() { runFormDestroy(); }

void TF_Single_Form5::FormCreate(QObject*) { QCoreApplication::processEvents(); }

void TF_Single_Form5::FormShow(QObject*) {}

void TF_Single_Form5::FormDestroy(QObject*) {}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& key) {
    if (module::enterkey::enterMovesFocus(focusWidget(), key)) focusNextChild();
}

void TF_Single_Form5::B_SairClick(QObject*) { close(); }

void TF_Single_Form5::Sair1Click(QObject*) { B_Sair->click(); }

void TF_Single_Form5::runFormDestroy() {
    if (destroyRan_) return;
    // Set before the call, so a handler that throws or comes back here is not run again.
    destroyRan_ = true;
    platform::ui::runGuarded(this, [this] { FormDestroy(this); });
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event) {
    return module::enterkey::previewEnter(*this, watched, event,
                                          [this](QChar& key) { FormKeyPress(this, key); });
}

void TF_Single_Form5::showEvent(QShowEvent* event) {
    TF_Global_Form5::showEvent(event);
    // Spontaneous shows come from the window system, for example on restoring a minimised window,
    // and do not count as FormShow.
    if (event->spontaneous()) return;
    platform::ui::runGuarded(this, [this] { FormShow(this); });
}
