#pragma once
// TRadioGroupValores: a radio group without a border whose items each carry a caption (shown to
// the user) and a value (read by code), laid out in columns. Tab enters the group at its checked
// item; the arrow keys move between items. Any window may use it.
//
//   auto* opcao = new TRadioGroupValores(this, "grbOpcao", 2, {{"por Data", "D"}, {"por Faixa",
//   "F"}}); opcao->setItemIndex(1); if (opcao->value() == "F") ...
//
// UI thread only.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <utility>
#include <vector>

class QRadioButton;

class TRadioGroupValores : public QWidget {
  public:
    // Items are (caption, value); each button is named `name` followed by its index.
    TRadioGroupValores(QWidget* parent, const QString& name, int columns,
                       const std::vector<std::pair<QString, QString>>& items);

    int itemIndex() const;  // -1 when none is selected
    // Selects item `index`; an index outside the items changes nothing.
    void setItemIndex(int index);
    // Selects the item with `value`; false (nothing changed) when no item has it.
    bool setValue(const QString& value);
    // The selected item's value and caption; empty when none is selected.
    QString value() const;
    QString caption() const;
    QRadioButton* button(int index) const { return buttons_.at(static_cast<size_t>(index)); }
    int count() const { return static_cast<int>(buttons_.size()); }

  private:
    void focoNoMarcado();

    std::vector<QRadioButton*> buttons_;
    QStringList values_;
};
