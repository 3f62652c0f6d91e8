#include "platform/ui/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform::ui {

WaitCursor::WaitCursor(Kind kind) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    // The busy cursor (arrow with an hourglass) marks waiting on the database, the plain wait
    // cursor everything else.
    QGuiApplication::setOverrideCursor(
        QCursor(kind == Kind::SqlWait ? Qt::BusyCursor : Qt::WaitCursor));
    active_ = true;
}

WaitCursor::~WaitCursor() {
    if (active_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace platform::ui
