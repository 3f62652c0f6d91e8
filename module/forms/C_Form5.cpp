#include "module/forms/C_Form5.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

#include "platform/ui/guard.h"

using platform::ui::guardedConnect;

namespace {

constexpr QChar kEnter(13);

// The next visible column after `column` in the order the grid shows them, wrapping to the
// first; -1 when the grid shows none.
int nextVisibleColumn(const QTableView& grid, int column) {
    const QHeaderView& header = *grid.horizontalHeader();
    const int count = header.count();
    const int from = column >= 0 ? header.visualIndex(column) : -1;
    for (int step = 1; step <= count; ++step) {
        const int logical = header.logicalIndex((from + step) % count);
        if (logical >= 0 && !grid.isColumnHidden(logical)) return logical;
    }
    return -1;
}

void selectNextColumn(QTableView& grid) {
    QAbstractItemModel* model = grid.model();
    if (!model || model->rowCount(grid.rootIndex()) == 0) return;
    const QModelIndex current = grid.currentIndex();
    const int column = nextVisibleColumn(grid, current.isValid() ? current.column() : -1);
    if (column < 0) return;
    grid.setCurrentIndex(model->index(current.isValid() ? current.row() : 0, column, grid.rootIndex()));
}

bool isMemo(const QWidget* control) {
    return qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QTextEdit*>(control);
}

}  // namespace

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

    qApp->installEventFilter(this);
}

TF_Single_Form5::~TF_Single_Form5() { runFormDestroy(); }

void TF_Single_Form5::FormCreate(QObject*) { QCoreApplication::processEvents(); }

void TF_Single_Form5::FormShow(QObject*) {}

void TF_Single_Form5::FormDestroy(QObject*) {}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& key) {
    if (key != kEnter) return;
    QWidget* active = focusWidget();
    if (auto* grid = qobject_cast<QTableView*>(active)) {
        selectNextColumn(*grid);
        return;
    }
    if (isMemo(active)) return;
    key = QChar();
    focusNextChild();
}

void TF_Single_Form5::B_SairClick(QObject*) { close(); }

void TF_Single_Form5::Sair1Click(QObject*) { B_Sair->click(); }

void TF_Single_Form5::runFormDestroy() {
    if (destroyRan_) return;
    destroyRan_ = true;
    platform::ui::runGuarded(this, [this] { FormDestroy(this); });
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    // A key the focused control ignores travels on to its parents; it is previewed once, when
    // it reaches the control it was sent to.
    auto* receiver = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (!receiver || receiver->window() != this || receiver != (focus ? focus : this)) return false;

    auto* press = static_cast<QKeyEvent*>(event);
    const bool enter = (press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter) &&
                       !(press->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!enter) return false;
    QChar key = kEnter;
    platform::ui::runGuarded(this, [&] { FormKeyPress(this, key); });
    return key.isNull();
}

void TF_Single_Form5::showEvent(QShowEvent* event) {
    TF_Global_Form5::showEvent(event);
    if (event->spontaneous()) return;
    platform::ui::runGuarded(this, [this] { FormShow(this); });
}
