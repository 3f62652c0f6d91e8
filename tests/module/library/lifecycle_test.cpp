// Start-up, DBSync, the report window's opening with its clock check, and LibExit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include "../support/plant_session.h"
#include "module/data/U_Datamodule_Library.h"
#include "module/errors/U_Erro.h"
#include "module/library/Library.h"
#include "module/lookup/C_PesquisaGlobal.h"
#include "module/lookup/C_PesquisaGlobal2.h"
#include "module/lookup/C_PesquisaGlobal5.h"
#include "module/lookup/C_PesquisaGlobal5Report.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/scripted_services.h"

using platform::db::FieldType;

namespace {

// Wraps each test in a started module. The plant session and the scripted UI services are members,
// so they exist before SetUp starts the module and go after TearDown has shut it down.
class Lifecycle : public ::testing::Test {
  protected:
    moduletest::PlantSession plant{false};
    platform::ui::ScriptedServices ui;

    // A failed start-up skips the test body, but GoogleTest still runs TearDown, so shutdown() is
    // also called after a start-up that returned false.
    void SetUp() override { ASSERT_TRUE(module::startup()); }
    void TearDown() override {
        // One test installs a clock that refers to a local variable of its body. That variable is
        // gone by now, so the clock is removed before shutdown() runs.
        module::setLocalClock({});
        module::shutdown();
    }

    // Puts one row into the session table over the host's connection, as the host does before it
    // calls DBSync. The name gets the prefix "*BDE*", which is missing again in the parameters
    // DBSync builds: ("LANGUAGE", "2", 3) is stored as "*BDE*LANGUAGE" and comes out as
    // "LANGUAGE=2".
    void handOver(const QString& name, const QString& value, double n) {
        plant.connection->execute(
            "insert into draxo.draxo_session (name, c_value, n_value) values (:a, :b, :c)",
            {{"A", FieldType::String, "*BDE*" + name},
             {"B", FieldType::String, value},
             {"C", FieldType::Float, n}},
            nullptr);
    }
};

}  // namespace

TEST_F(Lifecycle, StartUpCreatesTheInstancesAndLibExitReleasesThemInOrder) {
    ASSERT_TRUE(F_PesquisaGlobal && F_PesquisaGlobal2 && F_PesquisaGlobal5 &&
                F_PesquisaGlobal5Report && F_Erro && DataModule_Library);
    EXPECT_FALSE(F_PesquisaGlobal->isVisible()) << "dialogs are created hidden";
    EXPECT_FALSE(DataModule_Library->Database1.connected())
        << "nothing touches the database at start-up";
    EXPECT_TRUE(module::startup()) << "a second start-up does nothing";
    QObject* const first = F_PesquisaGlobal;

    std::vector<std::string> destroyed;
    // Takes the global pointer by reference, so the callback sees its value at the moment of
    // destruction and not the one it has now. The callback also writes to the test's local list,
    // so the objects have to go while the test body is still running; libExit() below sees to
    // that.
    auto watch = [&](QObject* o, const char* name, auto& reference) {
        QObject::connect(o, &QObject::destroyed, [&destroyed, name, &reference] {
            EXPECT_EQ(reference, nullptr)
                << name << ": the reference is cleared before the object goes";
            destroyed.push_back(name);
        });
    };
    watch(F_PesquisaGlobal, "F_PesquisaGlobal", F_PesquisaGlobal);
    watch(F_PesquisaGlobal2, "F_PesquisaGlobal2", F_PesquisaGlobal2);
    watch(F_PesquisaGlobal5, "F_PesquisaGlobal5", F_PesquisaGlobal5);
    watch(F_PesquisaGlobal5Report, "F_PesquisaGlobal5Report", F_PesquisaGlobal5Report);
    watch(F_Erro, "F_Erro", F_Erro);
    watch(DataModule_Library, "DataModule_Library", DataModule_Library);
    EXPECT_EQ(F_PesquisaGlobal, first) << "one lookup dialog across uses";
    module::libExit();
    // Comparing the whole list checks the order and the completeness at once: a missing, extra or
    // swapped name fails.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"F_PesquisaGlobal", "F_PesquisaGlobal2",
                                                   "F_PesquisaGlobal5", "F_PesquisaGlobal5Report",
                                                   "F_Erro", "DataModule_Library"}));
    // Shutting down after LibExit must find nothing left to destroy. TearDown calls shutdown() yet
    // again, so repeated calls have to be harmless.
    module::shutdown();
    EXPECT_EQ(destroyed.size(), 6u) << "each destroyed exactly once";
}

