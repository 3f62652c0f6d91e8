// Every window and dialog of the module, opened in each language with this machine's fonts:
// no text is cut by its control or runs into the control beside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <functional>
#include <ostream>
#include <stdexcept>

#include "../support/plant_session.h"
#include "../support/window_fit.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "forms/C_Consult_Form5.h"
#include "forms/C_Print_Form5.h"
#include "forms/ProgressoSaida.h"
#include "forms/TextFit.h"
#include "forms/U_Preview.h"
#include "forms/U_RelatorioExportar.h"
#include "library/Library.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/ui/application.h"
#include "platform/ui/language.h"
#include "platform/ui/testing/scripted_services.h"
#include "reports/pallets/U_RRelacaoGeralPallets.h"

using platform::ui::LanguageDispatcher;
using platform::ui::ScriptedServices;

namespace {

// The text must go on starting with "SELECT " in exactly that form, because the
// ReportLookupMultiple entry cuts those seven characters off to put a column in front.
const QString kProdutos = QString::fromUtf8(
    "SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM DRAXO_VEN.PRODUTO");

// Checks the window `check` is handed while it is shown.
using Check = std::function<void(QWidget&)>;

// Opens one window of the module, hands it to `check` while it is shown and closes it.
struct Window {
    const char* name;
    // Has to run the check before it returns, since the test passes a callback that refers to its
    // own local variables and then looks at whether it ran.
    std::function<void(ScriptedServices&, const Check&)> open;
};

// A window the module's application object owns, shown non-modally.
template <class W>
void nonModal(const Check& check) {
    platform::ui::Application& app = *module::application();
    auto* window = app.create<W>();
    platform::ui::showActive(*window);
    check(*window);
    app.release(window);
}

// The next modal window goes to `check`, then closes.
void nextModal(ScriptedServices& ui, const Check& check) {
    // Only registers the handler, so it must come before the call that opens the window. The check
    // is captured by value because the handler runs after this function has returned.
    ui.onNextModal([check](QWidget& window) {
        check(window);
        window.close();
        // A dialog is also rejected, which ends its modal loop with a cancelled result, so the
        // call that opened it returns and the test can go on.
        if (auto* dialog = qobject_cast<QDialog*>(&window)) dialog->reject();
    });
}

// The progress window of an export, shown at its twelfth page of 148.
void showProgress(const Check& check) {
    QWidget owner;
    // The call returns the earlier delay, which is kept and put back once the step has been
    // reported. It is put back before the assertion below, which can leave the function early.
    const int atraso = module::ProgressoSaida::defineAtraso(0);
    module::ProgressoSaida progresso(&owner, module::ProgressoSaida::Tarefa::Exportando);
    // Feeds one step by hand in place of a real export: page 12 of 148 in the writing stage, the
    // numbers that the English test expects in the label.
    progresso.funcao()({platform::report::ProgressStep::Stage::Writing, 12, 148});
    module::ProgressoSaida::defineAtraso(atraso);
    auto* dialog = owner.findChild<QProgressDialog*>();
    // A fatal assertion returns from this function only; the check is then not called, and
    // WindowFit also reports that the window was not shown.
    ASSERT_NE(dialog, nullptr);
    dialog->show();
    check(*dialog);
}

// Each entry sets up what its window needs and then shows it. Entries for modal windows call
// nextModal before the opening call, because that call does not return until the window is closed.
const Window kWindows[] = {
    {"PalletList", [](ScriptedServices&, const Check& c) { nonModal<TF_RRelacaoGeralPallets>(c); }},
    {"PrintBase", [](ScriptedServices&, const Check& c) { nonModal<TF_Print_Form5>(c); }},
    {"ConsultBase", [](ScriptedServices&, const Check& c) { nonModal<TF_Consult_Form5>(c); }},
    {"Export", [](ScriptedServices&, const Check& c) { nonModal<TF_RelatorioExportar>(c); }},
    {"Progress", [](ScriptedServices&, const Check& c) { showProgress(c); }},
    {"Preview", [](ScriptedServices&, const Check& c) { nonModal<TF_Preview>(c); }},
    {"Inconsistencies",
     [](ScriptedServices&, const Check& c) {
         nonModal<TF_ProcessarContabilizacaoInconsistencia>(c);
     }},
    {"ErrorDialog",
     [](ScriptedServices& ui, const Check& c) {
         nextModal(ui, c);
         F_Erro->Translate(nullptr, std::runtime_error("Pasta inexistente: /tmp/nao-existe"));
     }},
    {"Lookup",
     [](ScriptedServices& ui, const Check& c) {
         F_PesquisaGlobal->Query.setSql({kProdutos, "WHERE Upper(DESCRICAO) LIKE :WordSearch"});
         F_PesquisaGlobal->ResultField = 1;
         F_PesquisaGlobal->WordSearch = true;
         nextModal(ui, c);
         F_PesquisaGlobal->Open();
     }},
    {"WordLookup",
     [](ScriptedServices& ui, const Check& c) {
         nextModal(ui, c);
         F_PesquisaGlobal2->Open(kProdutos, 1, 2, 1, pgWordSearch);
     }},
    {"FindLookup",
     [](ScriptedServices& ui, const Check& c) {
         nextModal(ui, c);
         F_PesquisaGlobal5->Open(kProdutos, 1, 2, 1, pgWordSearch, QString());
     }},
    {"ReportLookup",
     [](ScriptedServices& ui, const Check& c) {
         F_PesquisaGlobal5Report->parametrosPesquisa.Sql = kProdutos;
         nextModal(ui, c);
         F_PesquisaGlobal5Report->Open();
     }},
    {"ReportLookupMultiple",
     [](ScriptedServices& ui, const Check& c) {
         // Dropping the first seven characters, "SELECT ", leaves the column list, so the query
         // becomes SELECT 0 SEL, CODIGO_PRODUTO and so on, with the selection column first.
         F_PesquisaGlobal5Report->parametrosPesquisa.Sql = "SELECT 0 SEL, " + kProdutos.mid(7);
         F_PesquisaGlobal5Report->parametrosPesquisa.utilizaMultiplasSelecao = true;
         nextModal(ui, c);
         F_PesquisaGlobal5Report->Open();
     }},
};

struct Case {
    Window window;
    int language;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.window.name << " in " << LanguageDispatcher::languageName(c.language).toStdString();
}

class WindowFit : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(module::startup());
        module::dbSync(plant.handle);
        // The language is set once the application exists and before the test body opens its
        // window, so the window is checked in that language from the start.
        module::application()->languages().setActiveLanguage(GetParam().language);
    }
    void TearDown() override { module::shutdown(); }

    // Members outlive TearDown, so the session is still there while the module shuts down.
    moduletest::PlantSession plant{false};
    ScriptedServices ui;
};

