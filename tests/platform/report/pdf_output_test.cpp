#include "platform/report/pdf_output.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/report/document.h"
#include "sample_report.h"

using namespace report_test;

namespace {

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
    report.element<Label>("title").setCaption(QStringLiteral("Relação de teste"));
    const auto rows = sampleRows(groupedRows({8, 4, 20}));
    report.setPipeline(rows.get());
    int runs = 0;
    report.setBeforePrint([&] { ++runs; });

    QTemporaryDir dir;
    const QString path = dir.filePath("sample.pdf");
    writePdf(report, path);
    EXPECT_EQ(runs, 1);

    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\b"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Sample document")))
        << info.toStdString();
    // 100 mm square pages, in whole points.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+283 x 283 pts")))
        << info.toStdString();

    const QString text = run("pdftotext", {"-layout", path, "-"});
    for (const char* expected : {"Relação de teste", "Page 1 of 3", "Page 3 of 3", "Sample footer",
                                 "G3", "528"})  // 528 = 1 + ... + 32, the grand total
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
}

TEST(PdfOutput, UnwritableFileIsAnError) {
    Report report;
    defineSample(report, false);
    EXPECT_THROW(writePdf(report, "/nonexistent-directory/x.pdf"), ReportError);
}

}  // namespace
