// The tool bars of the window bases and of the lookups look alike, and a disabled button looks
// disabled in both.
#include <gtest/gtest.h>

#include <QImage>
#include <QToolButton>
#include <functional>

#include "../support/plant_session.h"
#include "forms/C_Consult_Form5.h"
#include "forms/C_Print_Form5.h"
#include "library/Library.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/ui/application.h"

namespace {

// Pixels drawn in the tool bars' navy (the enabled captions).
int navyPixels(QToolButton& button) {
    // The grab renders the button into an image whether or not it is on screen, so the windows
    // under test are never shown.
    const QImage image = button.grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Both red and green must be low while blue stands out: (0, 0, 128) counts, but black
            // (0, 0, 0) and mid grey (128, 128, 128) do not.
            if (c.red() < 70 && c.green() < 70 && c.blue() > 90) ++count;
        }
    return count;
}

class ToolBarLook : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(module::startup());
        module::dbSync(plant.handle);
    }
    void TearDown() override { module::shutdown(); }

    // Built before SetUp and destroyed after TearDown, so the handle given to dbSync outlives the
    // module that uses it.
    moduletest::PlantSession plant{false};
};

TEST_F(ToolBarLook, EnabledCaptionsAreNavyAndDisabledOnesAreNot) {
    platform::ui::Application& app = *module::application();
    auto* print = app.create<TF_Print_Form5>();
    auto* consult = app.create<TF_Consult_Form5>();
    struct Case {
        const char* name;
        QToolButton* button;
    } cases[] = {
        {"print window base", print->B_Visualiza},
        {"consult window base", consult->B_Localiza},
        {"lookup", F_PesquisaGlobal5->B_Localiza},
        {"report lookup", F_PesquisaGlobal5Report->B_Localiza},
        {"word lookup", F_PesquisaGlobal2->B_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The enabled count comes first because it gives the zero below its meaning: a button with
        // no caption would also have no navy pixels.
        c.button->setEnabled(true);
        EXPECT_GT(navyPixels(*c.button), 10);
        EXPECT_EQ(c.button->height(), 26) << "one size of tool bar button";
        EXPECT_GE(c.button->width(), 65);
        EXPECT_EQ(c.button->font().bold(), true);
        c.button->setEnabled(false);
        EXPECT_EQ(navyPixels(*c.button), 0) << "drawn the same enabled or not";
    }
    // Only the two windows created here are released; the lookups are reached through their
    // globals and are not this test's to release.
    app.release(consult);
    app.release(print);
}

}  // namespace
