// TF_PesquisaGlobal5Report: the parameter record and its reset, the situation filter with its
// message and colours, the confirmation of a single row found, multi-selection with the ticks
// in the local row cache, the columns that follow the statement, and a statement too wide.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>

#include "module/lookup/C_PesquisaGlobal5Report.h"
#include "pesquisa_fixture.h"

using namespace pesquisatest;
using platform::grid::CellColors;

namespace {

// Two plain columns, with neither a tick column nor a situation column, so both optional panels
// stay hidden for it.
const QString kProdutos =
    "SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM DRAXO_VEN.PRODUTO";
// The ATIVO column is enough to bring up the situation panel: the tests using this statement leave
// nomeCampoAtivo empty.
const QString kCamaras =
    "SELECT E.CODIGO_CAMARA \"Código\", E.DESCRICAO \"Descrição\" , ATIVO   FROM DRAXO_MAT.CAMARA "
    "E";
// The literal 0 in front is the tick column, so each row starts unticked. The ORDER BY fixes the
// query order in which ticked rows are returned, whatever order the grid displays.
const QString kMarcaveis =
    "SELECT 0 SEL, CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM DRAXO_VEN.PRODUTO ORDER "
    "BY CODIGO_PRODUTO";

// The dialog is activated again with the events in the order that loses a selection: the
// activation reaches the search box, the box, still without the focus, drops its selection at the
// next turn of the event loop, and only then the focus-in arrives.
void activationBeforeFocus(QWidget& dialog) {
    // Without an active window the search box has no focus when the activation below arrives. That
    // is the state in which the selection could get lost.
    QApplication::setActiveWindow(nullptr);
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers at once and does not take ownership, so an event on the stack is fine
    // here.
    QApplication::sendEvent(&dialog, &activate);
    // Runs the work left for the next turn of the event loop. It has to happen before the window
    // becomes active again, otherwise the focus would be back too early.
    QApplication::processEvents();
    QApplication::setActiveWindow(&dialog);
}

// googletest builds a new fixture for each test, so whatever the dialog keeps between two lookups
// can be seen only by calling Open twice within one test.
class PesquisaGlobal5ReportTest : public LookupTest {
  protected:
    // Codes are in grid column 1, because column 0 is reserved for the tick even when the
    // statement has none.
    QStringList codes() const { return shown(dialog.cxGrid1, 1); }

    // Ticks grid rows (display order) with the space bar on the check box column.
    void tick(std::initializer_list<int> rows) {
        // press names no widget, so the grid must hold the focus before the space bar is sent.
        dialog.cxGrid1->setFocus();
        for (int row : rows) {
            dialog.cxGrid1->setCurrentIndex(dialog.cxGrid1->model()->index(row, 0));
            press(Qt::Key_Space);
        }
    }

    // Lists the marks in display order, but reads each through queryRow from the row cache. After
    // a title click the two orders differ, and a plain row index would read the wrong mark.
    QStringList ticks() const {
        QStringList marks;
        for (int row = 0; row < dialog.cxGrid1->displayRowCount(); ++row)
            marks << dialog.cxGrid1->queryModel()->cellText(dialog.cxGrid1->queryRow(row), 0);
        return marks;
    }

    // Called after a confirmation, a cancel, a failed search and a statement too wide, since Open
    // must leave the parameters reset in each case. DefaultField 2 preselects "Descrição" and
    // DefaultOperator 3 preselects "Contendo".
    void expectDefaults() const {
        const TParametrosPesquisa& p = dialog.parametrosPesquisa;
        EXPECT_EQ(p.Sql, "");
        EXPECT_EQ(p.ResultField.toInt(), 1);
        EXPECT_EQ(p.DefaultField.toInt(), 2);
        EXPECT_EQ(p.DefaultOperator.toInt(), 3);
        EXPECT_EQ(p.nomeCampoAtivo, "");
        EXPECT_FALSE(p.utilizaMultiplasSelecao);
    }

