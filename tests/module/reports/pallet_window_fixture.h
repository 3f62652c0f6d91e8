#pragma once
// The general pallet list window on a generated plant, after the module's start-up and DBSync,
// shown and active, with the local clock stopped on 25/12/2024.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QString>
#include <QTest>
#include <QToolButton>
#include <ostream>

#include "../support/plant_session.h"
#include "module/library/Library.h"
#include "module/reports/pallets/U_RRelacaoGeralPallets.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/scripted_services.h"

// Readable QString values in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace moduletest {

// A click on a check box or radio button, on its box: Qt toggles it only over the box and
// its caption, not over the empty rest of the control.
inline void clica(QAbstractButton* botao) {
    QTest::mouseClick(botao, Qt::LeftButton, {}, QPoint(6, botao->height() / 2));
}

inline constexpr double kHoje = 45651.4;  // 25/12/2024 09:36

class PalletWindow : public ::testing::Test {
  protected:
    explicit PalletWindow(int pallets = 40) : plant(false, pallets) {}

    void SetUp() override {
        ASSERT_TRUE(module::startup());
        module::dbSync(plant.handle);
        module::setLocalClock([] { return kHoje; });
        janela = module::application()->create<TF_RRelacaoGeralPallets>();
        platform::ui::showActive(*janela);
    }
    void TearDown() override {
        module::setLocalClock({});
        module::shutdown();
    }

    // "&Imprime", printing to a PDF file in the plant's folder; the report query stays open.
    void imprime() {
        platform::ui::ScriptedServices::PrintAnswer answer;
        answer.outputFileName = plant.dir.filePath("impresso.pdf");
        ui.answerPrintDialog(answer);
        QTest::mouseClick(janela->B_Imprime, Qt::LeftButton);
    }

    QString texto(const char* elemento) const {
        return janela->ppReport1.element<platform::report::Label>(elemento).caption();
    }

    // Runs a statement on the host's connection.
    void executa(const std::string& sql) { plant.connection->execute(sql, {}, nullptr); }

    PlantSession plant;
    platform::ui::ScriptedServices ui;
    TF_RRelacaoGeralPallets* janela = nullptr;
};

}  // namespace moduletest
