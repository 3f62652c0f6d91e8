// The pallet window as a clerk uses it: keys typed on the X server's keyboard.
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>

#include "module/forms/DateField.h"
#include "module/lookup/NumEdit.h"
#include "x11_fixture.h"

namespace x11 = platform::ui::x11;

namespace x11test {
namespace {

using PalletWindowOnX11 = ModuleOnX11;

TEST_F(PalletWindowOnX11, ATypedProductCodeIsLookedUpOnTab) {
    TF_RRelacaoGeralPallets* janela = abreJanela();
    ASSERT_NE(janela, nullptr) << "the window did not open with the input focus";
    EXPECT_TRUE(janela->testAttribute(Qt::WA_KeyboardFocusChange))
        << "the focused control shows its focus frame from the start";
    ASSERT_TRUE(x11::click(janela->edtProduto));
    ASSERT_TRUE(x11::waitUntil([&] { return janela->edtProduto->hasFocus(); }));
    ASSERT_TRUE(x11::type("1001"));
    ASSERT_TRUE(x11::keys("Tab"));
    EXPECT_TRUE(x11::waitUntil([&] { return janela->lblProduto->text() == "Picanha Maturada"; }))
        << janela->lblProduto->text().toStdString();
    EXPECT_FALSE(janela->edtProduto->hasFocus()) << "Tab leaves the code field";
}

// Both ranges typed with separators, one Tab a field; an impossible day is refused by a real
// message box answered with Enter, and the clerk is back in the field to correct it.
TEST_F(PalletWindowOnX11, TypedDatesAreTheDatesTyped) {
    TF_RRelacaoGeralPallets* janela = abreJanela();
    ASSERT_NE(janela, nullptr) << "the window did not open with the input focus";
    ASSERT_TRUE(x11::click(janela->chkProducao));
    ASSERT_TRUE(x11::waitUntil([&] { return janela->edtDataProducaoInicial->hasFocus(); }));
    ASSERT_TRUE(x11::type("01/11/2026"));
    ASSERT_TRUE(x11::keys("Tab"));
    ASSERT_TRUE(x11::waitUntil([&] { return janela->edtDataProducaoFinal->hasFocus(); }));
    ASSERT_TRUE(x11::type("30/11/2026"));
    ASSERT_TRUE(x11::click(janela->chkValidade));
    ASSERT_TRUE(x11::waitUntil([&] { return janela->edtDataValidadeInicial->hasFocus(); }));
    EXPECT_EQ(janela->edtDataProducaoInicial->date(), QDate(2026, 11, 1));
    EXPECT_EQ(janela->edtDataProducaoFinal->date(), QDate(2026, 11, 30));

    x11::Script s;
    s.act("type an impossible day", [&] { x11::type("31/02/2025"), x11::keys("Tab"); });
    s.waitFor("the refusal", [] { return x11::visible<QMessageBox>() != nullptr; });
    s.check("it names the field", [] {
        return x11::visible<QMessageBox>()->text() ==
               QString::fromUtf8("Data de Validade inválida!");
    });
    s.act("answer it", [] { x11::keys("Return"); });
    s.waitFor("back in the field", [&] {
        return !x11::visible<QMessageBox>() && janela->edtDataValidadeInicial->hasFocus();
    });
    s.act("type it again", [] { x11::type("28/02/2025"), x11::keys("Tab"); });
    // The validity range's last day comes before its first in the tab order: Tab goes on to
    // the report option, at its checked item.
    s.waitFor("the option", [&] { return janela->grbOpcao->button(1)->hasFocus(); });
    s.act("back to the day", [] { x11::keys("shift+Tab"), x11::type("27"), x11::keys("Tab"); });
    s.waitFor("the option again", [&] { return janela->grbOpcao->button(1)->hasFocus(); });
    ASSERT_TRUE(s.run(30000)) << s.failure().toStdString() << "; the focus is on "
                              << (QApplication::focusWidget()
                                      ? QApplication::focusWidget()->objectName().toStdString()
                                      : "nothing")
                              << "; the day reads "
                              << janela->edtDataValidadeInicial->text().toStdString();
    EXPECT_EQ(janela->edtDataValidadeInicial->date(), QDate(2025, 2, 27));
    EXPECT_EQ(janela->grbOpcao->value(), "F") << "nothing changed the report option";
}

}  // namespace
}  // namespace x11test
