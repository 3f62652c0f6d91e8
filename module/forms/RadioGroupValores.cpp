/*
 * Lays the items out as radio buttons and keeps buttons_ and values_ in step, so that one index
 * finds an item's button, caption and value. The checked button is itself the selection:
 * itemIndex() searches for it on each call, and no copy of the index is stored that could go
 * stale. Each toggle runs focoNoMarcado(), which moves the Tab stop along.
 */
#include "module/forms/RadioGroupValores.h"

#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

TRadioGroupValores::TRadioGroupValores(QWidget* parent, const QString& name, int columns,
                                       const std::vector<std::pair<QString, QString>>& items)
    : QWidget(parent) {
    setObjectName(name);
    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setSpacing(0);
    int i = 0;
    for (const auto& [caption, value] : items) {
        auto* botao = new QRadioButton(caption, this);
        botao->setObjectName(name + QString::number(i));
        // Fills row by row: with 2 columns, item 3 lands in row 3 / 2 = 1, column 3 % 2 = 1.
        // `columns` must be at least 1, as it divides the index.
        grade->addWidget(botao, i / columns, i % columns);
        connect(botao, &QRadioButton::toggled, this, [this] { focoNoMarcado(); });
        buttons_.push_back(botao);
        values_ << value;
        ++i;
    }
    focoNoMarcado();
}

// Tab reaches the group at its checked item only (the first when none is), as arrow keys move
// between the items and check them: Space there never changes the choice by surprise.
void TRadioGroupValores::focoNoMarcado() {
    const int marcado = std::max(itemIndex(), 0);
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFocusPolicy(static_cast<int>(i) == marcado ? Qt::StrongFocus
                                                                   : Qt::ClickFocus);
}

int TRadioGroupValores::itemIndex() const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

void TRadioGroupValores::setItemIndex(int index) {
    if (index >= 0 && index < count()) buttons_[static_cast<size_t>(index)]->setChecked(true);
}

bool TRadioGroupValores::setValue(const QString& value) {
    // Of two items with the same value, the first is selected.
    const qsizetype index = values_.indexOf(value);
    if (index < 0) return false;
    setItemIndex(static_cast<int>(index));
    return true;
}

QString TRadioGroupValores::value() const {
    const int i = itemIndex();
    return i < 0 ? QString() : values_.at(i);
}

QString TRadioGroupValores::caption() const {
    const int i = itemIndex();
    return i < 0 ? QString() : buttons_[static_cast<size_t>(i)]->text();
}
