// The consult window bases: creation handlers of descendants, the tool bar, Enter, Esc and
// "&Sair", B_LocalizaClick, and sorting a query by a column title.
#include <gtest/gtest.h>

#include <algorithm>

#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "../support/plant_session.h"
#include "module/forms/C_Consult_Form5.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/grid/data_grid_view.h"
#include "platform/grid/query_table_model.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/testing/scripted_services.h"

using module::kClausulaOrderBy;
using module::kClausulaWhere;
using module::OrdenaPorCampo;
using platform::db::Query;
using platform::ui::showActive;

namespace {

// ---- sorting by a column title ---------------------------------------------------------------

TEST(OrdenaPorCampo, RewritesFromTheLastSortMarker) {
    // Checks the pure text step behind a title click. The last line containing the sort marker is
    // found, everything from there on is dropped, and a clean marker line and a new ORDER BY are
    // written.
    const QString where = kClausulaWhere;
    const QString order = kClausulaOrderBy;
    struct Case {
        const char* name;
        QStringList sql;
        QString field;
        QStringList expected;
    };
    // In the fourth case the marker occurs twice, once inside a comment line and once alone. The
    // last one counts, so the comment line survives and only "B" becomes "C". In the first-line
    // case the rest of that line goes too, leaving two lines. Without any marker nothing is
    // dropped, and the WHERE marker is added along with the sort marker so that later searches
    // have their place.
    const Case cases[] = {
        {"first click: both markers and the clause are appended",
         {"select *", "  from empresa"},
         "CODIGO_EMPRESA",
         {"select *", "  from empresa", where, order, "ORDER BY \"CODIGO_EMPRESA\""}},
        {"second click: only the last two lines change",
         {"select *", "  from empresa", where, order, "ORDER BY \"CODIGO_EMPRESA\""},
         "RAZAO_SOCIAL",
         {"select *", "  from empresa", where, order, "ORDER BY \"RAZAO_SOCIAL\""}},
        {"marker in the middle: everything after it goes, old clause included",
         {"select *", order, "ORDER BY \"X\"", "union all", "select * from dual"},
         "Y",
         {"select *", order, "ORDER BY \"Y\""}},
        {"a search line stays, the last marker line counts, even inside other text",
         {"select *", where, "WHERE \"A\" LIKE 'x%' ", "-- " + order + " old", order,
          "ORDER BY \"B\""},
         "C",
         {"select *", where, "WHERE \"A\" LIKE 'x%' ", "-- " + order + " old", order,
          "ORDER BY \"C\""}},
        {"marker on the first line",
         {order + " select * from dual"},
         "DUMMY",
         {order, "ORDER BY \"DUMMY\""}},
        {"a double quote in the name is doubled, case kept",
         {"select 1 \"a\"\"b\" from dual"},
         "a\"b",
         {"select 1 \"a\"\"b\" from dual", where, order, "ORDER BY \"a\"\"b\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OrdenaPorCampo(c.sql, c.field), c.expected);
    }
}

class CliqueTituloTest : public ::testing::Test {
  protected:
    // The query is opened unsorted and without markers, so the first click in a test takes the
    // appending path.
    CliqueTituloTest() {
        query.setSql({"select CODIGO_EMPRESA, RAZAO_SOCIAL", "  from DRAXO_FIS.EMPRESA"});
        query.open();
    }
    QStringList column(const QString& name) {
        QStringList values;
        // Walks the query itself and leaves it at the end, so a later read of the current row
        // would have to move back first.
        for (query.first(); !query.eof(); query.next())
            values << query.fieldByName(name).asString();
        return values;
    }

    moduletest::PlantSession plant;
    platform::ui::ScriptedServices ui;
    TF_Consult_Form5 window;
    Query query{"Data_Base"};
};

TEST_F(CliqueTituloTest, TitleClickReopensTheGridsQuerySorted) {
    platform::grid::QueryTableModel model(query);
    auto* grid = new platform::grid::DataGridView(window.clientArea());
    window.clientLayout()->addWidget(grid);
    grid->setQueryModel(&model);
    // Clicks run through the guard, so an exception from CliqueTitulo goes to the error handling
    // and not out through Qt's signal code. The message box check at the end of the test relies on
    // this.
    platform::ui::guardedConnect(grid, &platform::grid::DataGridView::titleClicked, &window,
                                 [&](int column) { window.CliqueTitulo(*grid, column); });
    showActive(window);
    const QHeaderView* titles = grid->horizontalHeader();
    auto clickTitle = [&](int column) {
        // A real mouse click on the header: 5 pixels in from the section's left edge and half way
        // down, which falls inside the wanted title.
        QTest::mouseClick(
            titles->viewport(), Qt::LeftButton, {},
            QPoint(titles->sectionViewportPosition(column) + 5, titles->height() / 2));
    };

    clickTitle(1);
    // The click closes and reopens the query. Reading the column makes sense only if it came back
    // open, hence the assertion.
    ASSERT_TRUE(query.active());
    QStringList names = column("RAZAO_SOCIAL");
    // With fewer than two rows any order would count as sorted.
    ASSERT_GT(names.size(), 1);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(query.sql().last(), "ORDER BY \"RAZAO_SOCIAL\"");
    // The grid's model must follow the reopened query, or the view would keep the rows of the old
    // result.
    EXPECT_EQ(grid->model()->rowCount(), names.size());

    clickTitle(0);
    // Skipping the two original lines leaves exactly one pair of markers and one clause, so the
    // second click replaced the first sort and did not add to it.
    EXPECT_EQ(query.sql().mid(2),
              QStringList({kClausulaWhere, kClausulaOrderBy, "ORDER BY \"CODIGO_EMPRESA\""}));
    EXPECT_TRUE(ui.messageBoxes().empty());
}

TEST_F(CliqueTituloTest, AFieldTheResultLacksLeavesTheQueryClosedAndTheCursorRestored) {
    // The new text is set before the query is reopened, and the reopening fails on the unknown
    // column. The query is left closed with the failing clause in its text, so the caller has to
    // change the sort before it can open the query again.
    EXPECT_THROW(window.CliqueTitulo(query, "NAO_EXISTE"), platform::db::DbError);
    EXPECT_FALSE(query.active());
    EXPECT_EQ(query.sql().last(), "ORDER BY \"NAO_EXISTE\"");
    // A cursor left overridden would stay on for the whole application, so it must be restored on
    // the way out of the exception too.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---- creation handlers ------------------------------------------------------------------------

// A descendant as the module's windows are written: its own components, then FormCreate.
class TF_Descendant : public TF_Single_Form5 {
  public:
    explicit TF_Descendant(QStringList& log) : TF_Single_Form5(nullptr, Inherit), log_(log) {
        edtNome = new QLineEdit(clientArea());
        // Called last in the constructor, when edtNome exists. A base constructor could not do
        // this for its descendants, because during base construction a virtual call does not reach
        // their overrides.
        FormCreate(this);
    }
    // Runs the handler while the most derived part still exists. In a base destructor the call
    // would stop at the base version and "destroy" would not be logged.
    ~TF_Descendant() override { runFormDestroy(); }

    void FormCreate(QObject* sender) override {
        TF_Single_Form5::FormCreate(sender);
        // edtNome starts out null, so a call made too early would leave a different text in the
        // log.
        log_ << (edtNome ? "create" : "create before the components");
    }
    void FormShow(QObject* sender) override {
        TF_Single_Form5::FormShow(sender);
        log_ << "show";
    }
    void FormDestroy(QObject* sender) override {
        TF_Single_Form5::FormDestroy(sender);
        log_ << "destroy";
    }

    QLineEdit* edtNome = nullptr;

  private:
    // A reference, because the last entry is written during destruction. The list must outlive the
    // window, which is why the test declares it outside the inner block.
    QStringList& log_;
};

TEST(FormHandlers, EachRunsOnceFromTheMostDerivedClass) {
    QStringList log;
    {
        TF_Descendant window(log);
        EXPECT_EQ(log, QStringList{"create"});
        // Showing, hiding and showing again must log "show" twice: FormShow runs on each showing,
        // while creation and destruction are logged once.
        window.show();
        window.hide();
        window.show();
    }
    EXPECT_EQ(log, QStringList({"create", "show", "show", "destroy"}));
}

// ---- tool bar ---------------------------------------------------------------------------------

TEST(ToolBar, ConsultButtonsStandInOrderWithTheStripLook) {
    TF_Consult_Form5 window;
    // The window has to be shown first, since the positions come from the layout and isVisible is
    // false for every child of a hidden window.
    showActive(window);
    EXPECT_EQ(window.Panel_ToolBar->height(), 37);
    EXPECT_EQ(window.Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));

    const QToolButton* order[] = {window.B_Sair, window.B_Localiza, window.b_detalhe,
                                  window.b_imprime};
    const char* captions[] = {"&Sair", "&Localizar", "&Detalhes", "&Imprime"};
    // Starts below zero so that a first button at x = 0 passes. After that each button must lie
    // further right than the one before.
    int left = -1;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(captions[i]);
        const QToolButton& button = *order[i];
        EXPECT_EQ(button.text(), captions[i]);
        EXPECT_EQ(button.height(), 26);
        // 65 wide, or wider when this machine's font needs it for the caption.
        EXPECT_EQ(
            button.width(),
            std::max(65,
                     button.fontMetrics().size(Qt::TextShowMnemonic, button.text()).width() + 12));
        EXPECT_TRUE(button.font().bold());
        EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(0, 0, 128));
        // The buttons take no focus when clicked, so a control being edited keeps it unless the
        // click handler removes it.
        EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
        EXPECT_GT(button.x(), left);
        left = button.x();
    }
    // ToolButton1 has to stand between the first two buttons of the list above.
    EXPECT_GT(window.ToolButton1->x(), window.B_Sair->x());
    EXPECT_LT(window.ToolButton1->x(), window.B_Localiza->x());
    // b_grafico exists in this base but starts hidden, so it is left out of the order list.
    EXPECT_FALSE(window.b_grafico->isVisible());
    EXPECT_EQ(window.B_Sair->toolTip(), "Fechar a janela");
}

// ---- keys -------------------------------------------------------------------------------------

// A window with two edit boxes around a three-column grid and a memo, in that tab order.
class KeysTest : public ::testing::Test {
  protected:
    KeysTest() : model(2, 3) {
        edtPrimeiro = add(new QLineEdit);
        grid = add(new QTableView);
        grid->setModel(&model);
        memo = add(new QPlainTextEdit);
        edtUltimo = add(new QLineEdit);
        showActive(window);
    }
    template <class W>
    W* add(W* widget) {
        window.clientLayout()->addWidget(widget);
        return widget;
    }
    // Asserts that the focus really arrived, because a key test on an unfocused control would
    // prove nothing. The assertion leaves only this helper, and the calling test goes on.
    void focus(QWidget* widget) {
        widget->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }

