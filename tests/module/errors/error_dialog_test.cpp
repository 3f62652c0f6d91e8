// The error dialog as the application's exception handler: translated messages, the technical
// text on the clipboard, closing keys, and the online accounting's inconsistencies.
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <stdexcept>

#include "errors_fixture.h"
#include "module/errors/U_Erro.h"
#include "module/errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/db_error.h"
#include "platform/grid/data_grid_view.h"
#include "platform/ui/guard.h"

using platform::db::DbError;
using platform::ui::ScriptedServices;

namespace {

// The full text expected from DbError::oracle(1, ...): the error number is padded to five digits,
// so 1 reads ORA-00001.
const QString kDuplicado = "ORA-00001: unique constraint (DRAXO.PK_PALLET) violated";
const QString kDuplicadoMensagem = "Registro já cadastrado. Verifique os dados informados.";

// Installs the dialog as the exception hook, so an exception thrown in a guarded slot ends in
// Translate. Tests script the next modal run first, then raise the failure, then look at what the
// run recorded.
class ErrorDialogTest : public errorstest::ErrorsTest {
  protected:
    ErrorDialogTest() {
        erro = app.create<TF_Erro>();
        app.setExceptionHook(
            [this](QObject* sender, const std::exception& e) { erro->Translate(sender, e); });
    }

    // Runs `failing` as the handler of a real signal, as a module window's event would.
    static void falhaNoEvento(std::function<void()> failing) {
        // A new object has an empty name, so setting one emits objectNameChanged. The connection
        // is direct, so the slot, the hook and the modal run are all over when this function
        // returns.
        QObject source;
        QObject::connect(&source, &QObject::objectNameChanged,
                         platform::ui::guard(&source, std::move(failing)));
        source.setObjectName("clicked");
    }
    static std::function<void()> lanca(const QString& text) {
        // The text is captured by value because the throw happens later, when the caller's string
        // may be gone.
        return [text] { throw std::runtime_error(text.toStdString()); };
    }
    // The error dialog's next modal run: copies the technical text, then closes with Enter.
    void copiaEFechaComEnter(QString* memo = nullptr) {
        // Has to be called before the failure, since it only registers what the next modal run
        // will do. The memo is read while the dialog is still open, and the string behind the
        // pointer must live until that run is over.
        ui.onNextModal([memo](QWidget& window) {
            auto& dialog = dynamic_cast<TF_Erro&>(window);
            if (memo) *memo = dialog.memoText();
            dialog.Copiarinformaestcnicas1->trigger();
            QTest::keyClick(dialog.Memo1, Qt::Key_Return);
        });
    }
    bool listagemAberta() const {
        // The list of top-level widgets includes hidden ones, so a false result means the window
        // has been destroyed and not merely closed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w)) return true;
        return false;
    }

    TF_Erro* erro = nullptr;
};

TEST_F(ErrorDialogTest, ShowsTheTranslationAndCopiesExactlyTheLastErrorsTexts) {
    QString memo;
    copiaEFechaComEnter(&memo);
    falhaNoEvento([] { throw DbError::oracle(1, "unique constraint (DRAXO.PK_PALLET) violated"); });
    // The memo ends each line with "\r\n", so even a message of one line carries a trailing break.
    EXPECT_EQ(memo, kDuplicadoMensagem + "\r\n");
    EXPECT_EQ(erro->sMensagemTecnica, kDuplicado);
    EXPECT_EQ(ui.clipboardText(),
              "****** Mensagem Exibida ******\r\n"
              "Registro já cadastrado. Verifique os dados informados.\r\n"
              "\r\n"
              "\r\n"
              "****** Mensagem Técnica ******\r\n"
              "ORA-00001: unique constraint (DRAXO.PK_PALLET) violated\r\n");

    // A translation of several lines keeps them; the copy holds the second error alone.
    const QString segundo = "ORA-20001: O pallet 10001 já foi expedido.\nORA-06512: at line 3";
    copiaEFechaComEnter(&memo);
    falhaNoEvento(lanca(segundo));
    // The "ORA-20001: " prefix and the whole ORA-06512 line are gone from the displayed message.
    // The technical part of the copy keeps both lines, still joined by their original "\n".
    EXPECT_EQ(memo, "O pallet 10001 já foi expedido.\r\n");
    EXPECT_EQ(ui.clipboardText(),
              "****** Mensagem Exibida ******\r\n"
              "O pallet 10001 já foi expedido.\r\n"
              "\r\n"
              "\r\n"
              "****** Mensagem Técnica ******\r\n" +
                  segundo + "\r\n");

    // A failure that is no database error shows its real cause, not the database fallback.
    const QString pasta = "Pasta não encontrada: /srv/relatorios";
    copiaEFechaComEnter(&memo);
    falhaNoEvento(lanca(pasta));
    EXPECT_EQ(memo, pasta + "\r\n");
    // One modal run for each of the three failures, with no message box beside them.
    ASSERT_EQ(ui.modalRuns().size(), 3u);
    EXPECT_EQ(ui.modalRuns()[1].className, "TF_Erro");
    EXPECT_TRUE(ui.messageBoxes().empty());
}

TEST_F(ErrorDialogTest, EnterAndOkCloseEscDoesNot) {
    struct Case {
        const char* name;
        std::function<void(TF_Erro&)> close;
    };
    // Qt reports the main Return key and the keypad Enter as different keys, so each needs its own
    // case.
    const Case cases[] = {
        {"Return", [](TF_Erro& d) { QTest::keyClick(d.Memo1, Qt::Key_Return); }},
        {"keypad Enter",
         [](TF_Erro& d) { QTest::keyClick(d.Memo1, Qt::Key_Enter, Qt::KeypadModifier); }},
        {"&OK", [](TF_Erro& d) { QTest::mouseClick(d.SpeedButton1, Qt::LeftButton); }},
    };
    EXPECT_EQ(erro->Fechar1->shortcut().toString(QKeySequence::NativeText), "Enter")
        << "the menu names the key as it is labelled";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool openAfterEsc = false;
        // Esc is sent first and the visibility noted before the real closing action runs.
        // Capturing by reference works because the modal run finishes inside falhaNoEvento, within
        // this pass of the loop.
        ui.onNextModal([&](QWidget& window) {
            auto& dialog = dynamic_cast<TF_Erro&>(window);
            EXPECT_EQ(QApplication::focusWidget(), dialog.Memo1);
            QTest::keyClick(dialog.Memo1, Qt::Key_Escape);
            openAfterEsc = dialog.isVisible();
            c.close(dialog);
        });
        falhaNoEvento(lanca(kDuplicado));
        EXPECT_TRUE(openAfterEsc);
        // All three ways must end the run as Accepted.
        EXPECT_EQ(ui.modalRuns().back().result, QDialog::Accepted);
    }
}

