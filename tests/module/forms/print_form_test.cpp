// The print window base and the export window: the report-button guard, Enter, the tool bar
// languages, the spreadsheet and PDF exports and saving through the export window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <stdexcept>
#include <vector>

#include "../../platform/report/file_size_limit.h"
#include "../support/plant_session.h"
#include "../support/progress_watch.h"
#include "../support/xlsx_cells.h"
#include "module/forms/C_Print_Form5.h"
#include "module/forms/U_Preview.h"
#include "module/forms/U_RelatorioExportar.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/scripted_services.h"

// Readable QString values in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using module::caminhoDoFormato;
using module::FormatoExportacao;
using platform::db::Query;
using platform::ui::MsgIcon;
using platform::ui::ScriptedServices;
using platform::ui::showActive;
using namespace moduletest;

namespace {

// Compared with the whole message text, so the space before the line break belongs to it.
const QString kSobrescrever = QString::fromUtf8(
    "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kSucesso = QString::fromUtf8("Relatório exportado com sucesso");

// A code field whose leave handling the tests can watch.
class CampoCodigo : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;
    // May stay empty; the field then behaves like a plain line edit.
    std::function<void()> onExit;

  protected:
    void focusOutEvent(QFocusEvent* event) override {
        // The base class handles the event first, so the line edit has finished its own leaving
        // when the hook runs.
        QLineEdit::focusOutEvent(event);
        if (onExit) onExit();
    }
};

// A report window whose B_Imprime is bound to its B_VisualizaClick, as the window definitions
// of the module's report windows do.
class JanelaRelatorio : public TF_Print_Form5 {
  public:
    // Adds three controls to the window and binds the print button. FormCreate comes last, when
    // the controls and the binding are already there.
    JanelaRelatorio() : TF_Print_Form5(nullptr, Inherit) {
        edtCodigo = new CampoCodigo(this);
        edtCodigo->setObjectName("edtCodigo");
        edtCodigo->setGeometry(10, 50, 100, 21);
        edtNome = new QLineEdit(this);
        edtNome->setGeometry(10, 80, 100, 21);
        memo = new QPlainTextEdit(this);
        memo->setGeometry(10, 110, 100, 40);
        edtCodigo->onExit = [this] { eventos.push_back("exit"); };
        // Both buttons end in the same virtual handler; only the sender tells which one was
        // clicked.
        bindOnClick(B_Imprime, [this](QObject* sender) { B_VisualizaClick(sender); });
        FormCreate(this);
    }
    // Records the click after the base class has done its part and before the hook runs. Whatever
    // the hook does, even throwing, the click that reached the handler is already in eventos.
    void B_VisualizaClick(QObject* sender) override {
        TF_Print_Form5::B_VisualizaClick(sender);
        eventos.push_back(sender == B_Imprime ? "imprime" : "visualiza");
        if (duranteRelatorio) duranteRelatorio();
    }

