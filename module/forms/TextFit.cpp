#include "module/forms/TextFit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <algorithm>

namespace textfit {

void placeCaption(QLabel& label, QPoint stored, QWidget* field) {
    label.adjustSize();
    int left = stored.x();
    if (field && left + label.width() > field->x() - kCaptionGap)
        left = std::max(0, field->x() - kCaptionGap - label.width());
    label.move(left, stored.y());
    if (!field) return;
    label.setBuddy(field);
    if (field->accessibleName().isEmpty()) {
        QString name = label.text();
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
    if (combo.minimumWidth() == combo.maximumWidth())
        combo.setFixedWidth(width);
    else
        combo.resize(width, combo.height());
    return width;
}

}  // namespace textfit
