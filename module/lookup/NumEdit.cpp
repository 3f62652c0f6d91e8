#include "module/lookup/NumEdit.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

#include "platform/ui/ui_services.h"

namespace module::numedit {

namespace {

constexpr QChar kCopy(3), kBackspace(8), kPaste(22), kCut(24);
const QChar kMinus(u'-');

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// "1234.50" (C locale, no sign) split into integer and fraction digits.
QString plainDigits(double value, int decimals) {
    return QString::number(std::fabs(value), 'f', decimals);
}

QString signedText(double value, QString digits) {
    const bool allZero = std::all_of(digits.begin(), digits.end(),
                                     [](QChar c) { return !isAsciiDigit(c) || c == u'0'; });
    return value < 0 && !allZero ? kMinus + digits : digits;
}

}  // namespace

QChar decimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

QString thousandsSeparator() { return QLocale().groupSeparator(); }

QString fixedText(double value, int decimals) {
    QString digits = plainDigits(value, decimals);
    if (decimals > 0) digits.replace(u'.', decimalSeparator());
    return signedText(value, digits);
}

QString separatedText(double value, int decimals) {
    const QString digits = plainDigits(value, decimals);
    const qsizetype point = digits.indexOf(u'.');
    const QString integer = point < 0 ? digits : digits.left(point);
    const QString group = thousandsSeparator();
    QString grouped;
    for (qsizetype i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0) grouped += group;
        grouped += integer[i];
    }
    if (point >= 0) grouped += decimalSeparator() + digits.mid(point + 1);
    return signedText(value, grouped);
}

double valueOfText(const QString& text) {
    const QChar separator = decimalSeparator();
    QString number = QStringLiteral("0");
    bool hasSeparator = false;
    for (QChar c : text) {
        if (c == separator && !hasSeparator) {
            number += u'.';
            hasSeparator = true;
        } else if (isAsciiDigit(c)) {
            number += c;
        }
    }
    double value = number.toDouble();
    if (number != QLatin1String("0") && text.startsWith(kMinus)) value = -value;
    return value;
}

KeyOutcome filterKey(QChar key, const EditState& state, int decimals, double value) {
    KeyOutcome out;
    out.text = state.text;
    out.caret = state.selStart;
    if (key.isNull()) return out;

    const QChar separator = decimalSeparator();
    const int length = int(state.text.size());
    const int start = state.selStart;
    const int selected = state.selLength;
    const bool allSelected = selected == length;
    auto reject = [&out] {
        out.beep = true;
        out.key = QChar();
        return out;
    };
    auto moveCaret = [&out](int caret) {
        out.caret = caret;
        out.caretMoved = true;
    };

    // 1. Filter.
    if (key == u',' || key == u'.') key = separator;
    const bool accepted = key == kCopy || key == kBackspace || key == kPaste || key == kCut ||
                          key == separator || key == kMinus || isAsciiDigit(key);
    if (!accepted) return reject();
    // Nothing may be typed in front of the minus sign.
    if (value < 0 && start == 0 && selected == 0 && key != kMinus) return reject();
    if (key == separator && decimals == 0) return reject();
    out.key = key;

    // 2. Sign toggle; with everything selected the minus replaces the text instead.
    if (key == kMinus && !allSelected) {
        if (value > 0) {
            out.text = kMinus + state.text;
        } else if (value < 0) {
            out.text = state.text.mid(1);
        }
        out.textChanged = out.text != state.text;
        moveCaret(start + int(out.text.size()) - length);
        out.key = QChar();
        return out;
    }

    // 3. Decimal separator: jump behind an existing one, or make room for `decimals` digits.
    if (key == separator && !allSelected) {
        const qsizetype existing = state.text.indexOf(separator);
        if (existing >= 0) {
            moveCaret(int(existing) + 1);
            out.key = QChar();
            return out;
        }
        if (start + decimals < length) {
            out.text = state.text.left(start + decimals);
            out.textChanged = true;
            moveCaret(start);
        }
    }

    // 4. Full decimals: the last digit gives way to the one typed in front of it; at the end
    // there is no room. Backspace always passes.
    if (key != kBackspace) {
        const int p = int(out.text.indexOf(separator)) + 1;  // 1-based; 0: none
        const int textLength = int(out.text.size());
        if (p > 0 && start >= p && textLength - p >= decimals && selected == 0) {
            if (start >= textLength) return reject();
            out.text.chop(1);
            out.textChanged = true;
            moveCaret(start);
        }
    }
    return out;
}

}  // namespace module::numedit

