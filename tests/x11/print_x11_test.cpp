// Printing and exporting as a clerk does it, through Qt's real print, file and message dialogs:
// every dialog takes the clerk's keys and clicks with no progress window over it, the dialog's
// choices reach the file, and the window is usable again afterwards.
#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>
#include <memory>

#include "module/forms/C_Print_Form5.h"
#include "module/forms/U_Preview.h"
#include "module/forms/U_RelatorioExportar.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/report/viewer/report_viewer.h"
#include "platform/ui/application.h"
#include "x11_fixture.h"

namespace x11 = platform::ui::x11;

namespace x11test {
namespace {

const QString kEmpresa = QString::fromUtf8("Frigorífico Boa Esperança Ltda");

QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pages(const QString& pdf) {
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(run("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The "Page N of M" numbers of a PDF's pages, in order.
QStringList pageNumbers(const QString& pdf) {
    QStringList numbers;
    static const QRegularExpression page("Page (\\d+) of \\d+");
    for (auto it = page.globalMatch(run("pdftotext", {"-layout", pdf, "-"})); it.hasNext();)
        numbers << it.next().captured(1);
    return numbers;
}

class PrintOnX11 : public ModuleOnX11 {
  protected:
    void SetUp() override {
        ModuleOnX11::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty() ||
            QStandardPaths::findExecutable("pdftotext").isEmpty())
            GTEST_SKIP() << "pdfinfo or pdftotext is missing (Debian package poppler-utils)";
    }

    QString file(const char* name) const { return plant.dir.filePath(QString::fromLatin1(name)); }

    // Steps that hold while `dialog` waits for the clerk for a second and a half, three times
    // the delay of a progress window: it stays the active modal window and no progress window
    // opens. Then the clerk's input must reach it.
    template <class Dialog>
    void waitsAlone(x11::Script& s, const QString& name) {
        auto since = std::make_shared<QElapsedTimer>();
        auto broken = std::make_shared<QString>();
        s.waitFor(name, [] { return x11::visible<Dialog>() != nullptr; });
        s.act("watch " + name, [since] { since->start(); });
        s.waitFor(name + " waits alone", [since, broken] {
            Dialog* dialog = x11::visible<Dialog>();
            if (auto* progress = x11::visible<QProgressDialog>())
                *broken = "the progress window \"" + progress->labelText() + "\" is open over it";
            else if (!dialog || QApplication::activeModalWidget() != dialog)
                *broken = "it is not the active modal window";
            return !broken->isEmpty() || since->elapsed() > 1500;
        });
        s.check(name + " alone, with the input", [broken] {
            if (!broken->isEmpty()) ADD_FAILURE() << broken->toStdString();
            return broken->isEmpty();
        });
    }

    // Types `path` into the print dialog's output file field, replacing its text.
    static void typeOutputFile(const QString& path) {
        auto* dialog = x11::visible<QPrintDialog>();
        auto* name = dialog ? dialog->findChild<QLineEdit*>("filename") : nullptr;
        ASSERT_NE(name, nullptr) << "no output file field in the print dialog";
        ASSERT_TRUE(x11::click(name));
        ASSERT_TRUE(x11::keys("ctrl+a"));
        ASSERT_TRUE(x11::type(path));
    }

    // Steps of a print that has left its dialog: the file written, no dialog or progress window
    // left, and the non-modal `window` active again.
    static void printed(x11::Script& s, const QString& path, QWidget* window) {
        s.waitFor("the file written and the window active again", [path, window] {
            return QFileInfo::exists(path) && !x11::visible<QPrintDialog>() &&
                   !x11::visible<QProgressDialog>() && !QApplication::activeModalWidget() &&
                   window->isActiveWindow();
        });
    }
};

// "Imprime" in the filter window: the print dialog takes the file name, a page range and copies,
// and the file holds those pages with the title and company of the batch's file.
TEST_F(PrintOnX11, TheFilterWindowPrintsTheChosenPagesAndCopiesToAFile) {
    TF_RRelacaoGeralPallets* janela = abreJanela();
    ASSERT_NE(janela, nullptr) << "the window did not open with the input focus";
    QComboBox& empresas = *janela->DBLookupComboBox1;
    empresas.setCurrentIndex(empresas.findData(1.0));
    const QString path = file("relacao.pdf");

    x11::Script s;
    s.act("click Imprime", [&] { x11::click(janela->B_Imprime); });
    waitsAlone<QPrintDialog>(s, "the print dialog");
    s.act("type the file name", [&] { typeOutputFile(path); });
    s.act("show the options", [&] {
        for (auto* b : x11::visible<QPrintDialog>()->findChildren<QPushButton*>())
            if (b->text().contains(">>")) x11::click(b);
    });
    s.waitFor("the page range", [] {
        auto* to = x11::visible<QPrintDialog>()->findChild<QSpinBox*>("to");
        return to && to->isVisible();
    });
    s.act("pages 1 to 1, three copies", [&] {
        QPrintDialog* d = x11::visible<QPrintDialog>();
        x11::click(d->findChild<QAbstractButton*>("printRange"));
        x11::click(d->findChild<QSpinBox*>("to"));
        x11::keys({"ctrl+a", "1", "Tab"});
        x11::click(d->findChild<QSpinBox*>("copies"));
        x11::keys({"ctrl+a", "3", "Tab"});
    });
    s.act("click Imprimir", [&] {
        auto* box = x11::visible<QPrintDialog>()->findChild<QDialogButtonBox*>();
        x11::click(box ? box->button(QDialogButtonBox::Ok) : nullptr);
    });
    printed(s, path, janela);
    ASSERT_TRUE(s.run(60000)) << s.failure().toStdString();

    EXPECT_EQ(pageNumbers(path), QStringList({"1", "1", "1"}));
    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QString::fromUtf8("Title:           Relação Geral de Pallets")))
        << info.toStdString();
    EXPECT_TRUE(info.contains("Creator:         " + kEmpresa)) << info.toStdString();
    EXPECT_TRUE(run("pdfinfo", {"-meta", path})
                    .contains("<dc:creator><rdf:Seq><rdf:li>" + kEmpresa + "</rdf:li>"));
}

// In the preview, Ctrl+P opens the print dialog and Escape there cancels: nothing written, the
// preview takes keys again; then its "Imprime" button prints every page to the typed file.
TEST_F(PrintOnX11, ThePreviewCancelsWithCtrlPThenPrintsWithItsButton) {
    TF_RRelacaoGeralPallets* janela = abreJanela();
    ASSERT_NE(janela, nullptr) << "the window did not open with the input focus";
    const QString cancelled = file("cancelado.pdf");
    const QString path = file("previa.pdf");
    TF_Preview* preview = nullptr;
    int count = 0;

    x11::Script s;
    s.act("click Visualiza", [&] { x11::click(janela->B_Visualiza); });
    s.waitFor("the preview with its pages counted", [&] {
        preview = x11::visible<TF_Preview>();
        return preview && preview->isActiveWindow() && !preview->ppViewer1->isGenerating() &&
               preview->ppViewer1->pageCount() > 0;
    });
    s.act("Ctrl+P", [&] {
        count = preview->ppViewer1->pageCount();
        x11::keys("ctrl+p");
    });
    waitsAlone<QPrintDialog>(s, "the print dialog of Ctrl+P");
    s.act("type a file name, then Escape", [&] {
        typeOutputFile(cancelled);
        x11::keys("Escape");
    });
    s.waitFor("the preview active again",
              [&] { return !x11::visible<QPrintDialog>() && preview->isActiveWindow(); });
    s.check("nothing written", [&] { return !QFileInfo::exists(cancelled); });
    s.act("click Imprime", [&] { x11::click(preview->B_Imprime); });
    waitsAlone<QPrintDialog>(s, "the print dialog of the button");
    s.act("type the file name and Enter", [&] {
        typeOutputFile(path);
        x11::keys("Return");
    });
    s.waitFor("the file written and the preview active again", [&] {
        return QFileInfo::exists(path) && !x11::visible<QPrintDialog>() &&
               !x11::visible<QProgressDialog>() && preview->isActiveWindow();
    });
    s.act("Escape closes the preview", [] { x11::keys("Escape"); });
    s.waitFor("the filter window active again",
              [&] { return !x11::visible<TF_Preview>() && janela->isActiveWindow(); });
    ASSERT_TRUE(s.run(60000)) << s.failure().toStdString();

    EXPECT_FALSE(QFileInfo::exists(cancelled));
    EXPECT_EQ(pages(path), count);
    EXPECT_TRUE(run("pdfinfo", {path}).contains(QString::fromUtf8("Relação Geral de Pallets")));
}

// The export window: the save dialog and the overwrite question wait alone too, and Yes
// replaces the file.
TEST_F(PrintOnX11, AnExportAsksForTheFileAndBeforeReplacingItWithNoProgressOverEither) {
    const QString path = file("exportado.pdf");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    platform::report::Report report;
    report.header().setHeight(10);
    report.header().add<platform::report::Label>("titulo", {0, 0, 50, 5}).setCaption("Pallets");
    platform::db::Query query{"Data_Base"};
    query.setSqlText("select 1 N from dual");
    query.open();
    platform::ui::Application& app = *platform::ui::Application::instance();
    auto* base = app.create<TF_Print_Form5>();
    TF_RelatorioExportar* janela = nullptr;

    x11::Script s;
    s.act("open the export window", [&] { base->exportar_relatorio(query, report, 0); });
    s.waitFor("the export window active", [&] {
        janela = x11::visible<TF_RelatorioExportar>();
        return janela && janela->isActiveWindow();
    });
    s.act("choose PDF, then the folder button", [&] {
        janela->cxComboFormaExportar->setCurrentIndex(1);
        x11::click(janela->b_arquivo);
    });
    waitsAlone<QFileDialog>(s, "the save dialog");
    s.act("type the file name and Enter", [&] {
        x11::type(path);
        x11::keys("Return");
    });
    s.waitFor("the name in the window",
              [&] { return !x11::visible<QFileDialog>() && janela->caminho->text() == path; });
    s.act("click Salvar", [&] { x11::click(janela->B_Localiza); });
    waitsAlone<QMessageBox>(s, "the overwrite question");
    s.act("click Yes", [] {
        QMessageBox* box = x11::visible<QMessageBox>();
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::YesRole) x11::click(b);
    });
    s.waitFor("the message of success", [] {
        QMessageBox* box = x11::visible<QMessageBox>();
        return box && box->text().startsWith(QString::fromUtf8("Relatório exportado"));
    });
    s.check("no progress window over it", [] { return !x11::visible<QProgressDialog>(); });
    s.act("Enter", [] { x11::keys("Return"); });
    s.waitFor("the export window active again",
              [&] { return !x11::visible<QMessageBox>() && janela->isActiveWindow(); });
    s.act("close it", [&] { janela->close(); });
    ASSERT_TRUE(s.run(60000)) << s.failure().toStdString();
    app.release(base);

    EXPECT_EQ(pages(path), 1) << "the old file replaced";
}

}  // namespace
}  // namespace x11test