    platform::ui::ScriptedServices ui;
    TF_Single_Form5 window;
    QStandardItemModel model;
    QLineEdit* edtPrimeiro;
    QTableView* grid;
    QPlainTextEdit* memo;
    QLineEdit* edtUltimo;
};

TEST_F(KeysTest, EnterInAnEditBoxMovesToTheNextControl) {
    // Both keys are tried, and the focus is put back in the first box each time because the
    // previous pass moved it to the grid.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        focus(edtPrimeiro);
        QTest::keyClick(edtPrimeiro, key);
        EXPECT_EQ(QApplication::focusWidget(), grid);
    }
}

TEST_F(KeysTest, EnterInAGridMovesToTheNextColumnAndWraps) {
    grid->setCurrentIndex(model.index(1, 0));
    focus(grid);
    // Starting from column 0 of three, four presses lead to 1, 2, 0 and 1. The wrap stays on row 1
    // and does not go down a row, and the focus does not leave the grid.
    for (int expected : {1, 2, 0, 1}) {
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(grid->currentIndex().column(), expected);
        EXPECT_EQ(grid->currentIndex().row(), 1);
        EXPECT_EQ(QApplication::focusWidget(), grid);
    }
    // The current column is 1 at this point. With column 2 hidden the next press has to wrap
    // straight to 0.
    grid->setColumnHidden(2, true);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column(), 0) << "hidden columns are skipped";
}

