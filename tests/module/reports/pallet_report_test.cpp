// The general pallet report's pages: running totals, chamber groups, the two column modes, a
// report without rows, and the logo and user name of its start event.
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <memory>

#include <QProcess>

#include "../support/progress_watch.h"
#include "module/data/U_Datamodule_Library.h"
#include "pallet_window_fixture.h"
#include "platform/core/day_number.h"
#include "platform/report/display_format.h"
#include "platform/report/document.h"
#include "platform/report/page_model.h"

using platform::report::Document;
using platform::report::PageItem;
using platform::report::PageModel;

namespace {

// Enough pallets for a report of several pages.
class PalletReport : public moduletest::PalletWindow {
  protected:
    // The fixture builds 40 pallets by default. The totals test asserts at least three pages, so
    // this class asks for 300; a much smaller plant would stop that test at its first assertion.
    PalletReport() : PalletWindow(300) {}

    // The pages of a new run over the query as the last request left it.
    std::unique_ptr<Document> paginas() {
        // Call imprime() first: it leaves the report query open, and this run reads its rows
        // through the same pipeline. The run is separate from the one that was printed, and it is
        // paginated here so that callers can ask for page counts and layouts at once.
        std::unique_ptr<Document> run = janela->ppReport1.start();
        run->paginate();
        return run;
    }
    // Reads the pipeline's raw number by row and field name, not the printed text, so sums built
    // from it carry no display rounding.
    double valor(int linha, const char* campo) const {
        const module::QueryPipeline& rows = janela->ppDBPipeline1;
        return rows.value(linha, rows.fieldIndex(campo)).toDouble();
    }
};

// Recomputes the totals from the pipeline while walking the pages, and compares them with the
// printed figures at the foot of each page, not just at the end of the report.
TEST_F(PalletReport, EveryPageTotalsTheRowsSoFarAndUnaddressedPalletsComeLast) {
    moduletest::clica(janela->grbOpcao->button(0));      // a row per date: more rows
    moduletest::clica(janela->rdgEnderecos->button(1));  // pallets without address too
    moduletest::clica(janela->chkEtiquetasAtivas);
    imprime();
    std::unique_ptr<Document> run = paginas();
    ASSERT_GE(run->pageCount(), 3);

    // These run on across pages and are not reset in the loop. linha is the pipeline row matching
    // the next detail line, so the sums after page p cover the rows of pages 0 to p.
    int linha = 0;
    double quantidade = 0, peso = 0;
    QStringList camaras;
    int subtotais = 0;
    for (int p = 0; p < run->pageCount(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const PageModel page = run->layoutPage(p);
        const std::vector<const PageItem*> detalhes = page.findAll("ppDBText13");
        // i counts the detail lines of this page, while linha moves through the whole report in
        // step with it. With 30 lines on page one, page two would start at i = 0 and linha = 30.
        for (size_t i = 0; i < detalhes.size(); ++i, ++linha) {
            quantidade += valor(linha, "QUANTIDADE");
            peso += valor(linha, "PESO_BRUTO");
        }
        ASSERT_NE(page.find("ppDBCalc3"), nullptr);
        // The two totals use different formats for negatives: a minus sign for the quantity,
        // parentheses for the weight. The weight also has two fixed decimals.
        EXPECT_EQ(page.find("ppDBCalc3")->text,
                  platform::report::formatFloat(quantidade, u"#,0;-#,0"));
        EXPECT_EQ(page.find("ppDBCalc4")->text,
                  platform::report::formatFloat(peso, u"#,0.00;(#,0.00)"));
        // A page may hold totals without any detail line, and back() on an empty vector is
        // undefined, so the position is compared only when there are lines.
        if (!detalhes.empty()) {
            EXPECT_GT(page.find("ppLabel22")->rect.top(), detalhes.back()->rect.top())
                << "TOTAL under the last line";
        }
        EXPECT_EQ(page.find("ppSystemVariable1")->text,
                  QString("Page %1 of %2").arg(p + 1).arg(run->pageCount()));
        EXPECT_NE(page.find("ppLabel1"), nullptr) << "the header on every page";
        for (const PageItem* cabecalho : page.findAll("ppDBText7")) camaras << cabecalho->text;
        subtotais += static_cast<int>(page.findAll("ppDBCalc2").size());
    }
    // linha now equals the number of detail lines found on the pages. Equality with the record
    // count shows that no row was dropped or printed twice.
    EXPECT_EQ(linha, janela->Q_Relatorio.recordCount());
    ASSERT_FALSE(camaras.isEmpty());
    EXPECT_EQ(camaras.last(), QString::fromUtf8("NÃO ENDEREÇADAS"));
    // Together with the check on the last heading, a count of one means that the pallets without
    // address form a single group at the end, not several scattered ones.
    EXPECT_EQ(camaras.count(QString::fromUtf8("NÃO ENDEREÇADAS")), 1);
    EXPECT_EQ(subtotais, camaras.size()) << "every chamber group closes with its subtotal";
}

TEST_F(PalletReport, ValidityFrameOnlyInValidityRangeMode) {
    struct Case {
        int opcao;
        bool quadro;
        const char* inicial;
        const char* final_;
        const char* campoInicial;
    };
    // Both modes run in the same window, with the frame first and without it second, so the second
    // pass also shows that a new request takes the frame away again.
    for (const Case& c : {Case{1, true, "Inicial", "Final", "DATA_MINIMA_VALIDADE"},
                          Case{0, false, "Produção", "Validade", "DATA_PRODUCAO"}}) {
        SCOPED_TRACE(c.inicial);
        moduletest::clica(janela->grbOpcao->button(c.opcao));
        imprime();
        // The run is a temporary that ends with this statement. What follows works on the page
        // model alone.
        const PageModel page = paginas()->layoutPage(0);
        const PageItem* inicial = page.find("ppLblDataInicial");
        const PageItem* final_ = page.find("ppLblDataFinal");
        ASSERT_TRUE(inicial && final_);
        EXPECT_EQ(inicial->text, QString::fromUtf8(c.inicial));
        EXPECT_EQ(final_->text, QString::fromUtf8(c.final_));
        const PageItem* quadro = page.find("ppQuadroValidade");
        // An element that is switched off is missing from the page, so find() returning null is
        // the expected result in the mode without a frame.
        EXPECT_EQ(quadro != nullptr, c.quadro);
        EXPECT_EQ(page.find("ppLblValidade") != nullptr, c.quadro);
        if (quadro) {
            EXPECT_TRUE(quadro->rect.contains(inicial->rect)) << "the frame encloses the headings";
            EXPECT_TRUE(quadro->rect.contains(final_->rect));
        }
        const PageItem* data = page.find("ppDBDataInicial");
        ASSERT_NE(data, nullptr);
        // The pipeline holds dates as day numbers; 45651, for instance, is 25/12/2024. The
        // expected text comes from row 0 of the field that belongs to the mode, so a column still
        // bound to the other mode's field would show up when the two dates differ.
        const QDateTime esperada = platform::core::fromDayNumber(
            janela->ppDBPipeline1.value(0, janela->ppDBPipeline1.fieldIndex(c.campoInicial))
                .toDouble());
        EXPECT_EQ(data->text, esperada.toString("dd/MM/yyyy"));
    }
}

TEST_F(PalletReport, NoRowsGiveOneBlankPage) {
    moduletest::clica(janela->chkRua);  // an empty street matches no pallet
    imprime();
    // Asserted before the pages are looked at, so that a blank page can only be put down to the
    // empty result and not to a filter that failed to apply.
    ASSERT_EQ(janela->Q_Relatorio.recordCount(), 0);
    std::unique_ptr<Document> run = paginas();
    ASSERT_EQ(run->pageCount(), 1);
    EXPECT_TRUE(run->layoutPage(0).items.empty());
}

// Runs the same window twice for company 2, first without and then with a stored logo, and after
// that a second window. Only the second window may show the image.
TEST_F(PalletReport, LogoOfTheSessionCompanyOncePerWindowUserNameOnEveryRun) {
    platform::db::Query logo{"Data_Base"};
    logo.setSql({"select LOGOTIPO from DRAXO_FIS.EMPRESA where CODIGO_EMPRESA = 1"});
    logo.open();
    const QByteArray bitmap = logo.field(0).asBytes();
    ASSERT_FALSE(bitmap.isEmpty());
    logo.close();
    // A reference into the window's own report, so the same element can be checked after each run.
    auto& imagem = janela->ppReport1.element<platform::report::Image>("ppImage1");

    DataModule_Library->SetEmpresa(2);  // a company without a logo
    imprime();
    EXPECT_TRUE(imagem.image().isNull()) << "no logo, no message";
    EXPECT_EQ(texto("ppNomeUsuario"), QString::fromUtf8("Usuário: ") + moduletest::kUser);

    // Company 1's bitmap is stored for company 2, so the data is known to be a real logo. The next
    // run then differs from the first only in what the database holds.
    plant.connection->execute("update DRAXO_FIS.EMPRESA set LOGOTIPO = :l where CODIGO_EMPRESA = 2",
                              {{"L", platform::db::FieldType::Blob, bitmap}}, nullptr);
    imprime();
    EXPECT_TRUE(imagem.image().isNull()) << "a failed load is not tried again by the same window";

    // imprime() works on janela alone, so the print dialog's answer and the click are spelled out
    // for this window, with a file name of its own.
    auto* outra = module::application()->create<TF_RRelacaoGeralPallets>();
    platform::ui::showActive(*outra);
    ui.answerPrintDialog({true, 0, 0, plant.dir.filePath("outra.pdf")});
    QTest::mouseClick(outra->B_Imprime, Qt::LeftButton);
    EXPECT_FALSE(outra->ppReport1.element<platform::report::Image>("ppImage1").image().isNull());
    EXPECT_TRUE(ui.messageBoxes().empty());
}

// "Imprime" counts the pages and prints with its progress window around the print dialog, never
// over it; the file printed to through the dialog names the report's company as its author, in
// the document information and the XMP packet, as the batch's file does.
TEST_F(PalletReport, PrintingKeepsTheProgressOffTheDialogAndTheFileNamesTheCompany) {
    QComboBox& empresas = *janela->DBLookupComboBox1;
    // findData() gives -1 when the code is not in the list, which would leave the box without a
    // selection; the next line catches that.
    empresas.setCurrentIndex(empresas.findData(1.0));
    ASSERT_GE(empresas.currentIndex(), 0);
    // Created before the click, so that it is already there when the first progress window
    // appears.
    moduletest::ProgressWatch progresso;
    imprime();
    EXPECT_GE(progresso.shown(), 2);
    EXPECT_TRUE(ui.dialogsUnderProgress().isEmpty())
        << ui.dialogsUnderProgress().join(", ").toStdString();

    const QString arquivo = plant.dir.filePath("impresso.pdf");
    QProcess info;
    info.start("pdfinfo", {arquivo});
    // waitForFinished() is also false when the program could not be started. The progress checks
    // above have run by then, so a machine without the tool loses only the checks on the file.
    if (!info.waitForFinished() || info.exitCode() != 0) GTEST_SKIP() << "pdfinfo is missing";
    const QString empresa = QString::fromUtf8("Frigorífico Boa Esperança Ltda");
    const QString texto = QString::fromUtf8(info.readAllStandardOutput());
    // The blanks after the colon are the column padding of pdfinfo's output and are part of the
    // match.
    EXPECT_TRUE(texto.contains(QString::fromUtf8("Title:           Relação Geral de Pallets")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains("Creator:         " + empresa)) << texto.toStdString();
    // With -meta the tool prints the XMP packet in place of the field list, so the process is
    // started a second time on the same file.
    info.start("pdfinfo", {"-meta", arquivo});
    info.waitForFinished();
    const QString xmp = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(xmp.contains("<dc:creator><rdf:Seq><rdf:li>" + empresa)) << xmp.toStdString();
}

}  // namespace
