#pragma once
// The module started on a small generated plant with the real UI services, on the X server of
// x11_test_main.cpp, and the general pallet list window opened as the host opens it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "../module/support/plant_session.h"
#include "module/library/Library.h"
#include "module/reports/pallets/U_RRelacaoGeralPallets.h"
#include "platform/ui/testing/x11_session.h"

namespace x11test {

class ModuleOnX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!platform::ui::x11::haveXdotool())
            GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
        ASSERT_TRUE(module::startup());
        module::dbSync(plant.handle);
    }
    void TearDown() override {
        platform::ui::x11::closeModalWindows();
        module::shutdown();
    }

    // Opens the pallet window non-modally, as the host's button does, and waits until it is
    // shown and holds the X input focus.
    TF_RRelacaoGeralPallets* abreJanela() {
        module::openPalletReport(false);
        TF_RRelacaoGeralPallets* janela = nullptr;
        platform::ui::x11::waitUntil([&] {
            janela = platform::ui::x11::visible<TF_RRelacaoGeralPallets>();
            return janela && janela->isActiveWindow() && QApplication::focusWidget();
        });
        return janela;
    }

    moduletest::PlantSession plant{false};
};

}  // namespace x11test
