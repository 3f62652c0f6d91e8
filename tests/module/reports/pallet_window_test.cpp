// The general pallet list window: defaults, check boxes, the code fields with their lookups and
// validation, and the report request's blocks, parameters and header texts.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <tuple>

#include "module/data/U_DRAXO.h"
#include "module/data/U_Datamodule_Library.h"
#include "module/forms/DateField.h"
#include "module/forms/U_Preview.h"
#include "module/lookup/C_PesquisaGlobal5Report.h"
#include "module/lookup/NumEdit.h"
#include "module/reports/pallets/StoredQueries.h"
#include "pallet_window_fixture.h"
#include "platform/report/viewer/thumbnail_strip.h"

using moduletest::PalletWindow;
using platform::report::CheckBox;
using platform::report::DataField;
using platform::report::Element;
using platform::ui::MsgIcon;

namespace {

// Compared with the dialog's statement as a whole string, so blanks, quotes and column aliases
// count. A change to the lookup's SQL has to be repeated here.
const QString kSqlProduto = QString::fromUtf8(
    "SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM DRAXO_VEN.PRODUTO");
const QString kSqlCamara = QString::fromUtf8(
    "SELECT E.CODIGO_CAMARA \"Código\", E.DESCRICAO \"Descrição\" , ATIVO   FROM DRAXO_MAT.CAMARA "
    "E");

// The optional blocks of the report query that are switched on (in both branches).
QStringList blocosLigados(const platform::db::Query& q) {
    // Reads the state of each optional block from the markers in the SQL text. The statement has
    // two branches, so a block that is on shows its (I) marker twice.
    QStringList ligados;
    for (const QString& bloco : module::Q_RelatorioBlocks()) {
        const int on = q.sqlText().count("/*" + bloco + "(I)*/");
        const int off = q.sqlText().count("/*" + bloco + "(R)");
        // One marker per branch, whatever its kind. A sum other than 2 means that a marker was
        // lost or doubled while the text was being switched.
        EXPECT_EQ(on + off, 2) << bloco.toStdString();
        // A block that is on in one branch only is not listed, so the caller's comparison with the
        // expected list shows it as missing.
        if (on == 2) ligados << bloco;
    }
    return ligados;
}

// Types `code` into a code field and leaves it, as the user does.
void digitaCodigo(TNumEdit* campo, QWidget* proximo, const QString& codigo) {
    // The move to proximo matters as much as the typing: the code is looked up when the field
    // loses the focus, not while digits are entered.
    campo->setFocus();
    QTest::keyClicks(campo, codigo);
    proximo->setFocus();
}

TEST_F(PalletWindow, FreshWindowShowsTheDefaults) {
    EXPECT_EQ(janela->objectName(), "F_RRelacaoGeralPallets");
    EXPECT_EQ(janela->windowTitle(), QString::fromUtf8("Relação Geral de Pallets"));
    EXPECT_EQ(janela->size(), QSize(555, 424));
    EXPECT_EQ(janela->DBLookupComboBox1->currentData().toDouble(), GetEmpresa().toDouble());
    EXPECT_NE(janela->DBLookupComboBox1->findText("<Todas>"), -1);
    // The entry for all companies carries the code 0, the value the report request uses for no
    // company filter.
    EXPECT_EQ(janela->DBLookupComboBox1->itemData(janela->DBLookupComboBox1->findText("<Todas>"))
                  .toDouble(),
              0.0);
    EXPECT_EQ(janela->ComboBox1->currentText(), "TODOS");
    for (module::DateField* d : {janela->edtDataProducaoInicial, janela->edtDataProducaoFinal,
                                 janela->edtDataValidadeInicial, janela->edtDataValidadeFinal}) {
        SCOPED_TRACE(d->objectName().toStdString());
        // Today comes from the fixture's stopped clock, 25/12/2024, and not from the machine. The
        // fields hold it even while they are disabled.
        EXPECT_EQ(d->date(), QDate(2024, 12, 25));
        EXPECT_FALSE(d->isEnabled());
    }
    for (QLineEdit* e : {janela->edtRua, janela->edtEstante, janela->edtNivel}) {
        EXPECT_FALSE(e->isEnabled());
        EXPECT_TRUE(e->text().isEmpty());
    }
    EXPECT_EQ(janela->grbOpcao->caption(), "por Faixa de Validade");
    EXPECT_EQ(janela->rdgEnderecos->caption(), "Alocados");
    EXPECT_TRUE(janela->chkEtiquetasAtivas->isChecked());
    EXPECT_EQ(janela->edtProduto->Value(), 0.0);
    EXPECT_EQ(janela->lblProduto->text(), "<Todos>");
    EXPECT_EQ(janela->lblCamara->text(), "<Todas>");
    EXPECT_FALSE(janela->B_Exportar->isVisibleTo(janela));

    // Tab order of the filter controls; a radio group is entered at its checked item.
    QStringList cadeia;
    QWidget* w = janela->DBLookupComboBox1;
    // Follows Qt's focus chain for 19 stops. The chain is a ring, so the walk is ended by the
    // count and not by reaching a last control.
    while (cadeia.size() < 19) {
        cadeia << w->objectName();
        // Steps at least once and then skips whatever Tab would not stop at. Direct children of
        // the window count, and radio buttons too, as they sit inside their group box; the inner
        // parts of compound controls are left out.
        do w = w->nextInFocusChain();
        while (!((w->parentWidget() == janela || qobject_cast<QRadioButton*>(w)) &&
                 (w->focusPolicy() & Qt::TabFocus)));
    }
    // Each radio group appears once, through its checked button: grbOpcao1 and rdgEnderecos0. The
    // final validity date comes before the initial one in this order.
    EXPECT_EQ(cadeia,
              QStringList({"DBLookupComboBox1", "edtProduto", "edtCamara", "ComboBox1",
                           "chkProducao", "chkValidade", "chkRua", "chkEstante", "chkNivel",
                           "edtDataProducaoInicial", "edtDataProducaoFinal", "edtDataValidadeFinal",
                           "edtDataValidadeInicial", "edtRua", "edtEstante", "edtNivel",
                           "grbOpcao1", "rdgEnderecos0", "chkEtiquetasAtivas"}));
    // Choosing the other item must move the tab stop with it, or Tab would enter the group at a
    // button that is not checked.
    janela->grbOpcao->setItemIndex(0);
    EXPECT_TRUE(janela->grbOpcao->button(0)->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(janela->grbOpcao->button(1)->focusPolicy() & Qt::TabFocus);
}

TEST_F(PalletWindow, CheckBoxesEnableTheirEditsAndTakeTheCursorThere) {
    // Set to a day other than the clock's while the field is still disabled, so that a box
    // resetting the dates to today would be noticed further down.
    janela->edtDataProducaoFinal->setDate(QDate(2024, 12, 31));
    moduletest::clica(janela->chkProducao);
    EXPECT_TRUE(janela->edtDataProducaoInicial->isEnabled());
    EXPECT_TRUE(janela->edtDataProducaoFinal->isEnabled());
    EXPECT_TRUE(janela->edtDataProducaoInicial->hasFocus());

    // The second click unticks the box: both fields go back to disabled, but their contents stay.
    moduletest::clica(janela->chkProducao);
    EXPECT_FALSE(janela->edtDataProducaoInicial->isEnabled());
    EXPECT_FALSE(janela->edtDataProducaoFinal->isEnabled());
    EXPECT_EQ(janela->edtDataProducaoFinal->date(), QDate(2024, 12, 31)) << "dates are kept";

    moduletest::clica(janela->chkNivel);
    EXPECT_TRUE(janela->edtNivel->hasFocus());
    QTest::keyClicks(janela->edtNivel, "b2");
    EXPECT_EQ(janela->edtNivel->text(), "B2") << "typed in capitals";

    // The production box is off at this point, so its date field must still be disabled after this
    // click.
    moduletest::clica(janela->chkEtiquetasAtivas);
    EXPECT_FALSE(janela->chkEtiquetasAtivas->isChecked());
    EXPECT_FALSE(janela->edtDataProducaoInicial->isEnabled())
        << "the active-labels box changes no other control";
    EXPECT_TRUE(janela->chkEtiquetasAtivas->hasFocus());
}

TEST_F(PalletWindow, DatesAreWhatTheClerkTypedAndOneTabLeavesTheField) {
    // The box must be ticked first, because a disabled field cannot take the focus.
    moduletest::clica(janela->chkValidade);
    module::DateField* campo = janela->edtDataValidadeInicial;
    struct Case {
        const char* typed;
        QDate want;
    } cases[] = {
        {"01/11/2026", QDate(2026, 11, 1)},  // the separator after a full day moves nothing
        {"01112026", QDate(2026, 11, 1)},
        {"1/11/2026", QDate(2026, 11, 1)},
        {"5/3/2026", QDate(2026, 3, 5)},  // a day from 4 is whole at its first digit
        {"31.12.2025", QDate(2025, 12, 31)},
        {"7-2-26", QDate(2026, 2, 7)},  // a two-digit year in the 2000s
        {"29/02/2024", QDate(2024, 2, 29)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Three cases in a row expect 01/11/2026. Going back to another day each time keeps a case
        // from passing on the result of the one before.
        campo->setDate(QDate(2024, 12, 25));
        // The Tab reason makes the field take the focus as it does from the keyboard.
        campo->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(campo, c.typed);
        QTest::keyClick(campo, Qt::Key_Tab);
        EXPECT_FALSE(campo->hasFocus()) << "one Tab leaves the field";
        EXPECT_EQ(campo->date(), c.want);
        // Leaving the field also rewrites the text in full: 7-2-26 is shown as 07/02/2026.
        EXPECT_EQ(campo->text(), c.want.toString("dd/MM/yyyy"));
    }
    EXPECT_TRUE(ui.messageBoxes().empty());

    // Shift+Tab comes back to the day; arrows and separators move between sections.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(campo->hasFocus());
    EXPECT_EQ(campo->currentSection(), 0);
    // Traced: 15 completes the day and moves on to the month, Right goes to the year, which takes
    // 2028. Two steps left lead back to the day, where 16/6 replaces day and month. The result is
    // 16/06/2028.
    QTest::keyClicks(campo, "15");
    QTest::keyClick(campo, Qt::Key_Right);
    QTest::keyClicks(campo, "2028");
    QTest::keyClick(campo, Qt::Key_Left);
    QTest::keyClick(campo, Qt::Key_Left);
    QTest::keyClicks(campo, "16/6");
    QTest::keyClick(campo, Qt::Key_Tab);
    EXPECT_EQ(campo->date(), QDate(2028, 6, 16));
}

TEST_F(PalletWindow, AnImpossibleDateIsRefusedAndTheFieldKeepsTheFocus) {
    moduletest::clica(janela->chkValidade);
    module::DateField* campo = janela->edtDataValidadeInicial;
    campo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(campo, "31/02/2025");
    QTest::keyClick(campo, Qt::Key_Tab);
    EXPECT_TRUE(campo->hasFocus()) << "the focus never rests on the next control";
    QCoreApplication::processEvents();  // the refusal follows the focus change
    // The message comes through the event loop, so it can be counted only after processEvents().
    // Without that call the list could still be empty here.
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.messageBoxes()[0].text, QString::fromUtf8("Data de Validade inválida!"));
    EXPECT_TRUE(campo->hasFocus());
    EXPECT_EQ(campo->text(), "31/02/2025") << "the typed text stays to be corrected";
    // The text and the date part ways here: the typed characters stay visible, while date()
    // reports an invalid day that a request can refuse.
    EXPECT_FALSE(campo->date().isValid());

    // Typing again starts at the day: no digit spills into the year.
    QTest::keyClicks(campo, "28022025");
    QTest::keyClick(campo, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(campo->date(), QDate(2025, 2, 28));
    // Still the one message from before: leaving with a valid date adds none.
    EXPECT_EQ(ui.messageBoxes().size(), 1u);

    // A report request with an impossible date in the focused field says so once and stops.
    ui.clearMessageBoxes();
    moduletest::clica(janela->chkProducao);
    janela->edtDataProducaoFinal->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(janela->edtDataProducaoFinal, "30022025");
    // Clicked straight after the typing, with no Tab in between, so the request meets a field that
    // the clerk is still editing. 30022025 is 30 February.
    QTest::mouseClick(janela->B_Visualiza, Qt::LeftButton);
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.messageBoxes()[0].text, QString::fromUtf8("Data de Produção inválida!"));
    EXPECT_TRUE(ui.modalRuns().empty()) << "no preview";
}

TEST_F(PalletWindow, CodesOfZeroOrLessNeedNoDatabase) {
    digitaCodigo(janela->edtProduto, janela->edtCamara, "1001");
    digitaCodigo(janela->edtCamara, janela->ComboBox1, "1");
    ASSERT_EQ(janela->lblProduto->text(), "Picanha Maturada");
    platform::db::Database& db = DataModule_Library->Database1;
    db.releaseHandle();  // any statement now fails, and its error dialog would be unscripted
    janela->edtProduto->setValue(-5);
    // The focus enters the product field and leaves it again when digitaCodigo() goes to the
    // chamber. That is what runs the product's check on -5 without a connection.
    janela->edtProduto->setFocus();
    digitaCodigo(janela->edtCamara, janela->ComboBox1, "0");
    // Given back before the checks, so that the shutdown in TearDown() finds the database
    // connected again.
    db.adoptHandle(plant.handle);

    EXPECT_EQ(janela->edtProduto->Value(), -5.0) << "a negative code stays";
    EXPECT_EQ(janela->lblProduto->text(), "<Todos>");
    EXPECT_EQ(janela->lblCamara->text(), "<Todas>");
    EXPECT_TRUE(ui.messageBoxes().empty());
}

TEST_F(PalletWindow, UnknownCodesAreRefusedAndTheFieldReset) {
    // Product 1002 stays registered but loses its description, which the window must treat like a
    // missing product. Chamber 9 is the matching case from the generated plant.
    executa("update draxo_ven.produto set descricao = null where codigo_produto = 1002");
    struct Case {
        const char* name;
        bool produto;
        const char* codigo;
        const char* mensagem;
    };
    const Case cases[] = {
        {"no such chamber", false, "77", "Câmara não cadastrada no Sistema!"},
        {"chamber without a description", false, "9", "Câmara não cadastrada no Sistema!"},
        {"no such product", true, "99999", "Produto não cadastrado no Sistema!"},
        {"product with a null description", true, "1002", "Produto não cadastrado no Sistema!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The field that is not under test gets a valid code, product 1001 or chamber 1, so that
        // the checks below can tell whether a refusal disturbs it. The field under test starts
        // without a filter.
        digitaCodigo(janela->edtProduto, janela->ComboBox1, c.produto ? "" : "1001");
        ASSERT_EQ(janela->lblProduto->text(), c.produto ? "<Todos>" : "Picanha Maturada");
        digitaCodigo(janela->edtCamara, janela->ComboBox1, c.produto ? "1" : "");
        // Cleared after the preparation, so that the single message expected below belongs to the
        // refused code.
        ui.clearMessageBoxes();

        TNumEdit* campo = c.produto ? janela->edtProduto : janela->edtCamara;
        campo->setFocus();
        // Selected so that the typed digits replace the field's present text and are not added to
        // it.
        campo->selectAll();
        QTest::keyClicks(campo, c.codigo);
        // Leaving the field runs the lookup. The refusal is complete when this call returns, so no
        // events need to be processed before the checks, unlike with the date fields.
        janela->ComboBox1->setFocus();

        ASSERT_EQ(ui.messageBoxes().size(), 1u);
        EXPECT_EQ(ui.messageBoxes()[0].text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(ui.messageBoxes()[0].icon, MsgIcon::Information);
        EXPECT_EQ(ui.messageBoxes()[0].buttons, platform::ui::Ok);
        // Refusing a code also clears it: the value goes back to 0, which means all, and the label
        // follows.
        EXPECT_EQ(campo->Value(), 0.0);
        EXPECT_TRUE(campo->hasFocus()) << "the clerk stays in the field being left";
        if (c.produto) {
            EXPECT_EQ(janela->lblProduto->text(), "<Todos>");
            EXPECT_EQ(janela->edtCamara->Value(), 1.0) << "the other code is untouched";
        } else {
            EXPECT_EQ(janela->lblCamara->text(), "<Todas>");
            EXPECT_EQ(janela->edtProduto->Value(), 1001.0) << "the other code is untouched";
            EXPECT_EQ(janela->lblProduto->text(), "Picanha Maturada");
        }
        // Both codes are set back to 0 for the next case, because the window is shared by all
        // four.
        janela->edtProduto->setValue(0);
        janela->edtCamara->setValue(0);
    }
}

TEST_F(PalletWindow, F3AndTheButtonsOpenTheLookups) {
    for (QToolButton* botao : {janela->btnProduto, janela->btnCamara}) {
        EXPECT_TRUE(botao->toolTip().contains("(F3)")) << botao->toolTip().toStdString();
        // The tooltip doubles as the accessible name, so a screen reader announces the F3 key as
        // well.
        EXPECT_EQ(botao->accessibleName(), botao->toolTip());
    }
    struct Rotulo {
        QLabel* label;
        QWidget* field;
    } rotulos[] = {{janela->Label1, janela->DBLookupComboBox1},
                   {janela->Label2, janela->edtProduto},
                   {janela->Label4, janela->edtCamara},
                   {janela->Label6, janela->ComboBox1}};
    for (const Rotulo& r : rotulos) {
        SCOPED_TRACE(r.label->text().toStdString());
        // The buddy ties the label's shortcut to its field; the accessible name repeats the
        // label's text for the same pair.
        EXPECT_EQ(r.label->buddy(), r.field);
        EXPECT_EQ(r.field->accessibleName(), r.label->text());
    }
    QString codigo, nome;
    janela->edtProduto->setFocus();
    // The callback has to be registered before the key press, since it runs while the lookup is
    // open and the key press returns only once the dialog has closed. It takes code and name from
    // the dialog's current row, so the test does not depend on which product is listed first.
    ui.onNextModal([&](QWidget& w) {
        auto& dialogo = static_cast<TF_PesquisaGlobal5Report&>(w);
        EXPECT_EQ(dialogo.parametrosPesquisa.Sql, kSqlProduto);
        codigo = dialogo.Query.field(0).asString();
        nome = dialogo.Query.field(1).asString();
        QTest::mouseClick(dialogo.B_OK, Qt::LeftButton);
    });
    QTest::keyClick(janela->edtProduto, Qt::Key_F3);
    // Also shows that the dialog opened at all: without the callback codigo would still be empty.
    ASSERT_FALSE(codigo.isEmpty());
    EXPECT_EQ(janela->edtProduto->Value(), codigo.toDouble());
    EXPECT_EQ(janela->lblProduto->text(), nome) << "the description comes at once";

    auto cancela = [&](const QString& sql) {
        // sql is captured by value because the callback runs after cancela() has returned, when a
        // reference to its parameter would no longer be valid.
        ui.onNextModal([&, sql](QWidget& w) {
            auto& dialogo = static_cast<TF_PesquisaGlobal5Report&>(w);
            EXPECT_EQ(dialogo.parametrosPesquisa.Sql, sql);
            QTest::mouseClick(dialogo.B_Cancela, Qt::LeftButton);
        });
    };
    janela->edtProduto->setFocus();
    cancela(kSqlProduto);
    // The Shift key makes no difference: F3 opens the same lookup, and this time it is cancelled.
    QTest::keyClick(janela->edtProduto, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(janela->edtProduto->Value(), codigo.toDouble())
        << "a cancelled lookup changes nothing";
    EXPECT_EQ(janela->lblProduto->text(), nome);

    cancela(kSqlCamara);
    QTest::mouseClick(janela->btnCamara, Qt::LeftButton);
    // One dialog each for F3, Shift+F3 and the button, so no key press opened a second one.
    EXPECT_EQ(ui.modalRuns().size(), 3u);
    EXPECT_EQ(janela->lblCamara->text(), "<Todas>");
    EXPECT_TRUE(ui.messageBoxes().empty());
}

TEST_F(PalletWindow, DefaultRequestListsActiveLabelsOfAllocatedPalletsInThePreview) {
    // The checks sit in a callback that would stay silent if the preview never opened; the flag
    // turns that into a failure.
    bool verificado = false;
    ui.onNextModal([&](QWidget& w) {
        EXPECT_EQ(w.objectName(), "F_Preview");
        // The query is open only while the preview is shown, so its state has to be checked from
        // inside the modal run.
        EXPECT_TRUE(janela->Q_Relatorio.active());
        EXPECT_EQ(blocosLigados(janela->Q_Relatorio), QStringList({"P_ATIVAS", "P_ALOCADOS"}));
        EXPECT_EQ(janela->Q_Relatorio.paramByName("TIPO_DATA").value().toString(), "F");
        EXPECT_EQ(janela->Q_Relatorio.paramByName("STATUS").value().toString(), "");
        EXPECT_EQ(janela->Q_Relatorio.paramByName("CODIGO_EMPRESA").value().toDouble(),
                  GetEmpresa().toDouble());
        EXPECT_EQ(janela->ppReport1.device(), platform::report::Device::Screen);
        verificado = true;
        // Ends the preview's modal run, which lets the click below return.
        platform::ui::closeModal(w, 0);
    });
    QTest::mouseClick(janela->B_Visualiza, Qt::LeftButton);
    ASSERT_TRUE(verificado);
    EXPECT_FALSE(janela->Q_Relatorio.active()) << "closed after the preview";
    EXPECT_TRUE(janela->findChildren<TF_Preview*>().isEmpty()) << "the preview is released";

    EXPECT_EQ(texto("ppTxtEmpresa"), janela->DBLookupComboBox1->currentText());
    EXPECT_EQ(texto("ppTxtDataProducao"), "<Todas>");
    EXPECT_EQ(texto("ppTxtDataValidade"), "<Todas>");
    EXPECT_EQ(texto("ppTxtProduto"), "<Todos>");
    EXPECT_EQ(texto("ppTxtCamara"), "<Todas>");
    EXPECT_EQ(texto("pptxtsituacao"), "TODOS");
    EXPECT_EQ(texto("ppTxtRua"), "<Todas>");
    EXPECT_EQ(texto("ppTxtEstante"), "<Todas>");
    EXPECT_EQ(texto("ppTxtNivel"), "<Todos>");
    EXPECT_EQ(texto("ppLblOpcao"), "por Faixa de Validade");
    EXPECT_EQ(texto("ppLblListarEndereco"), "Alocados");
    EXPECT_TRUE(janela->ppReport1.element<CheckBox>("ppChkListarEtiquetasAtivas").isChecked());
    EXPECT_TRUE(ui.messageBoxes().empty());
}

TEST_F(PalletWindow, EveryFilterInUseThenARunWithoutFiltersCarriesNothingOver) {
    moduletest::clica(janela->chkProducao);
    // Only the initial production day is changed, and below only the final validity day. The other
    // ends keep the clock's 25/12/2024, which gives the two ranges printed in the header.
    janela->edtDataProducaoInicial->setDate(QDate(2024, 12, 1));
    moduletest::clica(janela->chkValidade);
    janela->edtDataValidadeFinal->setDate(QDate(2025, 3, 31));
    for (auto [caixa, edit, texto] : {std::tuple{janela->chkRua, janela->edtRua, " a1 "},
                                      std::tuple{janela->chkEstante, janela->edtEstante, "b"},
                                      std::tuple{janela->chkNivel, janela->edtNivel, "c "}}) {
        // Ticking the box puts the cursor into its field, ready for the text. The blanks in two of
        // the texts show the difference between the trimmed parameter and the header.
        moduletest::clica(caixa);
        QTest::keyClicks(edit, texto);
    }
    // Index 2 is VAGO, which the statement receives as the letter A.
    janela->ComboBox1->setCurrentIndex(2);
    digitaCodigo(janela->edtProduto, janela->ComboBox1, "1001");
    digitaCodigo(janela->edtCamara, janela->ComboBox1, "1");
    moduletest::clica(janela->grbOpcao->button(0));
    moduletest::clica(janela->rdgEnderecos->button(1));
    moduletest::clica(janela->chkEtiquetasAtivas);
    imprime();

    platform::db::Query& q = janela->Q_Relatorio;
    EXPECT_TRUE(q.active()) << "the query stays open after printing";
    ASSERT_EQ(ui.printDialogs().size(), 1u);
    EXPECT_TRUE(ui.printDialogs()[0].allowPrintToFile);
    EXPECT_TRUE(QFileInfo(plant.dir.filePath("impresso.pdf")).size() > 0);
    EXPECT_EQ(janela->ppReport1.device(), platform::report::Device::Printer);
    // Both default blocks are gone, since all addresses are listed and the active-labels box is
    // off; the five filter blocks stand in their place.
    EXPECT_EQ(blocosLigados(q),
              QStringList({"P_DATA_PRODUCAO", "P_DATA_VALIDADE", "P_RUA", "P_ESTANTE", "P_NIVEL"}));
    // The parameters carry midnight of the chosen day, with no time of day from the clock.
    EXPECT_EQ(q.paramByName("DATA_PRODUCAO_INICIAL").value().toDateTime(),
              QDateTime(QDate(2024, 12, 1), QTime(0, 0)));
    EXPECT_EQ(q.paramByName("DATA_VALIDADE_FINAL").value().toDateTime(),
              QDateTime(QDate(2025, 3, 31), QTime(0, 0)));
    EXPECT_EQ(q.paramByName("RUA").value().toString(), "A1") << "compared without the blanks";
    EXPECT_EQ(q.paramByName("NIVEL").value().toString(), "C");
    EXPECT_EQ(q.paramByName("STATUS").value().toString(), "A");
    EXPECT_EQ(q.paramByName("TIPO_DATA").value().toString(), "D");
    EXPECT_EQ(q.paramByName("CODIGO_PRODUTO").value().toDouble(), 1001.0);
    EXPECT_EQ(q.paramByName("CODIGO_CAMARA").value().toDouble(), 1.0);

    EXPECT_EQ(texto("ppTxtDataProducao"), QString::fromUtf8("01/12/2024 à 25/12/2024"));
    EXPECT_EQ(texto("ppTxtDataValidade"), QString::fromUtf8("25/12/2024 à 31/03/2025"));
    EXPECT_EQ(texto("ppTxtRua"), " A1 ") << "printed as typed";
    EXPECT_EQ(texto("ppTxtEstante"), "B");
    EXPECT_EQ(texto("ppTxtNivel"), "C ");
    // Built with the edit's own formatting function, because this test does not fix the locale and
    // the thousands separator may differ between machines.
    EXPECT_EQ(texto("ppTxtProduto"),
              module::numedit::separatedText(1001, 0) + " - Picanha Maturada");
    EXPECT_EQ(texto("ppTxtCamara"), QString::fromUtf8("1 - Câmara 01 - Resfriados"));
    EXPECT_EQ(texto("pptxtsituacao"), "VAGO");
    EXPECT_EQ(texto("ppLblOpcao"), QString::fromUtf8("por Data de Produção e Validade"));
    EXPECT_EQ(texto("ppLblListarEndereco"), "<Todos>");
    EXPECT_FALSE(janela->ppReport1.element<CheckBox>("ppChkListarEtiquetasAtivas").isChecked());

    // Everything back off: the next run keeps no block, parameter or header text of this one.
    for (QCheckBox* c : {janela->chkProducao, janela->chkValidade, janela->chkRua,
                         janela->chkEstante, janela->chkNivel}) {
        // Each box was ticked above, so one more click switches it off.
        moduletest::clica(c);
    }
    janela->ComboBox1->setCurrentIndex(3);
    digitaCodigo(janela->edtProduto, janela->ComboBox1, "0");
    digitaCodigo(janela->edtCamara, janela->ComboBox1, "0");
    imprime();
    // The list is empty and not back to the two default blocks: the address option and the
    // active-labels box are left as the first run set them.
    EXPECT_TRUE(blocosLigados(q).isEmpty());
    // The parameter has to disappear along with its block. Had it stayed with the old value,
    // findParam() would still return it.
    EXPECT_EQ(q.findParam("RUA"), nullptr);
    EXPECT_EQ(q.findParam("DATA_PRODUCAO_INICIAL"), nullptr);
    for (const char* e : {"ppTxtDataProducao", "ppTxtDataValidade", "ppTxtRua", "ppTxtEstante"})
        EXPECT_EQ(texto(e), "<Todas>") << e;
    EXPECT_EQ(texto("ppTxtNivel"), "<Todos>");
    EXPECT_EQ(texto("ppTxtProduto"), "<Todos>");
    EXPECT_EQ(texto("ppTxtCamara"), "<Todas>");
    EXPECT_EQ(texto("pptxtsituacao"), "TODOS");
    EXPECT_TRUE(ui.messageBoxes().empty());
}

// An unknown code does not stop the request as an impossible date does: the field is set back to 0
// with one message, and the report runs for all chambers.
TEST_F(PalletWindow, FocusedCodeIsValidatedBeforeTheRequestWhichThenRunsWithoutIt) {
    janela->edtCamara->setFocus();
    QTest::keyClicks(janela->edtCamara, "77");
    // The click comes with the cursor still in the chamber field, so 77 has not been looked up
    // when the button is pressed.
    imprime();
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.messageBoxes()[0].text, QString::fromUtf8("Câmara não cadastrada no Sistema!"));
    EXPECT_EQ(janela->Q_Relatorio.paramByName("CODIGO_CAMARA").value().toDouble(), 0.0);
    EXPECT_EQ(texto("ppTxtCamara"), "<Todas>");
}

TEST_F(PalletWindow, FailingPreviewIsReleasedAndTheQueryClosed) {
    // The callbacks serve the dialogs in the order they are registered. The first throws out of
    // the preview, the second answers the error dialog that follows, so the two must not be
    // swapped.
    ui.onNextModal([](QWidget&) { throw std::runtime_error("viewer failed"); });
    QString erro;
    ui.onNextModal([&](QWidget& w) {  // the error dialog
        erro = w.objectName();
        platform::ui::closeModal(w, 0);
    });
    QTest::mouseClick(janela->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(erro, "F_Erro");
    // The failure must leave the same state as a normal close: the query closed and no preview
    // left among the window's children.
    EXPECT_FALSE(janela->Q_Relatorio.active());
    EXPECT_TRUE(janela->findChildren<TF_Preview*>().isEmpty());
}

}  // namespace

namespace {

// The window hands its request to the shared validation: a reversed range is refused with the
// message and no query runs; a valid one previews with the page thumbnails on.
TEST_F(PalletWindow, ReversedRangeIsRefusedAndThePreviewShowsThumbnails) {
    moduletest::clica(janela->chkValidade);
    janela->edtDataValidadeInicial->setDate(QDate(2024, 12, 31));
    janela->edtDataValidadeFinal->setDate(QDate(2024, 12, 1));
    QTest::mouseClick(janela->B_Visualiza, Qt::LeftButton);
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.messageBoxes()[0].text,
              QString::fromUtf8("Data de Validade inicial maior que a final!"));
    EXPECT_FALSE(janela->Q_Relatorio.active());

    // Only the initial day is corrected. The final one keeps 01/12/2024, which makes the range
    // valid and gives the text checked at the end.
    janela->edtDataValidadeInicial->setDate(QDate(2024, 1, 1));
    bool miniaturas = false;
    ui.onNextModal([&](QWidget& w) {
        auto* preview = qobject_cast<TF_Preview*>(&w);
        ASSERT_NE(preview, nullptr);
        // isHidden() tells whether the strip itself was hidden and does not depend on its parents
        // being on screen. The flag starts as false, so a preview that never opened fails as well.
        miniaturas = !preview->Miniaturas->isHidden();
        platform::ui::closeModal(w, 0);
    });
    QTest::mouseClick(janela->B_Visualiza, Qt::LeftButton);
    EXPECT_TRUE(miniaturas);
    EXPECT_EQ(texto("ppTxtDataValidade"), QString::fromUtf8("01/01/2024 à 01/12/2024"));
}

}  // namespace
