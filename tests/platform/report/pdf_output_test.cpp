/*
 * Writes real PDF files into temporary folders and checks them from outside. The first test reads
 * pages and texts back with the poppler tools and is skipped without them. The others look at what
 * a write leaves in the folder: a failed or cancelled one must keep the previous file and no
 * temporary, while a complete one replaces it. The last test uses the replacing file directly to
 * see which leftovers of earlier runs it clears.
 */
#include "platform/report/pdf_output.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "file_size_limit.h"
#include "platform/report/document.h"
#include "platform/report/replacing_file.h"
#include "sample_report.h"

using namespace report_test;

namespace {

// Returns what the program prints to standard output. A program that does not start or prints
// nothing gives an empty text, so the callers' checks fail on that.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(PdfOutput, WritesEveryPageWithItsTexts) {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty() ||
        QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";

    Report report;
    defineSample(report, true);
    report.setDocumentName("Sample document");
    // The accented letters have to survive the way into the PDF and back out through pdftotext.
    report.element<Label>("title").setCaption(QStringLiteral("Relação de teste"));
    const auto rows = sampleRows(groupedRows({8, 4, 20}));
    report.setPipeline(rows.get());
    int runs = 0;
    report.setBeforePrint([&] { ++runs; });

    QTemporaryDir dir;
    const QString path = dir.filePath("sample.pdf");
    writePdf(report, path);
    // Counting the pages and writing them belong to one run, so the hook is called once.
    EXPECT_EQ(runs, 1);

    const QString info = run("pdfinfo", {path});
    // Three pages, not four: the groups are not kept together here, so their 190 mm of bands flow
    // through bodies of 75 mm.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\b"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Sample document")))
        << info.toStdString();
    // 100 mm square pages, in whole points.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+283 x 283 pts")))
        << info.toStdString();

    // The last argument sends the text to standard output, where run() reads it.
    const QString text = run("pdftotext", {"-layout", path, "-"});
    for (const char* expected : {"Relação de teste", "Page 1 of 3", "Page 3 of 3", "Sample footer",
                                 "G3", "528"})  // 528 = 1 + ... + 32, the grand total
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
}

// Every failed or stopped write: the cause in the error, the old file as it was, no temporary.
TEST(PdfOutput, FailedOrCancelledWriteKeepsTheOldFile) {
    Report report;
    defineSample(report, false);
    const auto rows = sampleRows(groupedRows({40}));
    report.setPipeline(rows.get());
    QTemporaryDir dir;
    const QString old = dir.filePath("old.pdf");

    struct Case {
        const char* name;
        QString target;
        std::function<void(const QString&)> write;
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"full disk", old,
         [&](const QString& target) {
             // The limit lives inside this call, so the file operations of the test itself are not
             // affected.
             FileSizeLimit full(2000);
             writePdf(report, target);
         },
         "File too large"},
        {"cancelled on the second page", old,
         [&](const QString& target) {
             writePdf(report, target, [](const ProgressStep& step) {
                 // Returning false stops the write. Counting passes and page 1 is written, so the
                 // write stops with part of the output already produced.
                 return step.stage == ProgressStep::Stage::Counting || step.page < 2;
             });
         },
         "cancelled"},
        {"missing folder", dir.filePath("missing/x.pdf"),
         [&](const QString& t) { writePdf(report, t); }, "No such file or directory"},
        {"a device is never replaced", "/dev/full", [&](const QString& t) { writePdf(report, t); },
         "not a regular file"},
        {"a folder", dir.path(), [&](const QString& t) { writePdf(report, t); }, "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so damage by one cannot be taken for damage by the next.
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old contents");
        file.close();
        try {
            c.write(c.target);
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "old contents");
        file.close();
        // Temporaries start with a dot, so the listing has to include hidden files to show one
        // left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.pdf"});
    }
    QFileInfo device("/dev/full");
    EXPECT_FALSE(device.isFile()) << "still the device";

    // A complete write replaces the old file.
    std::vector<ProgressStep> steps;
    // Returning true lets the write go on. 40 rows at 15 to a page make three pages, so the last
    // step reports page 3 of 3.
    writePdf(report, old, [&](const ProgressStep& step) {
        steps.push_back(step);
        return true;
    });
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().stage, ProgressStep::Stage::Writing);
    EXPECT_EQ(steps.back().page, 3);
    EXPECT_EQ(steps.back().pageCount, 3);
}

// A run killed outright leaves its temporary (".NAME.PID.XXXXXX"): the next write of the same
// file removes it, but never the temporary of a run that is alive, nor files of other names.
TEST(PdfOutput, TheNextWriteRemovesAKilledRunsTemporaryOnly) {
    QTemporaryDir dir;
    const QString target = dir.filePath("out.pdf");
    // A short process that has ended supplies a process number that was real but no longer runs.
    QProcess ended;
    ended.start("sleep", {"0.1"});
    ASSERT_TRUE(ended.waitForStarted());
    // Read while the process runs, since QProcess gives 0 once it has finished.
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const QString dead = QString(".out.pdf.%1.AbC123").arg(endedPid);
    // Carries the number of the test process itself, which is alive by definition.
    const QString live = QString(".out.pdf.%1.XyZ789").arg(QCoreApplication::applicationPid());
    // Near misses that must stay: one without a process number, one of another target, and one
    // without the leading dot.
    const QStringList others = {".out.pdf.Qw3rTy", ".other.pdf.1.AbC123", "out.pdf.1.AbC123"};
    for (const QString& name : QStringList{dead, live} + others) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    {
        // The clearing happens while this object exists. It goes out of scope without being
        // completed, so neither its own temporary nor out.pdf may appear in the listing below.
        ReplacingFile file(target);
        EXPECT_TRUE(
            QFileInfo(file.temporaryPath())
                .fileName()
                .startsWith(QString(".out.pdf.%1.").arg(QCoreApplication::applicationPid())))
            << file.temporaryPath().toStdString();
    }
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList expected = QStringList{live} + others;
    expected.sort();
    EXPECT_EQ(left, expected);
}

}  // namespace