namespace {

// Qt's key event as the character the native edit would have received: control characters for
// Ctrl+letter, Backspace, Enter and Esc; null for keys that type nothing (arrows, Delete,
// function keys, Alt shortcuts), which the edit handles unfiltered.
QChar typedCharacter(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const int key = event.key();
    if (alt && !ctrl) return {};
    if (ctrl && !alt) {
        return key >= Qt::Key_A && key <= Qt::Key_Z ? QChar(char16_t(key - Qt::Key_A + 1))
                                                    : QChar();
    }
    switch (key) {
        case Qt::Key_Backspace:
            return QChar(8);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QChar(13);
        case Qt::Key_Escape:
            return QChar(27);
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return {};
        default:
            break;
    }
    const QString text = event.text();
    if (text.isEmpty() || text.front() < QChar(u' ') || text.front() == QChar(0x7f)) return {};
    return text.front();
}

bool ownsFocusChange(Qt::FocusReason reason) {
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Set while a box that failed its range check takes the focus back, so that the control the
// focus had just moved to does not run its own exit handling.
bool reclaimingFocus = false;

}  // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

double TNumEdit::Value() const {
    const QString current = text();
    if (!objectName().isEmpty() && current == objectName()) return 0;
    return module::numedit::valueOfText(current);
}

void TNumEdit::setValue(double value) {
    setText(module::numedit::fixedText(value, FDecimals));
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::setDecimals(quint8 decimals) {
    if (decimals == FDecimals) return;
    const double value = Value();
    FDecimals = decimals;
    setValue(value);
}

void TNumEdit::setShowSeparator(bool show) {
    FShowSeparator = show;
    update();
}

void TNumEdit::setAlignment(Qt::Alignment alignment) {
    QLineEdit::setAlignment(alignment);
    if (hasFocus()) selectAll();
}

QString TNumEdit::paintedText() const {
    return FShowSeparator ? module::numedit::separatedText(Value(), FDecimals)
                          : module::numedit::fixedText(Value(), FDecimals);
}

module::numedit::EditState TNumEdit::editState() const {
    module::numedit::EditState state;
    state.text = text();
    state.selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    state.selLength = hasSelectedText() ? int(selectionLength()) : 0;
    return state;
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    emit OnKeyDown(event->key(), event->modifiers());
    const QChar typed = typedCharacter(*event);
    if (typed.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const module::numedit::KeyOutcome outcome =
        module::numedit::filterKey(typed, editState(), FDecimals, Value());
    if (outcome.beep) platform::ui::services().beep();
    if (outcome.textChanged) setText(outcome.text);
    if (outcome.caretMoved) setCursorPosition(outcome.caret);
    event->accept();
    if (!outcome.key.isNull()) passOn(outcome.key, *event);
}

// Hands a filtered character to the line edit. Like a native edit without automatic
// scrolling, a visible box takes no more characters than fit its width.
void TNumEdit::passOn(QChar key, QKeyEvent& event) {
    switch (key.unicode()) {
        case 3:   // Ctrl+C
        case 8:   // Backspace
        case 24:  // Ctrl+X
            QLineEdit::keyPressEvent(&event);
            return;
        case 22: {  // Ctrl+V
            QString pasted = QGuiApplication::clipboard()->text();
            while (!pasted.isEmpty() && !fitsWidth(withSelectionReplaced(pasted))) pasted.chop(1);
            if (!pasted.isEmpty() || hasSelectedText()) insert(pasted);
            return;
        }
        default:
            break;
    }
    if (!fitsWidth(withSelectionReplaced(QString(key)))) return;
    QKeyEvent typed(QEvent::KeyPress, event.key(), event.modifiers(), QString(key),
                    event.isAutoRepeat(), ushort(event.count()));
    QLineEdit::keyPressEvent(&typed);
}

QString TNumEdit::withSelectionReplaced(const QString& insert) const {
    QString result = text();
    if (hasSelectedText()) {
        result.replace(selectionStart(), selectionLength(), insert);
    } else {
        result.insert(cursorPosition(), insert);
    }
    return result;
}

// The rectangle the line edit lays its text out in (QLineEdit's contents rectangle less the
// text margins and its fixed inner margins of 2 by 1 pixels).
QRect TNumEdit::textArea() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                               .marginsRemoved(textMargins());
    const int height = fontMetrics().height();
    int top = contents.y() + (contents.height() - height + 1) / 2;
    if (alignment() & Qt::AlignTop) top = contents.y() + 1;
    if (alignment() & Qt::AlignBottom) top = contents.y() + contents.height() - height - 1;
    return QRect(contents.x() + 2, top, contents.width() - 4, height);
}

bool TNumEdit::fitsWidth(const QString& candidate) const {
    if (!isVisible()) return true;
    return fontMetrics().horizontalAdvance(candidate) + 1 <= textArea().width();
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
    // Returning to the box (window reactivated, popup closed, focus taken back after a failed
    // range check) is not a new entry.
    if (entered_) {
        QLineEdit::focusInEvent(event);
        return;
    }
    entered_ = true;
    const QString fixed = module::numedit::fixedText(Value(), FDecimals);
    if (text() != fixed) setText(fixed);
    QLineEdit::focusInEvent(event);
    focusByMouse_ = event->reason() == Qt::MouseFocusReason;
    emit OnEnter();
    selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    if (!ownsFocusChange(event->reason())) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    if (reclaimingFocus || inRange()) {
        entered_ = false;
        update();
        QLineEdit::focusOutEvent(event);
        if (!reclaimingFocus) emit OnExit();
        return;
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange))) {
        emit OnOutOfRange(this);
    } else {
        platform::ui::services().beep();
    }
    selectAll();
    reclaimingFocus = true;
    setFocus(Qt::OtherFocusReason);
    reclaimingFocus = false;
}

bool TNumEdit::inRange() const {
    if (FMinValue == 0 && FMaxValue == 0) return true;
    const double value = Value();
    return FMinValue <= value && value <= FMaxValue;
}

void TNumEdit::mousePressEvent(QMouseEvent* event) {
    const bool selectAfter = focusByMouse_ && event->button() == Qt::LeftButton;
    focusByMouse_ = false;
    QLineEdit::mousePressEvent(event);
    if (selectAfter) selectAll();
}

void TNumEdit::paintEvent(QPaintEvent* event) {
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // Unfocused, the box shows its formatted value where the line edit would put its text, so
    // that the digits do not jump when the focus comes or goes.
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setClipRect(style()
                            ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                            .marginsRemoved(textMargins()));

    const QString shown = paintedText();
    const QRect line = textArea();
    const int used = fontMetrics().horizontalAdvance(shown) + 1;
    int x = line.x();
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight) {
        x = line.x() + line.width() - used - 1;
    } else if (horizontal & Qt::AlignHCenter) {
        x = line.x() - (used - line.width()) / 2;
    }
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));  // the disabled group when disabled
    painter.drawText(QPoint(x, line.y() + fontMetrics().ascent()), shown);
}
