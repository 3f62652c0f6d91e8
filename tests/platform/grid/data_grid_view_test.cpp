// The data grid on a real query: title clicks that signal or sort inside the grid, one current
// row shared with the query, the key hook and the double click, the column sizing modes.
#include <gtest/gtest.h>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include "grid_fixture.h"
#include "platform/db/query.h"
#include "platform/grid/data_grid_view.h"
#include "platform/grid/query_table_model.h"
#include "platform/ui/testing/scripted_services.h"

using platform::db::Query;
using platform::grid::DataGridView;
using platform::grid::QueryTableModel;

namespace {

// The base class sets up the database before the query is constructed, and closes it only after
// the query is gone.
class GridTest : public gridfixture::GridDb {
  protected:
    GridTest() {
        // The query is left closed, so that a test can set sorting or column widths before the
        // first rows arrive.
        query.setSql({"SELECT ID, NOME, VALOR FROM ITEM ORDER BY ID"});
        grid.setQueryModel(&model);
        grid.resize(400, 200);
        platform::ui::showActive(grid);
    }

    void clickTitle(int column) {
        QHeaderView* titles = grid.horizontalHeader();
        // The position is relative to the viewport, which is also the widget that receives the
        // header's mouse events.
        const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                        titles->height() / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
    }

    // The texts of `column` in the grid's order.
    QStringList shown(int column) const {
        QStringList texts;
        // Goes through queryRow because the model keeps the query's order; only the grid knows the
        // sorted one.
        for (int row = 0; row < grid.displayRowCount(); ++row)
            texts << model.cellText(grid.queryRow(row), column);
        return texts;
    }

    Query query{"Data_Base"};
    // The model refers to the query and the grid to the model, so this order of declaration
    // destroys the users first.
    QueryTableModel model{query};
    DataGridView grid;
};

TEST_F(GridTest, TitleClickOnlySignalsWhenTheGridDoesNotSort) {
    query.open();
    QSignalSpy titles(&grid, &DataGridView::titleClicked);
    clickTitle(1);
    // Fatal, because the next line reads the first signal's argument.
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles[0][0].toInt(), 1);
    EXPECT_EQ(shown(0), QStringList({"1", "2", "3", "4"}));
}

TEST_F(GridTest, SortingByTitleAlternatesAndSurvivesReopening) {
    grid.setSortingByTitle(true);
    query.open();
    EXPECT_EQ(shown(0), QStringList({"1", "2", "3", "4"}))
        << "query order until a title is clicked";

    clickTitle(2);  // VALOR: numbers compare as numbers
    // Compared as text, 10 would come before 2,5. The expected texts are written with commas and
    // then given the decimal point of the current locale.
    EXPECT_EQ(
        shown(2),
        QStringList({"-0,25", "2,5", "7", "10"}).replaceInStrings(",", QLocale().decimalPoint()));
    // The second click reverses the order: values 10, 7, 2.5 and -0.25 belong to IDs 2, 4, 1 and
    // 3.
    clickTitle(2);
    EXPECT_EQ(shown(0), QStringList({"2", "4", "1", "3"}));
    // displayRow must undo queryRow: display row 1 holds ID 4, which is query row 3, and that
    // leads back to 1.
    EXPECT_EQ(grid.displayRow(grid.queryRow(1)), 1);

    query.close();
    query.open();
    EXPECT_EQ(shown(0), QStringList({"2", "4", "1", "3"}));
}

TEST_F(GridTest, TheCurrentRowIsTheQueryRow) {
    grid.setSortingByTitle(true);
    query.open();
    clickTitle(2);
    clickTitle(2);  // display order 2, 4, 1, 3

    // Record numbers start at 1 and rows at 0. Record 1 is ID 1, so query row 0, which the
    // descending sort shows in display row 2.
    query.setRecNo(1);
    grid.followQuery();
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(grid.currentQueryRow(), 0);

    const QRect second = grid.visualRect(grid.model()->index(1, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(query.recNo(), 4) << "clicking the second display row makes ID 4 current";
    EXPECT_EQ(query.fieldByName("ID").asString(), "4");

    query.close();
    // The new result has a single column, so the title sorted before no longer exists in it, and
    // the record that was current was the fourth.
    query.setSql({"SELECT ID FROM ITEM ORDER BY ID"});
    query.open();
    EXPECT_EQ(grid.currentQueryRow(), 0) << "a new result starts on the query's first row";
}

TEST_F(GridTest, KeyHookSeesKeysFirstAndDoubleClickSignals) {
    query.open();
    grid.setFocus();
    int enters = 0;
    // Returning true consumes the key; returning false passes it on to the grid.
    grid.keyDown = [&](QKeyEvent& e) {
        if (e.key() != Qt::Key_Return) return false;
        ++enters;
        return true;
    };
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(enters, 1);
    // The query opened on record 1. Return was consumed and moved nothing, so the single Down
    // leads to record 2.
    EXPECT_EQ(query.recNo(), 2) << "other keys still move the grid";

    QSignalSpy doubles(&grid, &DataGridView::gridDoubleClicked);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                       grid.visualRect(grid.model()->index(2, 1)).center());
    EXPECT_EQ(doubles.count(), 1);
    EXPECT_EQ(query.recNo(), 3);
}

TEST_F(GridTest, ColumnsFitTheirContentAndShareTheRestOrAreSizedByTheUser) {
    // Set while the query is still closed, so the width must outlast the arrival of the columns.
    grid.setFixedColumnWidth(0, 41);
    grid.resize(700, 300);
    query.open();
    const int room = grid.viewport()->width();
    int total = 0;
    for (int c = 0; c < grid.model()->columnCount(); ++c) {
        SCOPED_TRACE(c);
        // The width a column needs is the larger of its title's size hint and its longest cell
        // text in the grid's font.
        int widest = grid.horizontalHeader()->sectionSizeHint(c);
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            widest = std::max(widest, grid.fontMetrics().horizontalAdvance(
                                          grid.model()->index(row, c).data().toString()));
        EXPECT_GE(grid.columnWidth(c), widest) << "no text is cut";
        total += grid.columnWidth(c);
    }
    EXPECT_EQ(grid.columnWidth(0), 41) << "a fixed column keeps its width";
    EXPECT_EQ(total, room) << "the columns fill the grid";

    grid.resize(1000, 300);
    EXPECT_EQ(grid.columnWidth(0), 41);
    int wider = 0;
    for (int c = 0; c < grid.model()->columnCount(); ++c) wider += grid.columnWidth(c);
    EXPECT_EQ(wider, grid.viewport()->width()) << "and follow the grid's width";

    grid.setColumnsShareWidth(false);
    // Less than the column would get when sharing; if sharing were still active, the resize below
    // would widen it again.
    grid.setColumnWidth(1, 30);
    grid.resize(700, 300);
    EXPECT_EQ(grid.columnWidth(1), 30) << "sized by the user, the columns stay";
    EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_TRUE(grid.horizontalHeader()->font().bold());
}

}  // namespace
