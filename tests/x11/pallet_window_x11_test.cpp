// The pallet window as a clerk uses it: keys typed on the X server's keyboard.
#include <QLabel>

#include "module/lookup/NumEdit.h"
#include "x11_fixture.h"

namespace x11 = platform::ui::x11;

namespace x11test {
namespace {

using PalletWindowOnX11 = ModuleOnX11;

TEST_F(PalletWindowOnX11, ATypedProductCodeIsLookedUpOnTab) {
    TF_RRelacaoGeralPallets* janela = abreJanela();
    ASSERT_NE(janela, nullptr) << "the window did not open with the input focus";
    ASSERT_TRUE(x11::click(janela->edtProduto));
    ASSERT_TRUE(x11::waitUntil([&] { return janela->edtProduto->hasFocus(); }));
    ASSERT_TRUE(x11::type("1001"));
    ASSERT_TRUE(x11::keys("Tab"));
    EXPECT_TRUE(x11::waitUntil([&] { return janela->lblProduto->text() == "Picanha Maturada"; }))
        << janela->lblProduto->text().toStdString();
    EXPECT_FALSE(janela->edtProduto->hasFocus()) << "Tab leaves the code field";
}

}  // namespace
}  // namespace x11test