TEST_F(KeysTest, EnterInAMemoInsertsALine) {
    // The memo needs Enter for its own text, so the rule that moves to the next control must not
    // apply here.
    focus(memo);
    QTest::keyClicks(memo, "um");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "dois");
    EXPECT_EQ(memo->toPlainText(), "um\ndois");
    EXPECT_EQ(QApplication::focusWidget(), memo);
}

TEST_F(KeysTest, EscAndSairCloseTheWindow) {
    struct Case {
        const char* name;
        QWidget* focused;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Esc in an edit box", edtPrimeiro, [&] { QTest::keyClick(edtPrimeiro, Qt::Key_Escape); }},
        {"Esc in the grid", grid, [&] { QTest::keyClick(grid, Qt::Key_Escape); }},
        {"&Sair", memo, [&] { QTest::mouseClick(window.B_Sair, Qt::LeftButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing only hides this window, so each case shows the same one again and sets its own
        // focus.
        showActive(window);
        focus(c.focused);
        c.close();
        // The keys go to a child control and not to the window, so Esc must close the window even
        // from inside an edit box or a grid.
        EXPECT_FALSE(window.isVisible());
    }
}

TEST(LocalizaClick, TakesTheFocusOffTheControlSoItsLeaveHandlingRuns) {
    platform::ui::ScriptedServices ui;
    TF_Consult_Form5 window;
    auto* edit = new QLineEdit(window.clientArea());
    window.clientLayout()->addWidget(edit);
    int leaves = 0;
    // QLineEdit emits editingFinished when it loses the focus. This counter stands in for the
    // handling a real window attaches to leaving a field.
    QObject::connect(edit, &QLineEdit::editingFinished, [&] { ++leaves; });
    showActive(window);
    edit->setFocus();
    QTest::keyClicks(edit, "42");

    QTest::mouseClick(window.B_Localiza, Qt::LeftButton);
    // The button takes no focus of its own, so the click handler has to clear it. Otherwise "42"
    // would still be in editing when the search starts. Exactly one signal is expected, so the
    // leave handling does not run twice.
    EXPECT_EQ(leaves, 1);
    EXPECT_FALSE(edit->hasFocus());
    // The focus goes to no other control, so nothing else receives keys until the user or the code
    // sets it again.
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

}  // namespace
