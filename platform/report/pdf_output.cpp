#include "platform/report/pdf_output.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "platform/report/document.h"
#include "platform/report/report.h"

namespace platform::report {

void writePdf(Document& document, const QString& fileName, int first, int last) {
    document.paginate();
    const Report& report = document.report();
    const PageSetup& setup = report.page();

    QPdfWriter writer(fileName);
    writer.setTitle(report.documentName());
    writer.setCreator(QStringLiteral("platform report engine"));
    const QPageLayout layout(QPageSize(setup.paperSize, QPageSize::Millimeter),
                             setup.orientation == PageSetup::Orientation::Portrait
                                 ? QPageLayout::Portrait
                                 : QPageLayout::Landscape,
                             QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setPageLayout(layout);

    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError("cannot write the PDF file " + fileName.toStdString());
    first = std::max(first, 0);
    if (last < 0 || last >= document.pageCount()) last = document.pageCount() - 1;
    for (int index = first; index <= last; ++index) {
        if (index > first) writer.newPage();
        document.paintPage(index, painter);
    }
    painter.end();
}

void writePdf(Report& report, const QString& fileName) {
    const std::unique_ptr<Document> run = report.start();
    writePdf(*run, fileName);
}

}  // namespace platform::report
