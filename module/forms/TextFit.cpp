/*
 * Measures controls with their current font through Qt's size hints and font metrics, then moves
 * or enlarges them. Texts and fonts must be set before the placing and fitting functions run, as
 * these do not follow a later change; ElidedLabel instead shortens its text anew at each painting.
 */
#include "module/forms/TextFit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHelpEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace module::textfit {

void placeCaption(QLabel& label, QPoint stored, QWidget* field) {
    label.adjustSize();
    int left = stored.x();
    // With the caption at 23 and 80 wide, a field at 100 is overrun (103 > 96), so the caption
    // moves to 100 - 4 - 80 = 16.
    if (field && left + label.width() > field->x() - kCaptionGap)
        left = std::max(0, field->x() - kCaptionGap - label.width());
    label.move(left, stored.y());
    if (!field) return;
    label.setBuddy(field);
    if (field->accessibleName().isEmpty()) {
        QString name = label.text();
        // Drops an & that no other & follows: "&Sair" becomes "Sair" and "A && B" becomes "A & B".
        name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        field->setAccessibleName(name);
    }
}

void fitToText(QAbstractButton& button) {
    const QSize needed = button.sizeHint();
    button.resize(std::max(button.width(), needed.width()),
                  std::max(button.height(), needed.height()));
}

int fitToItems(QComboBox& combo) {
    const QComboBox::SizeAdjustPolicy policy = combo.sizeAdjustPolicy();
    combo.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int needed = combo.sizeHint().width();
    combo.setSizeAdjustPolicy(policy);
    const int width = std::max(combo.width(), needed);
    // A combo of fixed width would clamp a plain resize, so its limits move with the width.
    if (combo.minimumWidth() == combo.maximumWidth())
        combo.setFixedWidth(width);
    else
        combo.resize(width, combo.height());
    return width;
}

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setProperty("elides", true);
    setTextFormat(Qt::PlainText);
}

QString ElidedLabel::shownText() const {
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    return fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

bool ElidedLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Compares with the text as painted, so the tip appears just when something was cut.
        if (shownText() != text())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

}  // namespace module::textfit
