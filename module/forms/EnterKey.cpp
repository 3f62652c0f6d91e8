#include "module/forms/EnterKey.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

#include "platform/ui/guard.h"

namespace module::enterkey {

namespace {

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

// The grid's current cell one visible column to the right, or back on the first one.
void selectNextColumn(QTableView& grid) {
    QAbstractItemModel* model = grid.model();
    if (!model || model->rowCount(grid.rootIndex()) == 0) return;
    const QModelIndex current = grid.currentIndex();
    const int column = nextVisibleColumn(grid, current.isValid() ? current.column() : -1);
    if (column < 0) return;
    grid.setCurrentIndex(
        model->index(current.isValid() ? current.row() : 0, column, grid.rootIndex()));
}

bool isMemo(const QWidget* control) {
    return qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QTextEdit*>(control);
}

}  // namespace

bool previewEnter(QWidget& window, QObject* watched, QEvent* event,
                  const std::function<void(QChar& key)>& keyPress) {
    if (event->type() != QEvent::KeyPress) return false;
    // A key the focused control ignores travels on to its parents; it is previewed once, when
    // it reaches the control it was sent to.
    auto* receiver = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (!receiver || receiver->window() != &window || receiver != (focus ? focus : &window))
        return false;

    auto* press = static_cast<QKeyEvent*>(event);
    const bool enter = (press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter) &&
                       !(press->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!enter) return false;
    QChar key = kEnter;
    platform::ui::runGuarded(&window, [&] { keyPress(key); });
    return key.isNull();
}

bool enterMovesFocus(QWidget* focused, QChar& key) {
    if (key != kEnter) return false;
    if (auto* grid = qobject_cast<QTableView*>(focused)) {
        selectNextColumn(*grid);
        return false;
    }
    if (isMemo(focused)) return false;
    key = QChar();
    return true;
}

}  // namespace module::enterkey