    // The controls are children of the window, which deletes them; these pointers only give the
    // tests access.
    CampoCodigo* edtCodigo;
    QLineEdit* edtNome;
    QPlainTextEdit* memo;
    std::vector<std::string> eventos;
    // Runs inside the click handler, so it stands for the time a report takes. Tests use it to
    // click again meanwhile or to fail.
    std::function<void()> duranteRelatorio;
};

// The window is declared last, so the scripted services and the application object exist before it
// and are still there when it is destroyed.
class PrintFormGuard : public ::testing::Test {
  protected:
    ScriptedServices ui;
    platform::ui::Application app;
    JanelaRelatorio janela;
};

// A field's leave handling may still change what the report is to use, so it has to be finished
// before the report handler starts.
TEST_F(PrintFormGuard, FocusLeavesFirstThenTheBoundHandlerRunsWithTheButtonAsSender) {
    showActive(janela);
    // Gives the first click a focus to take away. The second click finds none, so "exit" appears
    // only once in the expected order.
    janela.edtCodigo->setFocus();
    QTest::mouseClick(janela.B_Visualiza, Qt::LeftButton);
    QTest::mouseClick(janela.B_Imprime, Qt::LeftButton);
    EXPECT_EQ(janela.eventos, (std::vector<std::string>{"exit", "visualiza", "imprime"}));
    EXPECT_EQ(QApplication::focusWidget(), nullptr)
        << "no control holds the focus after a report click";
}

TEST_F(PrintFormGuard, ReentryIsRefusedSilentlyAndAFailureFreesTheButtons) {
    showActive(janela);
    janela.memo->setFocus();
    // Moving the focus to the memo may already have recorded an "exit" of the code field, so the
    // list starts empty here.
    janela.eventos.clear();
    janela.duranteRelatorio = [this] {
        janela.duranteRelatorio = nullptr;
        QTest::mouseClick(janela.B_Imprime, Qt::LeftButton);  // while the report runs
        QTest::mouseClick(janela.B_Visualiza, Qt::LeftButton);
    };
    QTest::mouseClick(janela.B_Visualiza, Qt::LeftButton);
    // The handler records a click before it runs the hook. Had one of the inner clicks been let
    // through, an "imprime" or a second "visualiza" would stand here.
    EXPECT_EQ(janela.eventos, (std::vector<std::string>{"visualiza"}));
    EXPECT_TRUE(ui.messageBoxes().empty()) << "the refused clicks show nothing";

    // The exception leaves the click handler in the middle of a report, the case in which a guard
    // that is reset only at the normal end would block the buttons for good.
    janela.duranteRelatorio = [] { throw std::runtime_error("query failed"); };
    QTest::mouseClick(janela.B_Visualiza, Qt::LeftButton);
    ASSERT_EQ(ui.messageBoxes().size(), 1u) << "the failure reaches the exception handling";
    EXPECT_EQ(ui.messageBoxes()[0].text, "query failed");

    // Without the failing hook the next click can end normally, so its event shows that the
    // buttons work again.
    janela.duranteRelatorio = nullptr;
    janela.eventos.clear();
    QTest::mouseClick(janela.B_Imprime, Qt::LeftButton);
    EXPECT_EQ(janela.eventos, (std::vector<std::string>{"imprime"}))
        << "the guard was reset by the failure";
}

// Enter acts like Tab in ordinary fields, but a memo needs it for a new line and a grid uses it to
// go to the next cell of the row.
TEST_F(PrintFormGuard, EnterMovesToTheNextControlExceptInMemosAndGrids) {
    QStandardItemModel model(2, 3);
    auto* grid = new QTableView(&janela);
    grid->setGeometry(200, 50, 250, 100);
    grid->setModel(&model);
    showActive(janela);

    janela.edtCodigo->setFocus();
    janela.edtCodigo->setText("12");
    QTest::keyClick(janela.edtCodigo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), janela.edtNome);
    EXPECT_EQ(janela.edtCodigo->text(), "12");

    janela.memo->setFocus();
    QTest::keyClicks(janela.memo, "a");
    QTest::keyClick(janela.memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), janela.memo);
    EXPECT_EQ(janela.memo->toPlainText(), "a\n");

    grid->setFocus();
    // Starts in the middle column of three, so the first Enter reaches the last column and the
    // second has to go round to column 0 of the same row.
    grid->setCurrentIndex(model.index(1, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), model.index(1, 2));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), model.index(1, 0)) << "from the last column back to the first";
    EXPECT_EQ(QApplication::focusWidget(), grid);
    // None of the Enter presses was answered with a beep.
    EXPECT_EQ(ui.beeps(), 0);
}

TEST_F(PrintFormGuard, ToolBarFollowsTheLanguage) {
    // The window is not shown in this test, so isVisible() would be false for every button.
    // isVisibleTo() tells whether the button would appear if the window did.
    EXPECT_FALSE(janela.B_Exportar->isVisibleTo(&janela));
    EXPECT_FALSE(janela.B_Envia->isVisibleTo(&janela));
    // The window already exists, so the captions have to change in place, without building it
    // again.
    app.languages().setActiveLanguage(platform::ui::LanguageDispatcher::English);
    EXPECT_EQ(janela.B_Visualiza->text(), "&View");
    EXPECT_EQ(janela.B_Sair->text(), "E&xit");
    EXPECT_EQ(janela.B_Sair->toolTip(), "Close the window");
    EXPECT_EQ(janela.B_Exportar->text(), "E&xportar") << "no translation";

    TF_Print_Form5 base;  // created while Spanish is active, with the window's own title row
    // The switch comes after base was built, so its title, captions and tool tips follow the
    // language too.
    app.languages().setActiveLanguage(platform::ui::LanguageDispatcher::Spanish);
    EXPECT_EQ(base.windowTitle(), "Reporte");
    EXPECT_EQ(base.B_Visualiza->text(), "&Ver");
    EXPECT_EQ(base.B_Imprime->toolTip(), "Imprimir el informe");
}

