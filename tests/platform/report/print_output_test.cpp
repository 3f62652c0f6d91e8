// Printing through the print dialog: the progress hears of the dialog before it opens, and the
// dialog's print to file writes the same PDF (title, author, XMP) as a direct export.
#include "platform/report/viewer/print_output.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <vector>

#include "platform/report/pdf_output.h"
#include "platform/ui/testing/scripted_services.h"
#include "sample_report.h"

using namespace report_test;
using platform::ui::ScriptedServices;

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The lines of pdfinfo naming the document (title, author, creator), and its XMP packet.
QString metadata(const QString& path) {
    QStringList lines;
    for (const QString& line : run("pdfinfo", {path}).split(u'\n'))
        if (line.startsWith("Title:") || line.startsWith("Author:") || line.startsWith("Creator:"))
            lines << line;
    return lines.join(u'\n') + u'\n' + run("pdfinfo", {"-meta", path});
}

class PrintDialogRun : public ::testing::Test {
  protected:
    void SetUp() override {
        defineSample(report, false);
        report.setTitle(QString::fromUtf8("Relação de teste"));
        report.setAuthor(QString::fromUtf8("Frigorífico Exemplo Ltda"));
        report.setPipeline(rows.get());
    }

    // The progress steps of a print, each with the number of print dialogs asked before it.
    struct Step {
        ProgressStep::Stage stage;
        size_t dialogsBefore;
    };
    bool print(std::vector<Step>& steps) {
        return printOnPrinter(report, nullptr, [&](const ProgressStep& step) {
            steps.push_back({step.stage, ui.printDialogs().size()});
            return true;
        });
    }

    Report report;
    std::unique_ptr<MemoryPipeline> rows = sampleRows(groupedRows({40}));  // 3 pages
    ScriptedServices ui;
    QTemporaryDir dir;
};

// The pages are counted before the dialog, which is announced before it opens; printing comes
// after it.
TEST_F(PrintDialogRun, TheProgressHearsOfTheDialogBeforeItOpensAndPrintsAfterIt) {
    const QString path = dir.filePath("printed.pdf");
    ui.answerPrintDialog({true, 2, 3, path});
    std::vector<Step> steps;
    ASSERT_TRUE(print(steps));
    ASSERT_FALSE(steps.empty());
    size_t countedBefore = 0, asking = 0, printed = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const bool dialogAsked = steps[i].dialogsBefore == 1;
        switch (steps[i].stage) {
            case ProgressStep::Stage::Counting:
                if (!dialogAsked) ++countedBefore;
                break;
            case ProgressStep::Stage::Asking:
                ++asking;
                EXPECT_FALSE(dialogAsked) << "told only once the dialog was gone";
                break;
            default:
                ++printed;
                EXPECT_TRUE(dialogAsked) << "printing before the dialog";
        }
    }
    EXPECT_GT(countedBefore, 0u) << "the pages are counted before the dialog";
    EXPECT_EQ(asking, 1u);
    EXPECT_EQ(printed, 2u);
    EXPECT_EQ(steps.back().stage, ProgressStep::Stage::Writing);

    // Cancelled: told of the dialog, then nothing printed and no file.
    const QString none = dir.filePath("none.pdf");
    ScriptedServices::PrintAnswer cancelled;
    cancelled.accepted = false;
    cancelled.outputFileName = none;
    ui.answerPrintDialog(cancelled);
    steps.clear();
    EXPECT_FALSE(print(steps));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().stage, ProgressStep::Stage::Asking);
    EXPECT_FALSE(QFileInfo::exists(none));
}

// The print dialog's file and the direct export name the document alike: title, author and the
// XMP packet's dc:title and dc:creator; the dialog's pages and copies are kept.
TEST_F(PrintDialogRun, PrintToFileCarriesTheMetadataOfADirectExport) {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "pdfinfo missing";
    const QString direct = dir.filePath("direct.pdf");
    writePdf(report, direct);
    const QString expected = metadata(direct);
    ASSERT_TRUE(expected.contains(QString::fromUtf8("Frigorífico Exemplo Ltda</rdf:li>")))
        << expected.toStdString();
    ASSERT_TRUE(expected.contains(QString::fromUtf8("Title:           Relação de teste")))
        << expected.toStdString();

    const QString printed = dir.filePath("printed.pdf");
    ScriptedServices::PrintAnswer answer{true, 2, 3, printed};
    ui.answerPrintDialog(answer);
    std::vector<Step> steps;
    ASSERT_TRUE(print(steps));
    EXPECT_EQ(metadata(printed), expected);
    EXPECT_TRUE(run("pdfinfo", {printed}).contains(QRegularExpression("Pages:\\s+2\\b")));
}

}  // namespace
