#pragma once
// The lookup dialogs' tests: a database "Data_Base" over a small file with the two plant tables
// the lookups of the pallet window read, the scripted UI services, and helpers that act on a
// data grid with real mouse events.

#include <sqlite3.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "platform/db/database.h"
#include "platform/grid/data_grid_view.h"
#include "platform/grid/query_table_model.h"
#include "platform/ui/testing/scripted_services.h"

namespace pesquisatest {

// Products: 1 "Picanha Bovina", 2 "Costela d'Ouro", 3 "Alcatra Especial", 4 without a
// description, 5 "Acém", 6 "Patinho". Chambers: 1 "Câmara 01" and 3 "Túnel 01" active,
// 2 "Câmara 02" and 4 "Antecâmara" inactive.
class LookupTest : public ::testing::Test {
  protected:
    LookupTest() {
        path_ = dir_.filePath("plant.db").toStdString();
        sqlite3* raw = nullptr;
        sqlite3_open(path_.c_str(), &raw);
        sqlite3_exec(
            raw,
            "CREATE TABLE PRODUTO (CODIGO_PRODUTO NUMBER, DESCRICAO VARCHAR2(60));"
            "CREATE TABLE CAMARA (CODIGO_CAMARA NUMBER, DESCRICAO VARCHAR2(60), ATIVO NUMBER);"
            "INSERT INTO PRODUTO VALUES (1, 'Picanha Bovina'), (2, 'Costela d''Ouro'),"
            " (3, 'Alcatra Especial'), (4, NULL), (5, 'Acém'), (6, 'Patinho');"
            "INSERT INTO CAMARA VALUES (1, 'Câmara 01', 1), (2, 'Câmara 02', 0),"
            " (3, 'Túnel 01', 1), (4, 'Antecâmara', 0);",
            nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        connection_ = platform::db::openConnection({"ORACLE", path_, "operador", ""});
        handle_ = platform::db::publishConnection(connection_);
        db_.adoptHandle(handle_);
    }
    ~LookupTest() override {
        db_.close();
        platform::db::withdrawHandle(handle_);
    }

    platform::ui::ScriptedServices ui;

  private:
    QTemporaryDir dir_;
    std::string path_;
    std::shared_ptr<platform::db::Connection> connection_;
    platform::db::Handle handle_ = 0;
    platform::db::Database db_{"Data_Base"};
};

// The texts of a grid column, in the grid's order.
inline QStringList shown(const platform::grid::DataGridView* grid, int column) {
    QStringList texts;
    for (int row = 0; row < grid->displayRowCount(); ++row)
        texts << grid->queryModel()->cellText(grid->queryRow(row), column);
    return texts;
}

inline void clickTitle(platform::grid::DataGridView* grid, int column) {
    QHeaderView* titles = grid->horizontalHeader();
    const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                    titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
}

inline QPoint rowCentre(const platform::grid::DataGridView* grid, int displayRow, int column) {
    return grid->visualRect(grid->model()->index(displayRow, column)).center();
}

inline void clickRow(platform::grid::DataGridView* grid, int displayRow, int column) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(grid, displayRow, column));
}

inline void doubleClickRow(platform::grid::DataGridView* grid, int displayRow, int column) {
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rowCentre(grid, displayRow, column));
}

// A key pressed where the focus is, as the keyboard would send it.
inline void press(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no control has the focus";
    QTest::keyClick(focus, key);
}

}  // namespace pesquisatest