    TF_PesquisaGlobal5Report dialog;
};

TEST_F(PesquisaGlobal5ReportTest, DefaultsReturnTheCodeOfTheConfirmedRow) {
    dialog.parametrosPesquisa.Sql = kProdutos;
    // The script must be registered before Open, which returns only once the dialog is closed. It
    // runs inside that call, so capturing locals by reference is fine.
    ui.onNextModal([&](QWidget&) {
        EXPECT_EQ(dialog.ComboBox1->count(), 2);
        EXPECT_EQ(dialog.ComboBox1->currentText(), "Descrição");
        EXPECT_EQ(dialog.ComboBox2->currentText(), "Contendo");
        EXPECT_TRUE(dialog.pnlAtivo->isHidden());
        EXPECT_TRUE(dialog.pnlMultiplasSelecao->isHidden());
        EXPECT_EQ(QApplication::focusWidget(), dialog.Word_Search);
        for (int column = 0; column <= TF_PesquisaGlobal5Report::grdAtivo; ++column)
            EXPECT_EQ(dialog.cxGrid1->isColumnHidden(column), column != 1 && column != 2)
                << "column " << column;
        // Product 4 is missing even though the search text is empty, so a full list in these tests
        // has five rows.
        EXPECT_EQ(codes(), QStringList({"1", "2", "3", "5", "6"}));
        // Rows count from 0: row 2 of 1, 2, 3, 5, 6 is product 3.
        clickRow(dialog.cxGrid1, 2, 2);
        QTest::mouseClick(dialog.B_OK, Qt::LeftButton);
    });
    const std::unique_ptr<QStringList> result = dialog.Open();
    // A null pointer means that nothing was chosen, so it must be ruled out before the list is
    // dereferenced.
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result, QStringList({"3"}));
    expectDefaults();
    EXPECT_FALSE(dialog.Query.active());
}

