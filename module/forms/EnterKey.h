#pragma once
// The Enter key of the consult and report windows: the window previews Enter before the
// focused control does and hands it to its FormKeyPress, whose default moves on to the next
// control. UI thread only.

#include <QChar>
#include <functional>

class QEvent;
class QObject;
class QWidget;

namespace module::enterkey {

// The key character FormKeyPress receives for Enter.
inline constexpr QChar kEnter(13);

// The key preview of `window`'s event filter. When `event` is a press of Return or Enter
// (without Ctrl or Alt) that reaches the control it was sent to (the focused control of
// `window`, or `window` itself when nothing has the focus), runs `keyPress` with the key set to
// kEnter, exceptions going to the application's exception handler, and tells whether the key
// was cleared (the control then never sees it). A key the focused control ignores travels on
// to its parents; it is previewed once. Any other event: false, nothing runs.
bool previewEnter(QWidget& window, QObject* watched, QEvent* event,
                  const std::function<void(QChar& key)>& keyPress);

// The default FormKeyPress handling of `key` with `focused` holding the focus. Enter in a data
// grid (a QTableView) moves its current cell to the next visible column, wrapping to the
// first, the key staying as it is; in a memo (QPlainTextEdit, QTextEdit) nothing changes;
// anywhere else the key is cleared (set to the null character) and the result is true: the
// window moves the focus to the next control in tab order. Any other key: false, unchanged.
bool enterMovesFocus(QWidget* focused, QChar& key);

}  // namespace module::enterkey