// With WINDOW_SHOTS naming a folder, a picture of every window checked goes there: the whole
// screen when the test runs on an X server (xvfb-run), else the window as Qt draws it.
void keepShot(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("WINDOW_SHOTS");
    if (folder.isEmpty()) return;
    const QString file = QDir(folder).filePath(name + ".png");
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Waits 300 ms while still processing events, so the window can be mapped and painted
        // before the separate import program captures the screen.
        QTest::qWait(300);
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"), file});
    } else {
        window.grab().save(file);
    }
}

TEST_P(WindowFit, EveryTextFitsItsControl) {
    bool checked = false;
    const QString name =
        QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name());
    GetParam().window.open(ui, [&checked, &name](QWidget& window) {
        checked = true;
        // The test name has the form EveryTextFitsItsControl/PalletList_ plus the language; the
        // part after the last slash is kept, so the picture's file name contains no folder
        // separator.
        keepShot(window, name.section(QLatin1Char('/'), -1));
        const QStringList faults = windowfit::faults(window);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    });
    // Without this, a window that never opened would pass, as the expectations inside the callback
    // would not have run.
    EXPECT_TRUE(checked) << "the window was not shown";
}

// The progress window speaks the module's language, not always Portuguese.
TEST(ProgressWindow, SpeaksTheModulesLanguage) {
    ASSERT_TRUE(module::startup());
    module::application()->languages().setActiveLanguage(LanguageDispatcher::English);
    showProgress([](QWidget& window) {
        // The cast holds because showProgress passes its check nothing but the QProgressDialog it
        // found.
        auto& dialog = static_cast<QProgressDialog&>(window);
        EXPECT_EQ(dialog.windowTitle(), "Exporting");
        EXPECT_EQ(dialog.labelText(), "Page 12 of 148");
        auto* cancel = dialog.findChild<QPushButton*>();
        // Inside the callback this returns from the callback alone, so the shutdown at the end of
        // the test is still reached.
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), "Cancel");
    });
    module::shutdown();
}

// A description longer than its label ends in "…" and fits; a short one shows whole.
TEST(ElidedLabel, ShowsWhatFitsAndEndsInAnEllipsis) {
    module::textfit::ElidedLabel label;
    // The fixed width of 213 pixels is the limit that the shown text is measured against below.
    label.resize(213, 13);
    label.setText(QString::fromUtf8("PERNIL SUÍNO CONGELADO COM OSSO E PELE, CAIXA DE 20 KG"));
    const QString shown = label.shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Measured with the label's own font, so the expectation holds whichever font the machine
    // supplies. The ellipsis is part of the shown text and counts towards the width.
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), 213);
    // Reuses the same label, so a text that fits must also clear the shortened form left by the
    // one before.
    label.setText(QStringLiteral("PERNIL"));
    EXPECT_EQ(label.shownText(), "PERNIL");
}

// Crosses every window with the three languages: the 13 entries of kWindows give 39 cases, and a
// new entry there adds three more.
std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const Window& w : kWindows)
        for (int language : {LanguageDispatcher::Portuguese, LanguageDispatcher::Spanish,
                             LanguageDispatcher::English})
            cases.push_back({w, language});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Module, WindowFit, ::testing::ValuesIn(allCases()),
    [](const ::testing::TestParamInfo<Case>& info) {
        // GoogleTest accepts only letters, digits and underscores here and needs each name to be
        // unique, so window names in the table must be distinct and free of spaces. The same name
        // ends up as the picture's file name.
        return std::string(info.param.window.name) + "_" +
               LanguageDispatcher::languageName(info.param.language).toStdString();
    });

}  // namespace
