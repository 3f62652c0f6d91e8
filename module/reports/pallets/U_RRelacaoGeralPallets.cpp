#include "reports/pallets/U_RRelacaoGeralPallets.h"

TF_RRelacaoGeralPallets::TF_RRelacaoGeralPallets(QWidget* parent) : QDialog(parent) {
    setObjectName("F_RRelacaoGeralPallets");
    setWindowTitle(QString::fromUtf8("Relação Geral de Pallets"));
    setFixedSize(555, 424);
}
