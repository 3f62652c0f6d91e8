// The table model over a query: rows and columns that follow opening and closing, the texts of
// the cells, fixed columns bound by position and by name, and ticks written into the query's
// local row cache.
#include <gtest/gtest.h>
#include <QLocale>
#include <QSignalSpy>
#include <memory>
#include <stdexcept>

#include "grid_fixture.h"
#include "platform/db/query.h"
#include "platform/grid/query_table_model.h"
#include "platform/ui/testing/scripted_services.h"

using platform::db::Query;
using platform::grid::QueryTableModel;

namespace {

// The fixture works under the Brazilian locale because the cell texts are expected in that form,
// with a decimal comma and the day before the month. The destructor puts back the earlier default,
// which would otherwise leak into the tests that follow in the same process.
class ModelTest : public gridfixture::GridDb {
  protected:
    ModelTest() {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // SEL is a constant 0 and not a column of ITEM, so a tick has no place in the table
        // itself. The order by ID fixes which record stands on which row.
        query.setSql({"SELECT 0 SEL, ID, NOME, VALOR, D FROM ITEM ORDER BY ID"});
    }
    ~ModelTest() override { QLocale::setDefault(saved); }

    // Initialised before the constructor body runs, so it still holds the default locale from
    // before the change.
    QLocale saved;
    Query query{"Data_Base"};
};

TEST_F(ModelTest, RowsAndColumnsFollowTheQueryAndItsOwnHooksStillRun) {
    int ownOpens = 0, ownCloses = 0;
    // Both hooks are set before the model exists. The model has to hear of opening and closing
    // without replacing them.
    query.afterOpen = [&](Query&) { ++ownOpens; };
    query.beforeClose = [&](Query&) { ++ownCloses; };
    {
        QueryTableModel model(query);
        QSignalSpy opened(&model, &QueryTableModel::queryOpened);
        QSignalSpy closed(&model, &QueryTableModel::queryClosed);
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_EQ(model.columnCount(), 0);

        query.open();
        EXPECT_EQ(model.rowCount(), 4);
        EXPECT_EQ(model.columnCount(), 5);
        EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "NOME");
        EXPECT_EQ(model.data(model.index(1, 2)).toString(), "Abacate");

        query.setSql({"SELECT NOME FROM ITEM WHERE ID > 2"});  // closes
        EXPECT_EQ(model.rowCount(), 0);
        query.open();
        EXPECT_EQ(model.rowCount(), 2);
        EXPECT_EQ(model.columnCount(), 1);
        // Two openings but one closing: the new SQL closed the first result, and the second is
        // still open here.
        EXPECT_EQ(opened.count(), 2);
        EXPECT_EQ(closed.count(), 1);
        EXPECT_EQ(ownOpens, 2);
        EXPECT_EQ(ownCloses, 1);
    }
    // Without the model the query's own hooks are back and alone.
    query.close();
    // The query outlives the model, and was still open when the model went. One close and one open
    // therefore raise the counts from 1 to 2 and from 2 to 3.
    query.open();
    EXPECT_EQ(ownOpens, 3);
    EXPECT_EQ(ownCloses, 2);
}

TEST_F(ModelTest, CellTextsAreWhatTheFieldsGiveOnEachRow) {
    QueryTableModel model(query);
    query.open();
    for (query.first(); !query.eof(); query.next()) {
        // The query's own cursor gives the reference text, compared cell by cell with what the
        // model shows for the same row.
        for (int c = 0; c < query.fieldCount(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << query.recNo() << " column " << c);
            EXPECT_EQ(model.cellText(query.currentRow(), c), query.field(c).asString());
        }
    }
    EXPECT_EQ(model.cellText(0, 3), "2,5");
    EXPECT_EQ(model.cellText(1, 4), "09/03/2024 12:00:00");
    EXPECT_EQ(model.cellText(2, 2), "");
    EXPECT_EQ(model.cellValue(1, 3).toDouble(), 10.0) << "raw values sort numbers as numbers";
}

TEST_F(ModelTest, FixedColumnsShowTheirBoundFields) {
    QueryTableModel model(query);
    // The column count must come first, since binding a column outside it throws. The query is
    // still closed, so a name can be matched to a field no earlier than at opening.
    model.setFixedColumnCount(4);
    model.bindColumn(1, 1);
    model.bindColumn(2, QString("nome"));   // letter case ignored
    model.bindColumn(3, QString("ATIVO"));  // not in the statement: shows nothing
    model.setColumnTitle(0, QString());
    model.setColumnName(2, "colNome");
    query.open();

    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.cellText(3, 1), "4");
    EXPECT_EQ(model.cellText(3, 2), "caju");
    EXPECT_EQ(model.cellText(3, 0), "") << "an unbound column";
    EXPECT_EQ(model.cellText(3, 3), "");
    EXPECT_EQ(model.fieldOfColumn(3), -1);
    // Column 2 has no title of its own, so the header takes the field's name as the query spells
    // it, neither the "nome" of the binding nor the name "colNome".
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "NOME");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "");
    EXPECT_EQ(model.columnByName("colNome"), 2);
    // Four columns are numbered 0 to 3, so 4 is the first one refused.
    EXPECT_THROW(model.bindColumn(4, 0), std::out_of_range);

    query.close();
    EXPECT_EQ(model.columnCount(), 4) << "fixed columns stay while the query is closed";
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ModelTest, TicksGoToTheLocalRowCacheOnly) {
    // Cached updates make the rows writable in memory. Without them the same tick is refused, as
    // the last test shows.
    query.setCachedUpdates(true);
    QueryTableModel model(query);
    model.setFixedColumnCount(2);
    model.bindColumn(0, 0);
    model.bindColumn(1, 2);
    model.setCheckColumn(0);
    query.open();

    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Model rows count from 0 and records from 1, so ticking row 2 moves the query to record 3.
    ASSERT_TRUE(model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(query.recNo(), 3) << "the ticked row becomes the current row";
    EXPECT_EQ(query.fieldByName("SEL").asString(), "1");
    EXPECT_EQ(model.data(model.index(2, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);

    ASSERT_TRUE(model.setData(model.index(2, 0), Qt::Unchecked, Qt::CheckStateRole));
    // The query still stands on record 3, so the field read here is the one just unticked.
    EXPECT_EQ(query.fieldByName("SEL").asString(), "0");
    // Leaves a tick pending on the first row. Reopening runs the SELECT again, which gives 0 for
    // SEL.
    model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole);
    query.close();
    query.open();
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked)
        << "closing the query discards the ticks";
}

TEST_F(ModelTest, ATickOnAReadOnlyQueryIsRefusedAndReported) {
    // Collects the message boxes shown while it lives, so it has to exist before the refused tick.
    platform::ui::ScriptedServices ui;
    QueryTableModel model(query);
    model.setFixedColumnCount(1);
    model.bindColumn(0, 0);
    model.setCheckColumn(0);
    query.open();
    EXPECT_FALSE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.messageBoxes()[0].text, "Cannot modify a read-only dataset");
}

}  // namespace
