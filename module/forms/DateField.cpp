#include "module/forms/DateField.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <array>

#include "platform/ui/ui_services.h"

namespace module {

namespace {

// Each section's first character in "dd/MM/yyyy" and its width.
constexpr std::array<int, 3> kStart = {0, 3, 6};
constexpr std::array<int, 3> kWidth = {2, 2, 4};
constexpr QChar kBlank = u'_';

bool isSeparator(QChar c) { return c == u'/' || c == u'.' || c == u'-' || c == u' '; }

// A first digit that no second digit can follow in the section.
bool endsSection(int section, QChar first) {
    return (section == 0 && first > u'3') || (section == 1 && first > u'1');
}

}  // namespace

QDate parseTypedDate(const QString& text) {
    static const QRegularExpression withSeparators(
        QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})$"));
    static const QRegularExpression digitsOnly(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = withSeparators.match(t);
    if (!m.hasMatch()) m = digitsOnly.match(t);
    if (!m.hasMatch()) return {};
    // QDate refuses a day or month that its month or year does not have.
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

DateField::DateField(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(10);
    setDate(QDate::currentDate());
}

QDate DateField::date() const { return parseTypedDate(text()); }

void DateField::setDate(const QDate& date) {
    setText(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy"))
                           : QStringLiteral("__/__/____"));
    typed_.clear();
    passedOnByItself_ = false;
    if (hasFocus()) selectCurrentSection();
}

QString DateField::sectionText(int section) const {
    return text().mid(kStart[section], kWidth[section]);
}

void DateField::setSectionText(int section, const QString& digits) {
    QString t = text();
    if (t.size() != 10) t = QStringLiteral("__/__/____");
    QString s = digits.left(kWidth[section]);
    while (s.size() < kWidth[section]) s.append(kBlank);
    t.replace(kStart[section], kWidth[section], s);
    setText(t);
}

void DateField::selectCurrentSection() {
    // The digits typed so far stay visible with the caret after them; a section just entered is
    // selected whole, so that the first digit replaces it.
    if (typed_.isEmpty())
        setSelection(kStart[section_], kWidth[section_]);
    else
        setCursorPosition(kStart[section_] + static_cast<int>(typed_.size()));
}

// The section being left: a day or month of one digit takes a leading zero, a year of two digits
// is read in the 2000s; anything else stays as typed (and the date is refused on leaving).
void DateField::closeSection() {
    if (typed_.isEmpty()) return;
    QString digits = typed_;
    if (section_ < 2 && digits.size() == 1) digits.prepend(u'0');
    if (section_ == 2 && digits.size() == 2) digits.prepend(QStringLiteral("20"));
    setSectionText(section_, digits);
    typed_.clear();
}

void DateField::enterSection(int section, bool byItself) {
    closeSection();
    section_ = std::clamp(section, 0, 2);
    passedOnByItself_ = byItself;
    selectCurrentSection();
}

void DateField::typeDigit(QChar digit) {
    passedOnByItself_ = false;
    if (typed_.size() >= kWidth[section_]) {
        // A full year: another digit starts it again.
        typed_.clear();
    }
    typed_.append(digit);
    setSectionText(section_, typed_);
    const bool full =
        typed_.size() == kWidth[section_] || (typed_.size() == 1 && endsSection(section_, digit));
    if (full && section_ < 2) {
        enterSection(section_ + 1, true);
    } else {
        if (full) closeSection();
        selectCurrentSection();
    }
}

void DateField::typeSeparator() {
    if (passedOnByItself_) {
        // Written after a section that had already passed the caret on: already done.
        passedOnByItself_ = false;
        return;
    }
    if (section_ < 2) enterSection(section_ + 1);
}

void DateField::step(int amount) {
    closeSection();
    const QDate d = date();
    if (!d.isValid()) {
        platform::ui::services().beep();
        return;
    }
    const QDate next = section_ == 0   ? d.addDays(amount)
                       : section_ == 1 ? d.addMonths(amount)
                                       : d.addYears(amount);
    if (next.isValid()) setDate(next);
    selectCurrentSection();
}

void DateField::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (event->matches(QKeySequence::Paste)) {
        const QDate pasted = parseTypedDate(QApplication::clipboard()->text());
        if (pasted.isValid())
            setDate(pasted);
        else
            platform::ui::services().beep();
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Left:
            enterSection(section_ - 1);
            return;
        case Qt::Key_Right:
            enterSection(section_ + 1);
            return;
        case Qt::Key_Home:
            enterSection(0);
            return;
        case Qt::Key_End:
            enterSection(2);
            return;
        case Qt::Key_Up:
            step(1);
            return;
        case Qt::Key_Down:
            step(-1);
            return;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            // Empties the section; the digits typed next fill it again.
            typed_.clear();
            passedOnByItself_ = false;
            setSectionText(section_, QString());
            selectCurrentSection();
            return;
        default:
            break;
    }
    const QString t = event->text();
    if (mods == Qt::NoModifier && t.size() == 1) {
        if (t[0].isDigit() && t[0].unicode() < 128) {
            typeDigit(t[0]);
            return;
        }
        if (isSeparator(t[0])) {
            typeSeparator();
            return;
        }
    }
    // Tab, Enter, Escape and shortcuts travel on to the window; other characters are no date.
    if (t.isEmpty() || !t[0].isPrint() || mods != Qt::NoModifier) event->ignore();
}

void DateField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason r = event->reason();
    if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason) {
        selectCurrentSection();
        return;
    }
    // Entered by the keyboard or by code: the day. A click picks its section on release.
    typed_.clear();
    passedOnByItself_ = false;
    section_ = 0;
    if (r != Qt::MouseFocusReason) selectCurrentSection();
}

// Takes the focus back at once, so that it never rests on the next control, and says why as soon
// as the focus change under way is over (a dialog opened in the middle of it would take the
// keyboard from the window for good where no window manager gives it back).
void DateField::refuse() {
    reclaiming_ = true;
    setFocus(Qt::OtherFocusReason);
    reclaiming_ = false;
    QTimer::singleShot(0, this, [this] {
        platform::ui::services().messageBox(
            {QString(), refusal_, platform::ui::MsgIcon::Information, platform::ui::Ok, this});
    });
}

void DateField::focusOutEvent(QFocusEvent* event) {
    const Qt::FocusReason r = event->reason();
    if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason || reclaiming_) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    closeSection();
    passedOnByItself_ = false;
    QLineEdit::focusOutEvent(event);
    const QDate d = date();
    if (d.isValid()) {
        setDate(d);  // the text in its full form
        return;
    }
    // The clerk moved on: say so and keep the box. The window took the focus itself: leave the
    // text for its own validation.
    if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason ||
        r == Qt::ShortcutFocusReason)
        refuse();
}

void DateField::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    closeSection();
}

void DateField::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const int at = cursorPositionAt(event->position().toPoint());
    section_ = at < kStart[1] ? 0 : at < kStart[2] ? 1 : 2;
    typed_.clear();
    passedOnByItself_ = false;
    selectCurrentSection();
}

void DateField::mouseDoubleClickEvent(QMouseEvent* event) { mouseReleaseEvent(event); }

}  // namespace module
