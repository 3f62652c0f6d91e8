// The accounting inconsistency window: grid order, cut descriptions and footer; the report's
// header texts and whole descriptions; printing.
#include <QDate>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "errors_fixture.h"
#include "module/errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/grid/data_grid_view.h"
#include "platform/report/document.h"

using errorstest::Inconsistencia;
using platform::report::PageItem;

namespace {

// 300 characters over three paragraphs, the middle line empty.
QString descricaoLonga() {
    return QString("Lançamento sem contrapartida.\n\n") +
           QString("Verifique a conta contábil. ").repeated(10) + QString(300, u'x');
}

// Each test starts with three recorded rows, company 1 selected and the window already created.
class InconsistencyWindowTest : public errorstest::ErrorsTest {
  protected:
    InconsistencyWindowTest() {
        // With 300 characters the text is longer than the 250 the grid shows, so a cut description
        // and a whole one can be told apart.
        longa = descricaoLonga().left(300);
        // Inserted out of order: by date, then by kind, they read chave 1, 2, 3.
        insere({45001, 3, "NF-E", "terceira"});
        insere({45000, 1, "NF-E", longa});
        insere({45001, 2, "CT-E", "segunda"});
        // Must come before the window is created, because the report's header names the current
        // company.
        exec("BEGIN DRAXO.PKG_DRAXO.SET_EMPRESA(1); END;");
        window = app.create<TF_ProcessarContabilizacaoInconsistencia>();
    }
    QString cell(int row, int column) const {
        return window->DS_Inconsistencia.cellText(row, column);
    }

    QString longa;
    TF_ProcessarContabilizacaoInconsistencia* window = nullptr;
};

TEST_F(InconsistencyWindowTest, GridListsByDateThenKindWithDescriptionsCutAndTheTotal) {
    const QAbstractItemModel& model = *window->cxGrid1DBTableView1->model();
    const char* titles[] = {"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"};
    ASSERT_EQ(model.columnCount(), 6);
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(),
                  QString::fromUtf8(titles[column]));

    ASSERT_EQ(model.rowCount(), 3);
    // Day 45000 comes first. On day 45001 "CT-E" sorts before "NF-E", which puts key 2 ahead of
    // key 3. Sorting by kind first would start with key 2.
    EXPECT_EQ(QStringList({cell(0, 2), cell(1, 2), cell(2, 2)}), QStringList({"1", "2", "3"}));
    // The grid shows exactly the first 250 characters, while the report test below expects the
    // same field in full.
    EXPECT_EQ(cell(0, 5), longa.left(250));
    EXPECT_EQ(cell(1, 5), "segunda");
    EXPECT_EQ(window->cxGrid1DBTableView1Footer->text(), "Total: 3");

    // The footer follows the open result and not the table: it falls to 0 when the query closes
    // and counts the fourth row only after reopening.
    insere({45002, 4, "NF-E", "quarta"});
    window->Q_Inconsistencia.close();
    EXPECT_EQ(window->cxGrid1DBTableView1Footer->text(), "Total: 0");
    window->Q_Inconsistencia.open();
    EXPECT_EQ(window->cxGrid1DBTableView1Footer->text(), "Total: 4");
}

TEST_F(InconsistencyWindowTest, ReportCarriesTheHeaderTextsAndWholeWrappedDescriptions) {
    EXPECT_EQ(window->sEmpresaContabil, "FRIGORíFICO BOA ESPERANçA LTDA")
        << "company 1, ASCII capitals";
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    // Both ends of the period start out as today, so the text repeats one date.
    EXPECT_EQ(window->sPeriodoContabil, hoje + " a " + hoje);

    auto run = window->Relatorio.start();
    // The pages have to be laid out before the page count and the page items can be read.
    run->paginate();
    ASSERT_EQ(run->pageCount(), 1);
    const platform::report::PageModel page = run->layoutPage(0);
    EXPECT_EQ(page.find("pplbEmpresa")->text, window->sEmpresaContabil);
    EXPECT_EQ(page.find("pplbPeriodo")->text, window->sPeriodoContabil);

    const std::vector<const PageItem*> descriptions = page.findAll("DESCRICAO_ERRO");
    const std::vector<const PageItem*> keys = page.findAll("CHAVE");
    ASSERT_EQ(descriptions.size(), 3u);
    ASSERT_EQ(keys.size(), 3u);
    const PageItem& first = *descriptions[0];
    // The item keeps the unbroken text, and the wrapped pieces are held separately in its lines.
    EXPECT_EQ(first.text, longa);
    EXPECT_GT(first.lines.size(), 3u) << "wrapped";
    EXPECT_TRUE(std::any_of(first.lines.begin(), first.lines.end(), [](const auto& line) {
        return line.text.isEmpty();
    })) << "the empty line is kept";
    EXPECT_EQ(keys[0]->text, "1");
    // Day numbers count from 30/12/1899, which makes 45000 the 15th of March 2023.
    EXPECT_EQ(page.find("DATA")->text, "15/03/2023") << "day 45000, a date";
    EXPECT_EQ(page.find("CODIGO_EMPRESA")->text, "1");
    // The second row's key must begin at or below the last line of the first description, or the
    // rows would overlap. The 0.01 allows for rounding in the layout.
    EXPECT_GE(keys[1]->rect.top(), first.lines.back().rect.bottom() - 0.01)
        << "the band stretched over the whole description";
}

TEST_F(InconsistencyWindowTest, ImprimePrintsThroughThePrintDialog) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("inconsistencias.pdf");
    // The answer must be queued before the click, since the print dialog asks for it while the
    // click is being handled.
    ui.answerPrintDialog({true, 0, 0, pdf});
    platform::ui::showActive(*window);
    QTest::mouseClick(window->B_Imprime, Qt::LeftButton);

    EXPECT_EQ(ui.printDialogs().size(), 1u);
    EXPECT_EQ(window->Relatorio.deviceType(), "Printer");
    // QFileInfo gives size 0 for a file that does not exist, so this also proves the file was
    // written.
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_TRUE(ui.messageBoxes().empty());
}

}  // namespace
