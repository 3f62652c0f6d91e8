// TF_PesquisaGlobal2 and TF_PesquisaGlobal5: the wrapped statement, searches and title clicks
// that each rewrite only their own section, the case modes, the keys, TF_PesquisaGlobal5's
// first order, ROWID column and confirmation of a single row found.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "module/lookup/C_PesquisaGlobal2.h"
#include "module/lookup/C_PesquisaGlobal5.h"
#include "pesquisa_fixture.h"

using namespace pesquisatest;

namespace {

// The quoted aliases are the names the dialogs offer and sort by. Positions handed to Open count
// from 1, so 1 returns the code and 2 the description, while the grid helpers count columns from
// 0.
const QString kProdutos =
    "SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM DRAXO_VEN.PRODUTO";

QStringList comboItems(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

int conditionLines(const QStringList& sql) {
    int n = 0;
    for (const QString& line : sql) n += line.startsWith("WHERE ");
    return n;
}

// The dialog is activated again with the events in the order that loses a selection: the
// activation reaches the search box, the box, still without the focus, drops its selection at the
// next turn of the event loop, and only then the focus-in arrives.
void activationBeforeFocus(QWidget& dialog) {
    // Takes the focus away from the search box, so the activation event sent by hand below reaches
    // the dialog without it.
    QApplication::setActiveWindow(nullptr);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&dialog, &activate);
    // Runs what the box has put off until the next turn of the event loop, before the real
    // activation brings the focus back.
    QApplication::processEvents();
    QApplication::setActiveWindow(&dialog);
}

using PesquisaGlobal2Test = LookupTest;

TEST_F(PesquisaGlobal2Test, OpenWrapsTheStatementAndEscInTheSearchBoxCancels) {
    TF_PesquisaGlobal2 dialog;
    // Open blocks until the dialog closes. The checks therefore run in a handler that is queued
    // beforehand, and the handler has to close the dialog itself.
    ui.onNextModal([&](QWidget&) {
        // Statement, brackets and markers are separate lines, so that a search or a title click
        // can exchange one line without reading the SQL.
        EXPECT_EQ(dialog.Query.sql(),
                  QStringList({"SELECT * FROM (", kProdutos, ")", "/* Clausula WHERE */",
                               "/* Clausula ORDER BY */"}));
        EXPECT_EQ(comboItems(dialog.ComboBox1), QStringList({"Código", "Descrição"}));
        EXPECT_EQ(dialog.ComboBox1->currentText(), "Descrição");
        EXPECT_EQ(dialog.ComboBox2->currentText(), "Contendo");
        EXPECT_EQ(shown(dialog.DBGrid1, 0).size(), 6);
        EXPECT_EQ(QApplication::focusWidget(), dialog.Word_Search);
        press(Qt::Key_Escape);
    });
    // Cancelling gives a null QVariant, and the query is closed by the time Open returns.
    EXPECT_TRUE(dialog.Open(kProdutos, 1, 2, 1, pgWordSearch).isNull());
    EXPECT_FALSE(dialog.Query.active());
}

TEST_F(PesquisaGlobal2Test, SearchesAndTitleClicksRewriteOnlyTheirOwnSection) {
    TF_PesquisaGlobal2 dialog;
    ui.onNextModal([&](QWidget&) {
        press(Qt::Key_Return);  // empty text, "Contendo": every row with a description
        EXPECT_EQ(shown(dialog.DBGrid1, 0), QStringList({"1", "2", "3", "5", "6"}));
        EXPECT_EQ(dialog.Query.sql().at(4), "WHERE Upper(\"Descrição\") LIKE '%%' ");

        // Return means a search just in the search box; in the grid it confirms the current row,
        // as at the end of this test.
        dialog.Word_Search->setFocus();
        dialog.Word_Search->setText("d'ouro");
        press(Qt::Key_Return);
        EXPECT_EQ(shown(dialog.DBGrid1, 0), QStringList({"2"})) << "an apostrophe finds its row";

        // "o" is found in 1, 2 and 6. Sorted by description these are Costela, Patinho, Picanha,
        // hence 2, 6, 1.
        dialog.Word_Search->setText("o");
        QTest::mouseClick(dialog.B_Pesquisa, Qt::LeftButton);
        clickTitle(dialog.DBGrid1, 1);
        EXPECT_EQ(shown(dialog.DBGrid1, 0), QStringList({"2", "6", "1"}))
            << "the title click keeps the filter";
        clickTitle(dialog.DBGrid1, 1);
        EXPECT_EQ(shown(dialog.DBGrid1, 0), QStringList({"2", "6", "1"})) << "always ascending";

        dialog.Word_Search->setText("a");
        dialog.Word_Search->setFocus();
        press(Qt::Key_F3);
        EXPECT_EQ(shown(dialog.DBGrid1, 0), QStringList({"5", "3", "2", "6", "1"}))
            << "the search keeps the order";
        EXPECT_EQ(conditionLines(dialog.Query.sql()), 1);
        EXPECT_EQ(dialog.Query.sql().mid(3),
                  QStringList({"/* Clausula WHERE */", "WHERE Upper(\"Descrição\") LIKE '%A%' ",
                               "/* Clausula ORDER BY */", "ORDER BY \"Descrição\""}));
        // The order is now 5, 3, 2, 6, 1. Down moves from the first row to the second, so Return
        // confirms product 3.
        dialog.DBGrid1->setFocus();
        press(Qt::Key_Down);
        press(Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Open(kProdutos, 1, 2, 1, pgWordSearch).toDouble(), 3.0);
}

TEST_F(PesquisaGlobal2Test, CaseModesAndOperators) {
    TF_PesquisaGlobal2 dialog;
    ui.onNextModal([&](QWidget&) {
        struct Case {
            const char* name;
            QRadioButton* mode;
            const char* column;
            const char* op;
            QString text;
            QStringList codes;
        } cases[] = {
            {"upper case", dialog.RadioMaiuscula, "Descrição", "Iniciado", "alc", {"3"}},
            {"lower case", dialog.RadioMinuscula, "Descrição", "Finalizado", "BOVINA", {"1"}},
            {"as typed: other case misses",
             dialog.RadioIdentico,
             "Descrição",
             "Contendo",
             "alcatra",
             {}},
            {"as typed", dialog.RadioIdentico, "Descrição", "Contendo", "Alcatra", {"3"}},
            {"number column compared with the quoted value",
             dialog.RadioIdentico,
             "Código",
             ">=",
             "5",
             {"5", "6"}},
            {"not equal", dialog.RadioIdentico, "Código", "<>", "1", {"2", "3", "4", "5", "6"}},
        };
        // The cases run in one open dialog, so each search also has to replace the condition of
        // the case before it. "<>" with 1 lists product 4 again, because its code is there and
        // just its description is missing.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.mode->click();
            dialog.ComboBox1->setCurrentText(c.column);
            dialog.ComboBox2->setCurrentText(c.op);
            dialog.Word_Search->setText(c.text);
            // Without the focus in the search box, Return could land in the grid and confirm a
            // row, which would end the dialog in the middle of the cases.
            dialog.Word_Search->setFocus();
            press(Qt::Key_Return);
            EXPECT_EQ(shown(dialog.DBGrid1, 0), c.codes);
        }
        QTest::mouseClick(dialog.B_Cancela, Qt::LeftButton);
    });
    dialog.Open(kProdutos, 1, 2, 1, pgWordSearch);
}

// The single style offers just the grid. Both dialog classes go through the same steps, with the
// table giving their controls under common names.
TEST_F(PesquisaGlobal2Test, SingleStyleHasNoSearchAndEnterConfirms) {
    TF_PesquisaGlobal2 dialog2;
    TF_PesquisaGlobal5 dialog5;
    struct Case {
        QDialog* dialog;
        platform::grid::DataGridView* grid;
        QWidget* panel;
        QWidget* searchButton;
        platform::db::Query* query;
    } cases[] = {
        {&dialog2, dialog2.DBGrid1, dialog2.Panel1, dialog2.B_Pesquisa, &dialog2.Query},
        {&dialog5, dialog5.DBGrid1, dialog5.Panel1, dialog5.B_Localiza, &dialog5.Query},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        ui.onNextModal([&](QWidget&) {
            EXPECT_TRUE(c.panel->isHidden());
            EXPECT_TRUE(c.searchButton->isHidden());
            // F3 is the search key in the other style, so an unchanged statement shows that no
            // search ran behind the hidden controls.
            const QStringList before = c.query->sql();
            c.grid->setFocus();
            press(Qt::Key_F3);
            EXPECT_EQ(c.query->sql(), before) << "F3 does nothing";
            press(Qt::Key_Down);
            press(Qt::Key_Return);
        });
        // Position 2 makes Open return the description. No order is set, so Down reaches the
        // second row of the statement, product 2.
        const QVariant result = c.dialog == &dialog2
                                    ? dialog2.Open(kProdutos, 2, 2, 1, pgSingle)
                                    : dialog5.Open(kProdutos, 2, 2, 1, pgSingle, "");
        EXPECT_EQ(result.toString(), "Costela d'Ouro");
    }
}

using PesquisaGlobal5Test = LookupTest;

TEST_F(PesquisaGlobal5Test, ASearchFindingOneRowConfirmsIt) {
    TF_PesquisaGlobal5 dialog;
    ui.onNextModal([&](QWidget&) {
        // The order was passed as " Descrição " with blanks around it and arrives trimmed and
        // quoted. Product 4, without a description, comes last.
        EXPECT_EQ(dialog.Query.sql().last(), "ORDER BY \"Descrição\"");
        EXPECT_EQ(shown(dialog.DBGrid1, 0), QStringList({"5", "3", "2", "6", "1", "4"}));
        EXPECT_EQ(dialog.ComboBox2->currentText(), "Contendo");
        // The search button is off as long as the box is empty and goes on with the first text
        // typed.
        EXPECT_FALSE(dialog.B_Localiza->isEnabled());
        QTest::keyClicks(dialog.Word_Search, "zzz");
        EXPECT_TRUE(dialog.B_Localiza->isEnabled());
        press(Qt::Key_F3);  // from the search box: the window's menu
        EXPECT_TRUE(dialog.isVisible()) << "nothing found: the dialog stays open";
        EXPECT_EQ(dialog.DBGrid1->displayRowCount(), 0);
        // "patinho" finds product 6 alone, so the search closes the dialog with that row and no
        // key is needed in the grid. An empty result, as with "zzz" before, does not do so.
        dialog.Word_Search->setText("patinho");
        press(Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Open(kProdutos, 1, 2, 3, pgWordSearch, " Descrição ").toDouble(), 6.0);
    QApplication::processEvents();  // the host's event loop, between two lookups

    // The next lookup keeps the text (all selected) and the button's state.
    ui.onNextModal([&](QWidget&) {
        // Three lines of the wrapped statement and two markers make five; an order would be the
        // sixth. The order of the first lookup must not carry over.
        EXPECT_EQ(dialog.Query.sql().size(), 5u) << "no first order this time";
        EXPECT_EQ(dialog.Word_Search->text(), "patinho");
        EXPECT_EQ(dialog.Word_Search->selectedText(), "patinho");
        EXPECT_TRUE(dialog.B_Localiza->isEnabled());
        // The kept text finds the same single row again. This time position 2 is asked for, so the
        // result is the description and not the code.
        QTest::mouseClick(dialog.B_Localiza, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.Open(kProdutos, 2, 2, 3, pgWordSearch, "").toString(), "Patinho");
}

// The text is selected when the dialog is shown, so that typing replaces it. The selection has to
// survive the late focus-in, but a later activation must not select again after the user has moved
// the cursor.
TEST_F(PesquisaGlobal5Test, TheTextStaysSelectedWhenTheFocusComesAfterTheActivation) {
    TF_PesquisaGlobal5 dialog;
    dialog.Word_Search->setText("patinho");
    ui.onNextModal([&](QWidget&) {
        EXPECT_EQ(dialog.Word_Search->selectedText(), "patinho");
        activationBeforeFocus(dialog);
        EXPECT_EQ(QApplication::focusWidget(), dialog.Word_Search);
        EXPECT_EQ(dialog.Word_Search->selectedText(), "patinho");

        QTest::keyClick(dialog.Word_Search, Qt::Key_Left);  // the user moves the cursor
        activationBeforeFocus(dialog);
        EXPECT_EQ(dialog.Word_Search->selectedText(), "") << "only the showing selects";
        press(Qt::Key_Escape);
    });
    EXPECT_TRUE(dialog.Open(kProdutos, 1, 2, 3, pgWordSearch, "").isNull());
}

// ROWID is position 1 of the statement, so position 2 means the code both for the column
// preselected in the list and for the result. In the grid, counted from 0, the columns are ROWID,
// code and description.
TEST_F(PesquisaGlobal5Test, RowidCountsInThePositionsButIsNeitherOfferedNorShown) {
    TF_PesquisaGlobal5 dialog;
    const QString sql =
        "SELECT ROWID, CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM DRAXO_VEN.PRODUTO";
    ui.onNextModal([&](QWidget&) {
        EXPECT_EQ(comboItems(dialog.ComboBox1), QStringList({"Código", "Descrição"}));
        EXPECT_EQ(dialog.ComboBox1->currentText(), "Código");
        EXPECT_TRUE(dialog.DBGrid1->isColumnHidden(0));
        // Sorts by description. The search for "a" then leaves 5, 3, 2, 6, 1: more than one row,
        // so the dialog stays open, and a double click on display row 1 confirms product 3.
        clickTitle(dialog.DBGrid1, 2);
        dialog.ComboBox1->setCurrentText("Descrição");
        dialog.Word_Search->setText("a");
        press(Qt::Key_Return);
        EXPECT_TRUE(dialog.DBGrid1->isColumnHidden(0)) << "hidden again after every opening";
        EXPECT_FALSE(dialog.DBGrid1->isColumnHidden(1));
        doubleClickRow(dialog.DBGrid1, 1, 2);
    });
    EXPECT_EQ(dialog.Open(sql, 2, 2, 3, pgWordSearch, "").toDouble(), 3.0);
}

}  // namespace
