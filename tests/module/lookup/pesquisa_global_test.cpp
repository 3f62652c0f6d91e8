// TF_PesquisaGlobal: the :WordSearch pattern of each search mode, confirming and cancelling with
// the keys and the mouse, what the reused instance keeps, and the title-click sort that rewrites
// the caller's own statement (alternating direction, "Erro no filtro!").
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "module/lookup/C_PesquisaGlobal.h"
#include "pesquisa_fixture.h"

using namespace pesquisatest;

namespace {

// Works on text alone, without a dialog or a query. The comment behind the direction is the memory
// between clicks: the function finds "ORDER ASC" in the statement it wrote before and answers with
// DESC.
TEST(SqlOrdenadoPelaColunaTest, CutsAtTheFirstWhereAndOrderBy) {
    const QString asc = " ASC /* ORDER ASC */";
    const QString desc = " DESC /* ORDER DESC */";
    struct Case {
        const char* name;
        QString sql;
        QString campo;
        QString novo;
    } cases[] = {
        {"no clauses: the order is appended", "select a from t\r\n", "A",
         "select a from t\r\n order by \"A\"" + asc},
        {"where kept, trimmed", "select a from t\r\nwhere a > 1 \r\n", "A",
         "select a from t\r\n where a > 1 order by \"A\"" + asc},
        {"caller's order replaced, head unchanged", "select a from t order by b desc\r\n", "A",
         "select a from t  order by \"A\"" + asc},
        {"where and order, keywords in any case", "SELECT A FROM T WHERE A > 1 ORDER BY B\r\n", "A",
         "SELECT A FROM T  where A > 1 order by \"A\"" + asc},
        {"ascending on the column turns descending",
         "select a from t order by \"A\"" + asc + "\r\n", "A",
         "select a from t  order by \"A\"" + desc},
        {"descending turns ascending", "select a from t order by \"A\"" + desc + "\r\n", "A",
         "select a from t  order by \"A\"" + asc},
        {"another column starts ascending", "select a, b from t order by \"A\"" + asc + "\r\n", "B",
         "select a, b from t  order by \"B\"" + asc},
        {"the caller's plain order on that column: no order at all",
         "select a from t order by \"A\"\r\n", "A", "select a from t "},
        {"the first where counts, also inside an identifier", "select nowhere_x from t\r\n", "A",
         "select no where x from t order by \"A\"" + asc},
        {"quotes in the column name doubled", "select 1 from t\r\n", "A\"B",
         "select 1 from t\r\n order by \"A\"\"B\"" + asc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the exact text, blanks and line ends included. When an order is replaced, the
        // head keeps its trailing blank and the new clause brings its own, hence the two blanks
        // before "order by".
        EXPECT_EQ(module::SqlOrdenadoPelaColuna(c.sql, c.campo), c.novo);
    }
}

class PesquisaGlobalTest : public LookupTest {
  protected:
    // The statement upper-cases the description, so the pattern must be upper-cased too or it
    // would match nothing. WHERE and ORDER BY are at the top level, where the title-click sort can
    // cut them.
    PesquisaGlobalTest() {
        dialog.Query.setSql(
            {"SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM DRAXO_VEN.PRODUTO",
             "WHERE Upper(DESCRICAO) LIKE :WordSearch", "ORDER BY CODIGO_PRODUTO"});
        // Fields count from 1, so this returns the code; grid columns count from 0.
        dialog.ResultField = 1;
        dialog.WordSearch = true;
    }

    QStringList codes() const { return shown(dialog.DBGrid1, 0); }

    TF_PesquisaGlobal dialog;
};

TEST_F(PesquisaGlobalTest, EachModeWritesItsPatternAndEnterInTheGridConfirms) {
    ui.onNextModal([&](QWidget&) {
        EXPECT_FALSE(dialog.Panel1->isHidden());
        EXPECT_EQ(QApplication::focusWidget(), dialog.Word_Search);
        EXPECT_EQ(codes(), QStringList({"1", "2", "3", "5", "6"}))
            << "\"%%\" leaves out a null description";

        // The cases run one after another in the same open dialog, so each must replace the mode
        // and the text of the one before.
        struct Case {
            const char* name;
            QRadioButton* mode;
            QString text;
            QString pattern;
            QStringList codes;
        } cases[] = {
            {"Conteúdo", dialog.RadioButton1, "ost", "%OST%", {"2"}},
            {"Iniciado por", dialog.RadioButton2, "pat", "PAT%", {"6"}},
            {"Finalizado por, blanks trimmed",
             dialog.RadioButton3,
             " especial ",
             "%ESPECIAL",
             {"3"}},
            {"accented letters upper-cased", dialog.RadioButton1, "acé", "%ACÉ%", {"5"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.mode->click();
            // The search before left the focus in the grid, where Enter would confirm a row
            // instead of searching.
            dialog.Word_Search->setFocus();
            dialog.Word_Search->setText(c.text);
            press(Qt::Key_Return);
            // Checks the bound parameter as well as the rows, since a wrong pattern could still
            // happen to find the right product.
            EXPECT_EQ(dialog.Query.paramByName("WordSearch").value().toString(), c.pattern);
            EXPECT_EQ(codes(), c.codes);
            EXPECT_EQ(QApplication::focusWidget(), dialog.DBGrid1)
                << "Enter in the panel moves on to the grid";
        }
        dialog.RadioButton1->click();
        dialog.Word_Search->setText("a");
        press(Qt::Key_F3);  // in the grid: the same search
        EXPECT_EQ(codes(), QStringList({"1", "2", "3", "5", "6"}));
        clickRow(dialog.DBGrid1, 2, 1);
        press(Qt::Key_Return);
    });
    // Row 2 of the full list is product 3, and its code is read as a number.
    EXPECT_EQ(dialog.Open().toDouble(), 3.0);
    // The values of the confirmed row remain readable although the query is closed by then.
    EXPECT_EQ(dialog.GetResults(2).toString(), "Alcatra Especial");
    EXPECT_FALSE(dialog.Query.active());
}

// Three lookups on one instance: a confirmed one, a cancelled one that must not disturb its row,
// and one without the search panel.
TEST_F(PesquisaGlobalTest, EveryShowingStartsEmptyAndACancelKeepsTheLastRow) {
    ui.onNextModal([&](QWidget&) {
        QTest::keyClicks(dialog.Word_Search, "cost");
        QTest::mouseClick(dialog.B_Pesquisa, Qt::LeftButton);
        EXPECT_EQ(codes(), QStringList({"2"}));
        QTest::mouseClick(dialog.B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.Open().toDouble(), 2.0);

    ui.onNextModal([&](QWidget&) {
        // "cost" from the first lookup is gone, so all five described products are listed again.
        EXPECT_EQ(dialog.Word_Search->text(), "");
        EXPECT_EQ(codes().size(), 5);
        dialog.DBGrid1->setFocus();
        press(Qt::Key_Escape);
    });
    // A cancel returns a null value, yet GetResults still answers with product 2 from the earlier
    // confirmation.
    EXPECT_TRUE(dialog.Open().isNull());
    EXPECT_EQ(dialog.GetResults(1).toDouble(), 2.0);
    EXPECT_EQ(dialog.GetResults(2).toString(), "Costela d'Ouro");

    // Without the search panel the statement runs unchanged and F3 does nothing.
    dialog.Query.setSql({"SELECT CODIGO_PRODUTO, DESCRICAO FROM DRAXO_VEN.PRODUTO ORDER BY 1"});
    dialog.WordSearch = false;
    dialog.ResultField = 2;
    ui.onNextModal([&](QWidget&) {
        EXPECT_TRUE(dialog.Panel1->isHidden());
        // Product 4, which has no description, appears here because no LIKE is applied.
        EXPECT_EQ(codes(), QStringList({"1", "2", "3", "4", "5", "6"}));
        dialog.DBGrid1->setFocus();
        press(Qt::Key_F3);
        EXPECT_TRUE(ui.messageBoxes().empty());
        // Row 5 is the sixth and last, product 6; ResultField 2 makes the result its description.
        doubleClickRow(dialog.DBGrid1, 5, 0);
    });
    EXPECT_EQ(dialog.Open().toString(), "Patinho");
}

// Each title click runs a rewritten statement, so the value of :WordSearch must be carried over.
// If it were lost, products without an "o" would appear or the list would be empty.
TEST_F(PesquisaGlobalTest, TitleClicksAlternateAndKeepTheSearch) {
    ui.onNextModal([&](QWidget&) {
        dialog.Word_Search->setText("o");
        press(Qt::Key_Return);
        ASSERT_EQ(codes(), QStringList({"1", "2", "6"}));

        // Column 1 goes ASC, DESC, ASC, because each click reads the direction left by the one
        // before. Column 0 was not the sorted one, so it starts at ASC.
        const struct {
            int column;
            QStringList codes;
            const char* direction;
        } clicks[] = {
            {1, {"2", "6", "1"}, "ASC"},
            {1, {"1", "6", "2"}, "DESC"},
            {1, {"2", "6", "1"}, "ASC"},
            {0, {"1", "2", "6"}, "ASC"},
        };
        for (const auto& click : clicks) {
            clickTitle(dialog.DBGrid1, click.column);
            const QString text = dialog.Query.sqlText();
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(codes(), click.codes) << "the parameter keeps its value";
            // A single "order by" shows that the clause is replaced and not added behind the old
            // one.
            EXPECT_EQ(text.count("order by", Qt::CaseInsensitive), 1);
            EXPECT_TRUE(text.contains(QString(" %1 /* ORDER %1 */").arg(click.direction)));
        }
        // Leaves the statement ordered by description, which the next lookup must still show.
        clickTitle(dialog.DBGrid1, 1);
        press(Qt::Key_Escape);
    });
    dialog.Open();
    EXPECT_TRUE(ui.messageBoxes().empty());

    ui.onNextModal([&](QWidget&) {
        // The search text starts empty again while the order stays: all five products, sorted by
        // description.
        EXPECT_EQ(codes(), QStringList({"5", "3", "2", "6", "1"}))
            << "the next lookup keeps the rewritten order";
        press(Qt::Key_Escape);
    });
    dialog.Open();
}

TEST_F(PesquisaGlobalTest, ARewriteThatFailsShowsErroNoFiltroAndRestoresTheStatement) {
    // The first "where" and "order by" stand inside the sub-query: the cut loses its bracket.
    dialog.Query.setSql({"SELECT * FROM (SELECT CODIGO_PRODUTO, DESCRICAO FROM DRAXO_VEN.PRODUTO",
                         "WHERE CODIGO_PRODUTO > 1 ORDER BY DESCRICAO) P"});
    dialog.WordSearch = false;
    // Copied before the dialog opens, to compare with the text after the failed sort.
    const QString before = dialog.Query.sqlText();
    ui.onNextModal([&](QWidget&) {
        ASSERT_EQ(codes(), QStringList({"5", "3", "2", "6", "4"}));
        // The rewritten statement cannot run, so the dialog must put the old text back and fetch
        // its rows again; the checks below cover the message, the text and the list.
        clickTitle(dialog.DBGrid1, 0);
        ASSERT_EQ(ui.messageBoxes().size(), 1u) << "the failure is not reported a second time";
        EXPECT_EQ(ui.messageBoxes()[0].text, "Erro no filtro!");
        EXPECT_EQ(ui.messageBoxes()[0].icon, platform::ui::MsgIcon::Error);
        EXPECT_EQ(dialog.Query.sqlText(), before);
        EXPECT_EQ(codes(), QStringList({"5", "3", "2", "6", "4"}));
        QTest::mouseClick(dialog.B_Cancela, Qt::LeftButton);
    });
    EXPECT_TRUE(dialog.Open().isNull());
}

}  // namespace
