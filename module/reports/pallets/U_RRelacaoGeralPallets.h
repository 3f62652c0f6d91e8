#pragma once
// The general pallet list window ("Relação Geral de Pallets"), the report window the module
// opens for its host. This first version is the bare window: its size and caption. The filter
// controls, the report query and the layout are added on top of the print window base.

#include <QDialog>

class TF_RRelacaoGeralPallets : public QDialog {
public:
    explicit TF_RRelacaoGeralPallets(QWidget* parent = nullptr);
};