TEST_F(Lifecycle, DBSyncTakesOverTheHostSession) {
    handOver("SERVER NAME", QString::fromStdString(plant.path), 1);
    handOver("USER NAME", "GERENTE", 2);
    handOver("LANGUAGE", "2", 3);
    handOver("DEFAULT COMPANY", "10", 4);
    module::dbSync(plant.handle);
    auto& db = DataModule_Library->Database1;
    EXPECT_EQ(db.state(), platform::db::Database::State::Adopted);
    // The parameters come in the order of the numbers 1 to 4 given to handOver.
    EXPECT_EQ(db.params(), QStringList({"SERVER NAME=" + QString::fromStdString(plant.path),
                                        "USER NAME=GERENTE", "LANGUAGE=2", "DEFAULT COMPANY=10"}));
    EXPECT_EQ(module::application()->languages().activeLanguage(), 2);
    EXPECT_TRUE(module::application()->hasExceptionHook());
    EXPECT_TRUE(plant.connection->inTransaction()) << "the delete stays in the host's transaction";

    platform::db::Query q{"Data_Base"};  // runs on the host's connection: the rows are gone there
    q.setSql({"select count(*) n from draxo.draxo_session"});
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 0);
    // The query has to be active when the second DBSync runs, or the check that DBSync closed it
    // would show nothing.
    q.open();

    module::dbSync(plant.handle);  // no new rows
    EXPECT_FALSE(q.active()) << "DBSync closes every dataset";
    // The second call replaces the state of the first instead of adding to it: the four parameters
    // are gone and the language falls from 2 back to 1, while the handle stays adopted.
    EXPECT_TRUE(db.params().isEmpty());
    EXPECT_EQ(module::application()->languages().activeLanguage(), 1);
    EXPECT_EQ(db.state(), platform::db::Database::State::Adopted);
}

TEST_F(Lifecycle, LanguageValues) {
    struct Case {
        const char* value;  // nullptr: no LANGUAGE row
        int language;
    };
    // The cases share one session and their order matters. "3" comes first, so the missing row
    // after it must bring the language from 3 back to 1 and not just leave it alone. Text that is
    // no number, "0" and "7" give 1 as well.
    for (Case c : {Case{"3", 3}, Case{nullptr, 1}, Case{"x", 1}, Case{"0", 1}, Case{"7", 1}}) {
        SCOPED_TRACE(c.value ? c.value : "missing");
        if (c.value) handOver("LANGUAGE", c.value, 1);
        module::dbSync(plant.handle);
        EXPECT_EQ(module::application()->languages().activeLanguage(), c.language);
    }
}

TEST_F(Lifecycle, DBSyncRefusesAnUnknownHandle) {
    EXPECT_THROW(module::dbSync(plant.handle + 7), std::exception);
}

TEST_F(Lifecycle, ServerClockDecidesWhetherTheModalWindowOpens) {
    module::dbSync(plant.handle);
    // Clock values count days, so .5 is noon. Three hours are 10800 / 86400 = 0.125 days, which
    // puts the server at 46000.625 or 46000.375. Binary fractions hold these values exactly, so
    // the cases on the limit do not depend on rounding.
    const double local = 46000.5;
    module::setLocalClock([&] { return local; });
    struct Case {
        const char* name;
        double serverOffsetSeconds;
        bool opens;
    };
    const Case cases[] = {
        {"three hours ahead", 3 * 3600, true},
        {"three hours behind", -3 * 3600, true},
        {"three hours and a second ahead", 3 * 3600 + 1, false},
        {"three hours and a second behind", -3 * 3600 - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plant.sqlite().setFixedClock(local + c.serverOffsetSeconds / 86400.0);
        // The list of message boxes grows over the cases, so each case compares with the count
        // before its own call.
        const size_t boxes = ui.messageBoxes().size();
        // A QPointer becomes null when its widget is destroyed, so the test can ask about the
        // window after the call without touching freed memory.
        QPointer<QWidget> shown;
        // The modal run blocks openPalletReport until something closes the window, so the handler
        // that does it has to be in place before the call.
        if (c.opens)
            ui.onNextModal([&](QWidget& w) {
                shown = &w;
                platform::ui::closeModal(w, 1);
            });
        module::openPalletReport(true);
        if (c.opens) {
            EXPECT_EQ(ui.messageBoxes().size(), boxes);
            EXPECT_TRUE(shown.isNull()) << "the window is destroyed after its modal run";
        } else {
            // Stops the test here on a wrong count, because back() on an empty list is undefined.
            ASSERT_EQ(ui.messageBoxes().size(), boxes + 1);
            EXPECT_EQ(
                ui.messageBoxes().back().text,
                QString::fromUtf8("Data/hora do servidor é muito diferente do computador local."));
            EXPECT_EQ(ui.messageBoxes().back().icon, platform::ui::MsgIcon::Warning);
        }
    }
}

TEST_F(Lifecycle, NonModalWindowSkipsTheCheckButReadsTheClock) {
    module::dbSync(plant.handle);
    // Five hours is beyond the three-hour limit of the modal case, yet this window has to open.
    plant.sqlite().setClockSkewSeconds(5 * 3600);
    module::openPalletReport(false);
    QWidget* window = nullptr;
    // The call returns while the window is still open and hands back no pointer, so the window is
    // looked up by its object name among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "F_RRelacaoGeralPallets" && w->isVisible()) window = w;
    ASSERT_NE(window, nullptr);
    // With this attribute off, closing the report does not count as closing the application's last
    // window.
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
    window->close();

    // Without a handle and parameters the server's time cannot be read. The exception shows that
    // the non-modal path asks for it too, although it does not compare it.
    DataModule_Library->Database1.releaseHandle();  // no server to ask
    DataModule_Library->Database1.setParams({});
    EXPECT_THROW(module::openPalletReport(false), std::exception);
    // Counts visible windows only, since the one closed above may still exist as a hidden widget.
    // A failed opening must leave none on the screen.
    int visible = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        visible += w->objectName() == "F_RRelacaoGeralPallets" && w->isVisible();
    EXPECT_EQ(visible, 0);
}
