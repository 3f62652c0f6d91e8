// The module's xlsx writer on its own: the rows of a query typed by their text or by their
// field's type, the column and worksheet counts, and a cancelled run.
#include "module/forms/Planilha.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <vector>

#include "../support/plant_session.h"
#include "../support/xlsx_cells.h"
#include "platform/db/query.h"
#include "platform/report/progress.h"

using namespace moduletest;
using module::writeRowsTypedByField;
using module::writeRowsTypedByText;

namespace {

class Writer : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!temUnzip()) GTEST_SKIP() << "unzip is not installed";
        query.setSqlText(
            "select '0012' TXT, '25/12/24 18:00' QUANDO, 'abc' S, 2.5 NUM, "
            "to_date('01/02/2024 06:00', 'dd/mm/yyyy hh24:mi') D, "
            "(select max(CODIGO_EMPRESA) from DRAXO_FIS.EMPRESA where 1 = 0) NADA from dual "
            "union all select 'x', null, null, null, null, null from dual");
        query.open();
    }
    QString arquivo(const QString& nome) const { return plant.dir.filePath(nome); }

    PlantSession plant;
    platform::db::Query query{"Data_Base"};
};

// Number-looking and date-looking texts: by text they become numbers and dates (a two-digit
// year in the window around now, the time of day kept), by field type they stay texts and
// only a DATE column is a date; a null number is 0 there and an empty cell by text.
TEST_F(Writer, TypesCellsByTextOrByFieldType) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> write;
        QStringList secondRow;
    };
    const Case cases[] = {
        {"by text",
         [&](const QString& p) { writeRowsTypedByText(query, p, 0); },
         {"A2=n:12", "B2=n:45651.75", "C2=s:3", "D2=n:2.5", "E2=n:45323.25"}},
        {"by field type",
         [&](const QString& p) { writeRowsTypedByField(query, p, 0); },
         {"A2=s:6", "B2=s:7", "C2=s:8", "D2=n:2.5", "E2=n:45323.25", "F2=n:0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString caminho = arquivo(QString::fromLatin1(c.name) + ".xlsx");
        c.write(caminho);
        const QStringList cells = celulas(caminho, 1);
        ASSERT_GE(cells.size(), 6 + c.secondRow.size());
        EXPECT_EQ(cells.mid(6, c.secondRow.size()), c.secondRow);
    }
}

TEST_F(Writer, CountsColumnsAndWorksheets) {
    const QString porTexto = arquivo("colunas.xlsx"), porTipo = arquivo("folhas.xlsx");
    writeRowsTypedByText(query, porTexto, 2);
    EXPECT_EQ(celulas(porTexto, 1),
              QStringList({"A1=s:0", "B1=s:1", "A2=n:12", "B2=n:45651.75", "A3=s:2"}));
    writeRowsTypedByField(query, porTipo, 2);
    EXPECT_EQ(planilhas(porTipo),
              QStringList({QString::fromUtf8("Relatório"), "Sheet2", "Sheet3"}));
}

TEST_F(Writer, ACancelledRunWritesNothing) {
    const QString caminho = arquivo("velho.xlsx");
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("velho");
    f.close();
    const QStringList antes = QDir(plant.dir.path()).entryList(QDir::Files | QDir::Hidden);
    std::vector<int> rows;
    const platform::report::Progress stopAtTheSecondRow =
        [&](const platform::report::ProgressStep& step) {
            EXPECT_EQ(step.stage, platform::report::ProgressStep::Stage::Rows);
            EXPECT_EQ(step.pageCount, 2);
            rows.push_back(step.page);
            return step.page < 2;
        };
    EXPECT_THROW(writeRowsTypedByText(query, caminho, 0, stopAtTheSecondRow),
                 platform::report::Cancelled);
    EXPECT_THROW(writeRowsTypedByField(query, caminho, 1, stopAtTheSecondRow),
                 platform::report::Cancelled);
    EXPECT_EQ(rows, std::vector<int>({1, 2, 1, 2}));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "velho");
    EXPECT_EQ(QDir(plant.dir.path()).entryList(QDir::Files | QDir::Hidden), antes)
        << "no temporary left";
}

}  // namespace