TEST_F(ErrorDialogTest, LowerCaseMarkerTakesTheOrdinaryPath) {
    // A recorded row is needed here: if "ctb_online" were matched regardless of case, the row
    // would be cleared and the count below would drop to 0.
    insere({45000, 1, "NF-E", "pendente"});
    QString memo;
    copiaEFechaComEnter(&memo);
    falhaNoEvento(lanca("ORA-20100: ctb_online: falhou"));
    EXPECT_EQ(memo, "ctb_online: falhou\r\n");
    EXPECT_EQ(registradas(), 1) << "the inconsistencies are not touched";
}

TEST_F(ErrorDialogTest, AFailingTranslationShowsTheTechnicalText) {
    plant.database->close();  // "Data_Base" no longer reaches the plant
    QString memo;
    copiaEFechaComEnter(&memo);
    falhaNoEvento(lanca("ORA-00942: table or view does not exist"));
    // When the translation itself fails, the user gets the raw text with its ORA prefix, and the
    // second failure is not reported.
    EXPECT_EQ(memo, "ORA-00942: table or view does not exist\r\n");
    EXPECT_TRUE(ui.messageBoxes().empty());
}

// ---- errors of the online accounting ---------------------------------------------------------

TEST_F(ErrorDialogTest, AccountingErrorsListTheInconsistenciesAndAlwaysClearThem) {
    // Builds a deferred call for one company, which runs only inside the guarded slot. The cases
    // rely on company 1 failing with three rows recorded and company 3 failing with none.
    auto contabiliza = [](int empresa) {
        return [empresa] {
            platform::db::Query query{"Data_Base"};
            query.setSql({QString("BEGIN DRAXO_FIS.PKG_CONTABIL_ONLINE.CONTABILIZA(%1); END;")
                              .arg(empresa)});
            query.execSql();
        };
    };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> failing;
        int listed;  // rows in the window; 0: no window at all
    };
    // A plain exception records nothing by itself, so the last case inserts its own row first.
    // There the marker sits in parentheses at the end of the text and must still be found.
    const Case cases[] = {
        {"three recorded by the failed accounting", {}, contabiliza(1), 3},
        {"nothing recorded: the user sees nothing", {}, contabiliza(3), 0},
        {"marker anywhere in the text",
         [this] {
             insere({45000, 7, "NF-E", "registrada antes"});
         },
         lanca("Falha na integração (CTB_ONLINE)"), 1},
    };
    // A sentinel: the accounting path must leave the technical text of the previous ordinary error
    // alone, which is checked after the loop.
    erro->sMensagemTecnica = "anterior";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty std::function would throw when called, so cases without preparation are skipped
        // here.
        if (c.prepare) c.prepare();
        // Starts at -1 so that a window that never opened is not taken for one that listed no
        // rows.
        int rows = -1;
        if (c.listed > 0) {
            ui.onNextModal([&](QWidget& window) {
                auto& listing = dynamic_cast<TF_ProcessarContabilizacaoInconsistencia&>(window);
                rows = listing.cxGrid1DBTableView1->displayRowCount();
                QTest::keyClick(listing.cxGrid1DBTableView1, Qt::Key_Escape);
            });
        }
        // The list of modal runs grows over all the cases, so only the difference counts.
        const size_t runsBefore = ui.modalRuns().size();
        falhaNoEvento(c.failing);
        EXPECT_EQ(ui.modalRuns().size() - runsBefore, c.listed > 0 ? 1u : 0u);
        if (c.listed > 0) {
            EXPECT_EQ(rows, c.listed);
        }
        // The table must be empty even when no window was shown, and the next case depends on
        // starting from that state.
        EXPECT_EQ(registradas(), 0);
        EXPECT_FALSE(listagemAberta());
    }
    EXPECT_EQ(erro->sMensagemTecnica, "anterior");
    EXPECT_TRUE(ui.messageBoxes().empty());
}

TEST_F(ErrorDialogTest, AFailingListingStillClearsTheInconsistencies) {
    insere({45000, 1, "NF-E", "pendente"});
    // Throwing from the modal run stands in for a listing that cannot be displayed.
    ui.onNextModal([](QWidget&) { throw std::runtime_error("falha ao exibir"); });
    // Translate is called directly, not through the hook, so the exception can reach EXPECT_THROW.
    // Clearing the rows and destroying the window must happen although it passes through.
    EXPECT_THROW(erro->Translate(nullptr, std::runtime_error("CTB_ONLINE")), std::runtime_error);
    EXPECT_EQ(registradas(), 0);
    EXPECT_FALSE(listagemAberta());
}

}  // namespace