// Preview makes a window for each call and has to destroy it on both ways out, the normal return
// and an exception.
TEST_F(PrintFormGuard, PreviewWindowIsReleasedAfterShowingAndAfterAFailure) {
    platform::report::Report report;
    // Counts the preview windows still alive among the top-level widgets, shown or hidden.
    auto previews = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<TF_Preview*>(w) != nullptr;
        return n;
    };
    bool mostrado = false;
    ui.onNextModal([&](QWidget& w) {
        // Only the result of the cast is kept, since the window is gone by the time it is checked.
        // Closing the modal run lets Preview return.
        mostrado = qobject_cast<TF_Preview*>(&w) != nullptr;
        platform::ui::closeModal(w, 0);
    });
    janela.Preview(&janela, report);
    EXPECT_TRUE(mostrado);
    // Counted directly after the return with no event loop in between, so a deletion merely put
    // off until later would still be seen.
    EXPECT_EQ(previews(), 0);

    // The exception thrown during the modal run has to pass through Preview to the caller, and the
    // window must not stay behind.
    ui.onNextModal([](QWidget&) { throw std::runtime_error("viewer failed"); });
    EXPECT_THROW(janela.Preview(&janela, report), std::runtime_error);
    EXPECT_EQ(previews(), 0);
}

// ---- exports ----------------------------------------------------------------------------------

class Exports : public ::testing::Test {
  protected:
    // The checks look inside the xlsx files, which are zip archives, with the unzip program.
    // Skipping here keeps the test bodies from running without it.
    void SetUp() override {
        if (!temUnzip()) GTEST_SKIP() << "unzip is not installed";
    }
    QString arquivo(const QString& nome) const { return plant.dir.filePath(nome); }
    void abre(const QString& sql) {
        query.setSqlText(sql);
        query.open();
    }

    // The query is declared last and so destroyed first, while the session and its temporary
    // folder still exist.
    moduletest::PlantSession plant;
    ScriptedServices ui;
    platform::ui::Application app;
    TF_Print_Form5 janela;
    Query query{"Data_Base"};
};

// exportar_excel2 writes the header even without rows, and on an existing file it adds a sheet
// instead of asking to overwrite.
TEST_F(Exports, SpreadsheetOfAnEmptyQueryHoldsTheHeaderAndGainsAnEmptySheetPerExport) {
    abre("select CODIGO_EMPRESA, RAZAO_SOCIAL from DRAXO_FIS.EMPRESA where 1 = 0");
    const QString caminho = arquivo("vazio.xlsx");
    // The answer is queued before the call because the question is asked inside it.
    ui.answerNext(platform::ui::No);
    janela.exportar_excel2(query, caminho);

    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.messageBoxes()[0].title, QString::fromUtf8(".:: Processo Concluído ::."));
    EXPECT_EQ(ui.messageBoxes()[0].text,
              QString::fromUtf8("Exportação concluída! \r\nDeseja visualizar a planilha?"));
    EXPECT_EQ(ui.messageBoxes()[0].icon, MsgIcon::Question);
    EXPECT_EQ(ui.messageBoxes()[0].buttons, platform::ui::Yes | platform::ui::No);
    EXPECT_EQ(planilhas(caminho), QStringList({QString::fromUtf8("Relatório"), "Sheet2"}));
    // Each entry gives a cell, its type and its stored value. A text cell stores an index into the
    // shared strings: A1 holds 0, which is CODIGO_EMPRESA in the list below.
    EXPECT_EQ(celulas(caminho, 1), QStringList({"A1=s:0", "B1=s:1"}));
    EXPECT_EQ(textosCompartilhados(caminho), QStringList({"CODIGO_EMPRESA", "RAZAO_SOCIAL"}));
    EXPECT_TRUE(celulas(caminho, 2).isEmpty());

    // The same file again, without a question; Yes opens it, and no program to open it warns.
    ui.setOpenDocumentResult(false);
    ui.answerNext(platform::ui::Yes);
    janela.exportar_excel2(query, caminho);
    EXPECT_EQ(planilhas(caminho),
              QStringList({QString::fromUtf8("Relatório"), "Sheet2", "Sheet3"}));
    // The attempt to open is recorded even though the services are told to report it as failed.
    EXPECT_EQ(ui.openedDocuments(), QStringList({caminho}));
    // The boxes add up over both exports: the first question, the second question and then the
    // warning, which is therefore number 2.
    ASSERT_EQ(ui.messageBoxes().size(), 3u);
    EXPECT_EQ(ui.messageBoxes()[2].title, QString::fromUtf8(".:: Advertência ::."));
    EXPECT_EQ(
        ui.messageBoxes()[2].text,
        QString::fromUtf8(
            "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum "
            "destes softwares estão instalado!"));
    EXPECT_EQ(ui.messageBoxes()[2].icon, MsgIcon::Warning);
}