TEST_F(PesquisaGlobal5ReportTest, ACancelForgetsTheParametersButTheSearchTextStays) {
    dialog.parametrosPesquisa.Sql = kProdutos;
    // Differs from the default of 1 on purpose: had it survived the cancel, the second lookup
    // would return the description of product 2 instead of its code.
    dialog.parametrosPesquisa.ResultField = 2;
    ui.onNextModal([&](QWidget&) {
        QTest::keyClicks(dialog.Word_Search, "ost");
        press(Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.Open(), nullptr);
    expectDefaults();
    QApplication::processEvents();  // the host's event loop, between two lookups

    // The kept text filters the first search; a single row found while showing stays listed.
    dialog.parametrosPesquisa.Sql = kProdutos;
    ui.onNextModal([&](QWidget&) {
        EXPECT_TRUE(dialog.isVisible());
        // The kept text comes back selected, so typing replaces it.
        EXPECT_EQ(dialog.Word_Search->selectedText(), "ost");
        EXPECT_TRUE(dialog.B_Localiza->isEnabled());
        EXPECT_EQ(codes(), QStringList({"2"}));
        // Enter confirms a row only from the grid; in the search box it would start a search.
        dialog.cxGrid1->setFocus();
        press(Qt::Key_Return);
    });
    const std::unique_ptr<QStringList> result = dialog.Open();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result, QStringList({"2"})) << "the code again: ResultField was reset";
}

TEST_F(PesquisaGlobal5ReportTest, TheTextStaysSelectedWhenTheFocusComesAfterTheActivation) {
    dialog.parametrosPesquisa.Sql = kProdutos;
    // Set before Open, so the text is already there when the dialog shows and selects it.
    dialog.Word_Search->setText("ost");
    ui.onNextModal([&](QWidget&) {
        activationBeforeFocus(dialog);
        EXPECT_EQ(QApplication::focusWidget(), dialog.Word_Search);
        EXPECT_EQ(dialog.Word_Search->selectedText(), "ost");
        press(Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.Open(), nullptr);
}

// The script never closes the dialog itself. The search for "zzz" finds no row and leaves it open;
// "alcatra" finds only product 3, and that single row ends Open.
TEST_F(PesquisaGlobal5ReportTest, ASearchByTheUserFindingOneRowConfirmsIt) {
    dialog.parametrosPesquisa.Sql = kProdutos;
    ui.onNextModal([&](QWidget&) {
        dialog.Word_Search->setText("zzz");
        press(Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.cxGrid1->displayRowCount(), 0);
        dialog.Word_Search->setText("alcatra");
        // F3 searches just as Enter does, so both ways of starting a search are covered.
        press(Qt::Key_F3);
    });
    const std::unique_ptr<QStringList> result = dialog.Open();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result, QStringList({"3"}));
}

TEST_F(PesquisaGlobal5ReportTest, AFailingSearchIsReportedAndTheDialogStaysOpen) {
    dialog.parametrosPesquisa.Sql = kProdutos;
    // Naming a situation column is enough to show the panel, and its filter then makes the
    // statement fail.
    dialog.parametrosPesquisa.nomeCampoAtivo = "SITUACAO";  // not a column of the statement
    ui.onNextModal([&](QWidget&) {
        // The ASSERT protects the index below: with no message recorded, element 0 would not
        // exist.
        ASSERT_EQ(ui.messageBoxes().size(), 1u) << "the search while showing fails";
        EXPECT_EQ(ui.messageBoxes()[0].icon, platform::ui::MsgIcon::Error);
        EXPECT_FALSE(dialog.pnlAtivo->isHidden());
        press(Qt::Key_F3);
        EXPECT_EQ(ui.messageBoxes().size(), 2u) << "so does the user's";
        EXPECT_TRUE(dialog.isVisible());
        press(Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.Open(), nullptr);
    // The reset must also happen when no search succeeded, or the wrong column name would carry
    // over into the next lookup.
    expectDefaults();
}

TEST_F(PesquisaGlobal5ReportTest, TheSituationBoxesFilterAndInactiveRowsAreRed) {
    auto redRows = [&] {
        QStringList red;
        for (int row = 0; row < dialog.cxGrid1->displayRowCount(); ++row) {
            const int queryRow = dialog.cxGrid1->queryRow(row);
            // Passing false for the selected flag keeps the selection colours out, as they would
            // hide the red of an inactive row.
            if (dialog.cxGrid1DBTableView1CustomDrawCell(queryRow, false)->text == Qt::red)
                red << dialog.cxGrid1->queryModel()->cellText(queryRow, 1);
        }
        return red;
    };
    dialog.parametrosPesquisa.Sql = kCamaras;
    ui.onNextModal([&](QWidget&) {
        EXPECT_FALSE(dialog.pnlAtivo->isHidden());
        EXPECT_TRUE(dialog.chkAtivos->isChecked());
        EXPECT_FALSE(dialog.chkInativos->isChecked());
        EXPECT_EQ(dialog.ComboBox1->count(), 2) << "the situation column is not offered";
        // The situation filter is the last line of the query text, so each change of the boxes can
        // be checked there.
        EXPECT_EQ(dialog.Query.sql().last(), " AND ATIVO = 1 ");
        EXPECT_EQ(codes(), QStringList({"1", "3"}));

        // Starting from Ativo alone (1, 3), this click ticks both boxes and lists all four rows.
        // The next click unticks Ativo and leaves 2 and 4.
        QTest::mouseClick(dialog.chkInativos, Qt::LeftButton);
        EXPECT_EQ(codes(), QStringList({"1", "2", "3", "4"}));
        EXPECT_EQ(redRows(), QStringList({"2", "4"}));
        QTest::mouseClick(dialog.chkAtivos, Qt::LeftButton);
        EXPECT_EQ(codes(), QStringList({"2", "4"}));
        EXPECT_EQ(dialog.Query.sql().last(), " AND ATIVO = 0 ");

        // Inativo was the last box still ticked, so this click leaves no situation to search for.
        // The message replaces the search, and the rows of the previous one remain.
        QTest::mouseClick(dialog.chkInativos, Qt::LeftButton);
        ASSERT_EQ(ui.messageBoxes().size(), 1u);
        EXPECT_EQ(ui.messageBoxes()[0].text,
                  "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
        EXPECT_EQ(ui.messageBoxes()[0].icon, platform::ui::MsgIcon::Information);
        EXPECT_EQ(codes(), QStringList({"2", "4"})) << "the rows stay as they were";
        press(Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.Open(), nullptr);

    // The statement has to be given again, because the cancelled lookup cleared it.
    dialog.parametrosPesquisa.Sql = kCamaras;
    ui.onNextModal([&](QWidget&) {
        // Unlike the search text, the boxes do not keep their last state: Ativo was clicked off
        // above and is ticked again here.
        EXPECT_TRUE(dialog.chkAtivos->isChecked());
        EXPECT_FALSE(dialog.chkInativos->isChecked());
        EXPECT_EQ(codes(), QStringList({"1", "3"}));
        EXPECT_TRUE(redRows().isEmpty());
        press(Qt::Key_Escape);
    });
    dialog.Open();
}

// The order of the rules matters: selection comes first, so a selected inactive row is white on
// navy and not red. Only then does the situation count, and only while its panel is in use.
TEST(CoresDaCelulaTest, SelectedThenSituation) {
    const QColor navy(10, 36, 106);
    struct Case {
        const char* name;
        bool selected, panel;
        QString ativo;
        QColor text, background;
    } cases[] = {
        {"selected row, inactive", true, true, "0", Qt::white, navy},
        {"active row", false, true, "1", Qt::black, QColor()},
        {"inactive row", false, true, "0", Qt::red, QColor()},
        {"situation unknown counts as inactive", false, true, "", Qt::red, QColor()},
        {"no situation panel: never red", false, false, "0", Qt::black, QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CellColors colors = module::CoresDaCelula(c.selected, c.panel, c.ativo);
        EXPECT_EQ(colors.text, c.text);
        // A default QColor is invalid and stands for no background of its own; only the selected
        // row sets one.
        EXPECT_EQ(colors.background, c.background);
    }
}

// The grid shows 5, 3, 2, 6, 1 after the sort, so ticking display rows 0 to 2 marks products 5, 3
// and 2. They come back as 2, 3, 5, the order of the statement.
TEST_F(PesquisaGlobal5ReportTest, MultiSelectionReturnsTheTickedRowsInQueryOrder) {
    dialog.parametrosPesquisa.Sql = kMarcaveis;
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    ui.onNextModal([&](QWidget&) {
        EXPECT_FALSE(dialog.pnlMultiplasSelecao->isHidden());
        EXPECT_FALSE(dialog.cxGrid1->isColumnHidden(0));
        EXPECT_EQ(dialog.cxGrid1->model()->headerData(0, Qt::Horizontal).toString(), "");
        EXPECT_EQ(dialog.ComboBox1->count(), 2) << "SEL is not offered";
        EXPECT_EQ(dialog.ComboBox1->currentText(), "Descrição");
        clickTitle(dialog.cxGrid1, 2);  // the grid sorts: 5, 3, 2, 6, 1
        tick({0, 1, 2});
        EXPECT_EQ(ticks(), QStringList({"1", "1", "1", "0", "0"}));
        QTest::mouseClick(dialog.B_OK, Qt::LeftButton);
    });
    const std::unique_ptr<QStringList> result = dialog.Open();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result, QStringList({"2", "3", "5"}));
}

TEST_F(PesquisaGlobal5ReportTest, SelectAllNoneAndInvert) {
    dialog.parametrosPesquisa.Sql = kMarcaveis;
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    ui.onNextModal([&](QWidget&) {
        // Puts the user on row 3 first, so that the check after selecting all can tell a restored
        // row from one left at the start or end of the list.
        clickRow(dialog.cxGrid1, 3, 2);
        QTest::mouseClick(dialog.b_SelecionarTodos, Qt::LeftButton);
        EXPECT_EQ(ticks(), QStringList({"1", "1", "1", "1", "1"}));
        EXPECT_EQ(dialog.cxGrid1->currentIndex().row(), 3) << "back on the row the user was on";
        QTest::mouseClick(dialog.b_DesmarcarTodos, Qt::LeftButton);
        EXPECT_EQ(ticks(), QStringList({"0", "0", "0", "0", "0"}));
        // Only display row 1, product 2, is ticked here, so inverting leaves it as the one row out
        // of the result.
        tick({1});
        QTest::mouseClick(dialog.b_InverterSelecao, Qt::LeftButton);
        EXPECT_EQ(ticks(), QStringList({"1", "0", "1", "1", "1"}));
        QTest::mouseClick(dialog.B_OK, Qt::LeftButton);
    });
    const std::unique_ptr<QStringList> result = dialog.Open();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result, QStringList({"1", "3", "5", "6"}));
}

TEST_F(PesquisaGlobal5ReportTest, MultiSelectionTakesTheOnlyRowAndADoubleClickTicks) {
    dialog.parametrosPesquisa.Sql =
        "SELECT 0 SEL, CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM DRAXO_VEN.PRODUTO "
        "WHERE CODIGO_PRODUTO = 6";
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    ui.onNextModal([&](QWidget&) {
        EXPECT_EQ(ticks(), QStringList({"0"}));
        QTest::mouseClick(dialog.B_OK, Qt::LeftButton);
    });
    std::unique_ptr<QStringList> result = dialog.Open();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result, QStringList({"6"})) << "the only row counts although it is not ticked";

    // All parameters are set again, since the first lookup reset them, including the
    // multi-selection flag.
    dialog.parametrosPesquisa.Sql = kMarcaveis;
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    dialog.parametrosPesquisa.ResultField = 2;
    // Row 4 is product 6. The double click both ticks and confirms, as nothing else in the script
    // closes the dialog. ResultField 2 gives "Patinho", so SEL is not counted as a field.
    ui.onNextModal([&](QWidget&) { doubleClickRow(dialog.cxGrid1, 4, 2); });
    result = dialog.Open();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result, QStringList({"Patinho"}));
}

TEST_F(PesquisaGlobal5ReportTest, ColumnsFollowTheStatementAndTooManyShowNothing) {
    // A first lookup with two columns makes the four-column one below prove that the same grid
    // adapts to a new statement.
    dialog.parametrosPesquisa.Sql = kProdutos;
    ui.onNextModal([&](QWidget&) { press(Qt::Key_Escape); });
    dialog.Open();

    dialog.parametrosPesquisa.Sql =
        "SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\", CODIGO_PRODUTO * 10 \"Dez\","
        " CODIGO_PRODUTO * 100 \"Cem\" FROM DRAXO_VEN.PRODUTO";
    ui.onNextModal([&](QWidget&) {
        // Column 0 is left out because it belongs to the tick; the four fields fill columns 1 to 4
        // and the rest stay hidden.
        for (int column = 1; column <= 9; ++column)
            EXPECT_EQ(dialog.cxGrid1->isColumnHidden(column), column > 4) << "column " << column;
        EXPECT_EQ(dialog.cxGrid1->model()->headerData(4, Qt::Horizontal).toString(), "Cem");
        EXPECT_EQ(dialog.cxGrid1->horizontalHeader()->sectionResizeMode(1),
                  QHeaderView::Interactive)
            << "more than three columns are sized to their content";
        press(Qt::Key_Escape);
    });
    dialog.Open();

    // Eleven columns: nothing is shown (no modal run is scripted) and no list comes back.
    QStringList columns;
    // arg replaces both %1 in one call, so k = 3 gives "3 C3". Each column needs its own alias.
    for (int k = 1; k <= 11; ++k) columns << QString("%1 C%1").arg(k);
    dialog.parametrosPesquisa.Sql = "SELECT " + columns.join(", ") + " FROM DUAL";
    dialog.parametrosPesquisa.ResultField = 3;
    // The caller gets the same null as from a cancel, and no message tells the two apart.
    EXPECT_EQ(dialog.Open(), nullptr);
    EXPECT_TRUE(ui.messageBoxes().empty());
    expectDefaults();
}

}  // namespace