// A failed export on a full disk or into a missing folder: the old file stays as it was, no
// temporary is left, and the user reads the real cause (under the system's own text for the
// spreadsheet, in the error for the others).
TEST_F(Exports, FailedExportKeepsTheOldFileAndTellsTheCause) {
    abre("select CODIGO_PRODUTO, DESCRICAO from DRAXO_VEN.PRODUTO");
    // Only the PDF case uses this report; the others export the query.
    platform::report::Report report;
    report.header().setHeight(10);
    report.header().add<platform::report::Label>("titulo", {0, 0, 50, 5}).setCaption("Pallets");
    const QString velho = arquivo("velho.bin");
    struct Case {
        const char* name;
        QString target;
        std::function<void(const QString&)> exporta;
        const char* cause;
        bool message;  // the cause in a message box, not in an exception
    };
    // Two kinds of failure are covered: a write that breaks off partway and a file that cannot be
    // created at all. exportar_excel2 tells the cause in a message box, while the other two throw.
    const std::vector<Case> cases = {
        {"spreadsheet on a full disk", velho,
         [&](const QString& t) { janela.exportar_excel2(query, t); }, "File too large", true},
        {"spreadsheet into a missing folder", arquivo("sem/pasta/lista.xlsx"),
         [&](const QString& t) { janela.exportar_excel2(query, t); }, "No such file or directory",
         true},
        {"automated spreadsheet on a full disk", velho,
         [&](const QString& t) { janela.exportar_excel(query, t, 0); }, "File too large", false},
        {"PDF on a full disk", velho, [&](const QString& t) { janela.exportar_pdf(report, t); },
         "File too large", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so every one starts with the same five bytes in place.
        QFile f(velho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("velho");
        f.close();
        // Hidden files are listed too, so a temporary whose name starts with a dot would also be
        // found. The listing is taken after the old file is written, so both listings contain it.
        const QStringList antes = QDir(plant.dir.path()).entryList(QDir::Files | QDir::Hidden);
        ui.clearMessageBoxes();
        // exportar_excel and exportar_pdf ask before overwriting, and exportar_excel2 does not.
        // Queuing a Yes for it would leave an answer over for a later question.
        if (!c.message) ui.answerNext(platform::ui::Yes);  // overwrite, where the export asks
        QString erro;
        try {
            // Stands in for a full disk: a file may not grow past 1000 bytes, and the write then
            // fails with "File too large". The limit lives only inside the try block, so it ends
            // with the export, also when that throws, and does not touch the checks below.
            FileSizeLimit cheio(1000);
            c.exporta(c.target);
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        if (c.message) {
            ASSERT_FALSE(ui.messageBoxes().empty());
            // The message has two lines: the fixed advice about the office program and then the
            // system's cause. The last box is taken because it is the one that ends the export.
            const QStringList linhas = ui.messageBoxes().back().text.split("\r\n");
            ASSERT_EQ(linhas.size(), 2) << ui.messageBoxes().back().text.toStdString();
            EXPECT_EQ(
                linhas[0],
                QString::fromUtf8("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o "
                                  "programa: Office ou OpenOffice."));
            // The system's cause, in the words of the active language where Qt translates it.
            EXPECT_TRUE(linhas[1].contains(QCoreApplication::translate("QIODevice", c.cause)))
                << linhas[1].toStdString();
            EXPECT_EQ(ui.messageBoxes().back().icon, MsgIcon::Information);
        } else {
            EXPECT_TRUE(erro.contains(QCoreApplication::translate("QIODevice", c.cause)))
                << erro.toStdString();
            // An error alone is not enough; the user must not also have read that the export
            // succeeded.
            for (const auto& box : ui.messageBoxes()) EXPECT_NE(box.text, kSucesso);
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "velho");
        f.close();
        EXPECT_EQ(QDir(plant.dir.path()).entryList(QDir::Files | QDir::Hidden), antes)
            << "no temporary left";
    }
}

// Number-looking and date-looking texts: the writer goes by the field's type, the automated
// export by the field's text.
TEST_F(Exports, CellTypesByFieldTypeOrByText) {
    // The first two columns are texts that look like a number and a date, where the two exports
    // differ. The last is a number column that is always null.
    abre(
        "select '0012' TXT, '25/12/2024' DT, 'abc' S, 2.5 NUM, (select max(CODIGO_EMPRESA) from "
        "DRAXO_FIS.EMPRESA where 1 = 0) NADA from dual");
    const QString porTipo = arquivo("tipo.xlsx"), porTexto = arquivo("texto.xlsx");
    ui.answerNext(platform::ui::No);
    janela.exportar_excel2(query, porTipo);
    // The first five cells are the header, so mid(5) starts at A2. The header also took shared
    // strings 0 to 4, which makes the three texts of the row 5, 6 and 7. The null number becomes
    // 0.
    EXPECT_EQ(celulas(porTipo, 1).mid(5),
              QStringList({"A2=s:5", "B2=s:6", "C2=s:7", "D2=n:2.5", "E2=n:0"}));

    // The expected index 3 for abc fits a header cell stored just before the first value of its
    // column: TXT is 0, DT 1 and S 2, and abc comes next. The values of the first two columns
    // became numbers and took no string.
    janela.exportar_excel(query, porTexto, 0);
    EXPECT_EQ(ui.messageBoxes().back().text, kSucesso);
    EXPECT_EQ(ui.messageBoxes().back().icon, MsgIcon::Information);
    // 25/12/2024 is day 45651 of the spreadsheet calendar; the null is an empty cell.
    EXPECT_EQ(celulas(porTexto, 1).mid(5),
              QStringList({"A2=n:12", "B2=n:45651", "C2=s:3", "D2=n:2.5"}));
    EXPECT_EQ(planilhas(porTexto).size(), 1);
    EXPECT_TRUE(membro(porTexto, "xl/worksheets/sheet1.xml").contains("<col "))
        << "columns widened to the texts";

    // With the file gone the export has no reason to ask about overwriting, so no answer has to be
    // queued.
    ASSERT_TRUE(QFile::remove(porTexto));
    // The last argument limits the export to the first two columns, while 0 above took all five.
    janela.exportar_excel(query, porTexto, 2);
    EXPECT_EQ(celulas(porTexto, 1), QStringList({"A1=s:0", "B1=s:1", "A2=n:12", "B2=n:45651"}));
}

// This export writes nothing at all for a query without rows, unlike exportar_excel2, which still
// writes the column names. It reports success all the same.
TEST_F(Exports, AutomatedSpreadsheetOfAnEmptyQueryHasNoHeaderButSucceeds) {
    abre("select 1 N from dual where 1 = 0");
    const QString caminho = arquivo("nada.xlsx");
    janela.exportar_excel(query, caminho, 0);
    EXPECT_TRUE(celulas(caminho, 1).isEmpty());
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.messageBoxes()[0].text, kSucesso);
}

// Runs the same refusal through the spreadsheet and the PDF export; the extension of the name
// decides which one is called.
TEST_F(Exports, NoToTheOverwriteQuestionLeavesTheFileUntouched) {
    abre("select 1 N from dual");
    platform::report::Report report;
    for (const char* nome : {"velho.xlsx", "velho.pdf"}) {
        SCOPED_TRACE(nome);
        const QString caminho = arquivo(nome);
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("velho");
        f.close();
        ui.clearMessageBoxes();
        ui.answerNext(platform::ui::No);
        if (caminho.endsWith(".pdf"))
            janela.exportar_pdf(report, caminho);
        else
            janela.exportar_excel(query, caminho, 0);
        // Exactly one box means that after the No there was neither a message of success nor one
        // of failure.
        ASSERT_EQ(ui.messageBoxes().size(), 1u) << "nothing after the question";
        EXPECT_EQ(ui.messageBoxes()[0].text, kSobrescrever);
        EXPECT_EQ(ui.messageBoxes()[0].icon, MsgIcon::Warning);
        EXPECT_EQ(ui.messageBoxes()[0].buttons, platform::ui::Yes | platform::ui::No);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "velho");
    }
}

// Returns what pdfinfo prints about the file, or an empty string when the program cannot be
// started, does not finish or reports an error. Callers take the empty string as a reason to skip.
QString pdfinfo(const QString& caminho) {
    QProcess p;
    p.start("pdfinfo", {caminho});
    if (!p.waitForFinished() || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Yes replaces the file; the progress window opens after the question and is gone before the
// message of success.
TEST_F(Exports, YesToTheOverwriteQuestionReplacesTheFileWithTheProgressBetweenTheQuestions) {
    abre("select 1 N from dual");
    platform::report::Report report;
    report.header().setHeight(10);
    report.header().add<platform::report::Label>("titulo", {0, 0, 50, 5}).setCaption("Pallets");
    for (const char* nome : {"velho.xlsx", "velho.pdf"}) {
        SCOPED_TRACE(nome);
        const QString caminho = arquivo(nome);
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("velho");
        f.close();
        ui.clearMessageBoxes();
        ui.answerNext(platform::ui::Yes);
        // Created before the export so that it sees any progress window the export opens.
        ProgressWatch progresso;
        if (caminho.endsWith(".pdf"))
            janela.exportar_pdf(report, caminho);
        else
            janela.exportar_excel(query, caminho, 0);
        EXPECT_GT(progresso.shown(), 0);
        // Lists the dialogs that were asked while a progress window was open; neither the question
        // nor the message of success may be among them.
        EXPECT_TRUE(ui.dialogsUnderProgress().isEmpty())
            << ui.dialogsUnderProgress().join(", ").toStdString();
        ASSERT_EQ(ui.messageBoxes().size(), 2u);
        EXPECT_EQ(ui.messageBoxes()[0].text, kSobrescrever);
        EXPECT_EQ(ui.messageBoxes()[1].text, kSucesso);
        // The old content has five bytes, so a larger file shows that it was replaced.
        EXPECT_GT(QFileInfo(caminho).size(), 5);
    }
}

TEST_F(Exports, PdfExportWritesTheFileWithoutAPrintDialog) {
    platform::report::Report report;
    report.header().setHeight(10);
    report.header().add<platform::report::Label>("titulo", {0, 0, 50, 5}).setCaption("Pallets");
    const QString caminho = arquivo("lista.pdf");
    // The file does not exist yet, so there is no overwrite question and the message of success is
    // the only box.
    janela.exportar_pdf(report, caminho);
    // The export sets these on the caller's report and they are still set when it returns.
    EXPECT_EQ(report.deviceType(), "PDFFile");
    EXPECT_EQ(report.outputFileName(), caminho);
    EXPECT_FALSE(report.showPrintDialog());
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.messageBoxes()[0].text, kSucesso);
    EXPECT_TRUE(ui.printDialogs().empty());
    const QString info = pdfinfo(caminho);
    // The checks above have been made by now; only the page count needs the program.
    if (info.isEmpty()) GTEST_SKIP() << "pdfinfo is not installed";
    // The word boundary keeps 10 or 12 pages from passing as 1.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\b"))) << info.toStdString();
}

// The printer chosen in the configuration dialog is kept by the window and used by the next print,
// although that print shows a dialog of its own.
TEST_F(Exports, TheConfiguredPrinterIsTheOneTheNextPrintUses) {
    platform::report::Report report;
    report.header().setHeight(10);
    report.header().add<platform::report::Label>("titulo", {0, 0, 50, 5}).setCaption("Pallets");
    report.setDevice(platform::report::Device::Printer);
    // There is no chosen printer until a configuration dialog has been accepted.
    EXPECT_EQ(janela.chosenPrinter(), nullptr);

    ScriptedServices::PrintAnswer configurada;
    // The file name makes the choice recognisable: a later print that uses it leaves this file
    // behind.
    configurada.outputFileName = arquivo("configurada.pdf");
    ui.answerPrintDialog(configurada);
    janela.B_ConfiguraClick(&janela);
    ScriptedServices::PrintAnswer cancelada;
    cancelada.accepted = false;
    ui.answerPrintDialog(cancelada);
    janela.B_ConfiguraClick(&janela);  // cancelling keeps the choice
    ASSERT_NE(janela.chosenPrinter(), nullptr);

    // This answer names no file, so the output can only get its name from the configuration made
    // before.
    ui.answerPrintDialog({});  // the print's own dialog, confirmed as it comes
    EXPECT_TRUE(janela.printOnChosenPrinter(report));
    EXPECT_TRUE(QFileInfo::exists(arquivo("configurada.pdf")))
        << "printed where the configuration said";
    // Two dialogs for the configuration, the cancelled one included, and one for the print.
    EXPECT_EQ(ui.printDialogs().size(), 3u);
}

// ---- progress window ------------------------------------------------------------------------

QProgressDialog* janelaDeProgresso(QWidget& dono) {
    auto* janela = dono.findChild<QProgressDialog*>();
    // Gives null both when no progress window has been made and when it exists but is hidden, so
    // the tests need not know which of the two the run does.
    return janela && janela->isVisible() ? janela : nullptr;
}

// No timer opens the window from another window's event loop: it opens at a step of the run once
// the run has lasted half a second, closes when the run is about to ask, and counts the half
// second anew after the dialog. Its cancel button stops the run at the next step.
TEST(ProgressWindow, OpensAtAStepOfALongRunOnlyAndStepsAsideForADialog) {
    using Stage = platform::report::ProgressStep::Stage;
    QWidget dono;
    module::ProgressoSaida progresso(&dono, module::ProgressoSaida::Tarefa::Imprimindo);
    // The run reports its steps through this function and goes on as long as it returns true.
    const platform::report::Progress passo = progresso.funcao();
    // A step holds the stage, the page and the page count, which is 0 here because the pages are
    // still being counted. This first step is too early to open the window.
    EXPECT_TRUE(passo({Stage::Counting, 1, 0}));
    // Longer than the half second, with the event loop running, so a timer would have had its
    // chance to open the window.
    QTest::qWait(700);  // a dialog's event loop, say
    EXPECT_EQ(janelaDeProgresso(dono), nullptr) << "opened by a timer";
    // The time has already passed, so this second step opens the window at once.
    EXPECT_TRUE(passo({Stage::Counting, 2, 0}));
    ASSERT_NE(janelaDeProgresso(dono), nullptr) << "a run of half a second shows its progress";
    EXPECT_EQ(janelaDeProgresso(dono)->labelText(), QString::fromUtf8("Calculando página 2"));

    EXPECT_TRUE(passo({Stage::Asking, 2, 2}));
    EXPECT_EQ(janelaDeProgresso(dono), nullptr) << "open while the dialog waits";
    QTest::qWait(700);
    EXPECT_EQ(janelaDeProgresso(dono), nullptr) << "opened by a timer during the dialog";
    // The 700 ms since the asking step are again more than half a second, so the first step after
    // the dialog opens the window. With the page count known, the label can tell the page out of
    // the total.
    EXPECT_TRUE(passo({Stage::Writing, 1, 2}));
    ASSERT_NE(janelaDeProgresso(dono), nullptr);
    EXPECT_EQ(janelaDeProgresso(dono)->labelText(), QString::fromUtf8("Página 1 de 2"));

    // The click only marks the run as cancelled; the run learns of it from the false that its next
    // step returns.
    QTest::mouseClick(janelaDeProgresso(dono)->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_FALSE(passo({Stage::Writing, 2, 2})) << "cancelled";
}

// ---- export window --------------------------------------------------------------------------

TEST_F(Exports, ExportWindowSavesInTheChosenFormatAndStaysOpen) {
    abre("select 1 N from dual");
    platform::report::Report report;
    const QString lista = arquivo("lista");
    bool pdfEscolhido = false;
    // The whole session with the export window runs in this script, because exportar_relatorio
    // returns only after the window is closed.
    ui.onNextModal([&](QWidget& w) {
        auto& janelaExportar = static_cast<TF_RelatorioExportar&>(w);
        EXPECT_EQ(janelaExportar.cxComboFormaExportar->currentText(), "Excel");
        ASSERT_NE(F_Print_Form5, nullptr)
            << "the hidden print window exists while the window lives";
        EXPECT_FALSE(F_Print_Form5->isVisible());

        // Without a path nothing is saved: a message tells the user, and the focus goes to the
        // field to be filled in.
        QTest::mouseClick(janelaExportar.B_Localiza, Qt::LeftButton);  // no path yet
        ASSERT_EQ(ui.messageBoxes().size(), 1u);
        EXPECT_EQ(ui.messageBoxes()[0].text,
                  QString::fromUtf8(
                      "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        EXPECT_EQ(QApplication::focusWidget(), janelaExportar.caminho);

        // The path has no extension, and the Excel export leaves it that way.
        QTest::keyClicks(janelaExportar.caminho, lista);
        ui.answerNext(platform::ui::No);
        QTest::mouseClick(janelaExportar.B_Localiza, Qt::LeftButton);
        EXPECT_TRUE(QFileInfo::exists(lista)) << "the spreadsheet under the name exactly as typed";

        // PDF: the path follows the format, and a name picked in the file dialog without an
        // extension gets the format's.
        janelaExportar.cxComboFormaExportar->setCurrentIndex(1);
        // Changing the format rewrites the path at once, so the typed "lista" becomes "lista.pdf"
        // before anything is saved.
        EXPECT_EQ(janelaExportar.caminho->text(), arquivo("lista.pdf"));
        // The file dialog returns the name without an extension, and the window has to complete
        // it.
        ui.answerSaveFileName(arquivo("lista"));
        QTest::mouseClick(janelaExportar.b_arquivo, Qt::LeftButton);
        EXPECT_EQ(ui.saveFileRequests().back().filter, "PDF (*.pdf)");
        EXPECT_EQ(janelaExportar.caminho->text(), arquivo("lista.pdf"));
        QTest::mouseClick(janelaExportar.B_Localiza, Qt::LeftButton);
        // Taken before the second save, and it also rules out an extension added twice. The result
        // is kept for a check after the window has closed.
        pdfEscolhido =
            QFileInfo::exists(arquivo("lista.pdf")) && !QFileInfo::exists(arquivo("lista.pdf.pdf"));
        // The PDF exists now, so saving again asks about overwriting; the No leaves the window
        // open for another try.
        ui.answerNext(platform::ui::No);
        QTest::mouseClick(janelaExportar.B_Localiza, Qt::LeftButton);  // the same PDF again
        EXPECT_EQ(ui.messageBoxes().back().text, kSobrescrever);
        EXPECT_TRUE(w.isVisible());
        platform::ui::closeModal(w, 0);
    });
    janela.exportar_relatorio(query, report, 0);
    // Starts as false, so this also fails when the script never ran or left early at one of its
    // assertions, which only end the lambda.
    EXPECT_TRUE(pdfEscolhido);
    // The global pointer has to be cleared as well, or the next user would find a destroyed
    // window.
    EXPECT_EQ(F_Print_Form5, nullptr) << "released with the export window";
    ASSERT_EQ(ui.modalRuns().size(), 1u);
    EXPECT_EQ(ui.modalRuns()[0].objectName, "F_RelatorioExportar");
}

// Only the extensions of the two formats are replaced. Anything else after a dot counts as part of
// the name, so "lista.2024" becomes "lista.2024.xlsx", while "lista.PDF" already fits and keeps
// its capitals.
TEST(ExportPath, TheNameFollowsTheFormat) {
    struct Case {
        const char* name;
        const char* path;
        FormatoExportacao format;
        const char* want;
    } cases[] = {
        {"no extension gets the format's", "/tmp/lista", FormatoExportacao::Pdf, "/tmp/lista.pdf"},
        {"the other format's extension is replaced", "/tmp/lista.xlsx", FormatoExportacao::Pdf,
         "/tmp/lista.pdf"},
        {"and back", "/tmp/lista.pdf", FormatoExportacao::Excel, "/tmp/lista.xlsx"},
        {"letter case ignored", "/tmp/LISTA.XLSX", FormatoExportacao::Pdf, "/tmp/LISTA.pdf"},
        {"the right extension stays", "/tmp/lista.PDF", FormatoExportacao::Pdf, "/tmp/lista.PDF"},
        {"another extension is kept before it", "/tmp/lista.2024", FormatoExportacao::Excel,
         "/tmp/lista.2024.xlsx"},
        {"a dotted folder is not an extension", "/tmp/a.pdf/lista", FormatoExportacao::Excel,
         "/tmp/a.pdf/lista.xlsx"},
        {"empty stays empty", "", FormatoExportacao::Pdf, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(caminhoDoFormato(QString::fromUtf8(c.path), c.format), QString::fromUtf8(c.want));
    }
}

}  // namespace
