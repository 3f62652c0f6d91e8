/*
 * Writes the pages of a report as a PDF file. The overloads that take a report or a page range
 * narrow down to a list of page indices, and one function paints that list. Pages are counted
 * before the first is painted. The output goes through QSaveFile, so an existing file at the
 * target is replaced only by the final commit, and an exception before it leaves that file as it
 * was. Failures surface as ReportError.
 */
#include "platform/report/pdf_output.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/report/document.h"
#include "platform/report/replacing_file.h"
#include "platform/report/report.h"

namespace platform::report {

namespace {

// Qt's text of a failed write says little ("Unknown error"); the system's says why.
QString causeOf(const QFileDevice& file, int error) {
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : file.errorString();
}

QString xmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

// The document's XMP packet: title and author (dc:creator) of the report, as readers show them.
QByteArray xmpMetadata(const QString& title, const QString& author) {
    QString xmp = QStringLiteral(
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
        "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
        "</rdf:Description>\n"
        "</rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end='w'?>");
    // The two-argument arg() fills both places in one pass, so a title that itself contains "%2"
    // is kept literally and does not receive the author.
    return xmp.arg(xmlEscaped(title), xmlEscaped(author)).toUtf8();
}

}  // namespace

void paginate(Document& document, const Progress& progress) {
    // Counts in small steps so that progress can be reported between them; the total stays 0 until
    // the count is complete.
    while (!document.paginate(1))
        reportProgress(progress, ProgressStep::Stage::Counting, document.pageCount(), 0);
    reportProgress(progress, ProgressStep::Stage::Counting, document.pageCount(),
                   document.pageCount());
}

// The margins are zero because page models measure from the paper's corner; the report's own
// margins are already in the item positions.
QPageLayout reportPageLayout(const Report& report) {
    const PageSetup& setup = report.page();
    return QPageLayout(QPageSize(setup.paperSize, QPageSize::Millimeter),
                       setup.orientation == PageSetup::Orientation::Portrait
                           ? QPageLayout::Portrait
                           : QPageLayout::Landscape,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void writePdf(Document& document, const QString& fileName, int first, int last,
              const Progress& progress) {
    paginate(document, progress);
    // A negative or too large `last` means the last page: with 5 pages, first -2 and last 9 give
    // the indices 0 to 4.
    first = std::max(first, 0);
    if (last < 0 || last >= document.pageCount()) last = document.pageCount() - 1;
    std::vector<int> pages;
    for (int index = first; index <= last; ++index) pages.push_back(index);
    writePdfPages(document, fileName, pages, reportPageLayout(document.report()), progress);
}

void writePdfPages(Document& document, const QString& fileName, const std::vector<int>& pages,
                   const QPageLayout& layout, const Progress& progress) {
    paginate(document, progress);
    const Report& report = document.report();

    checkReplaceableTarget(fileName);
    QSaveFile file(fileName);
    int writeError = 0;
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(writeFailure("the PDF file", fileName, file.errorString()));
    {
        // The writer and painter live in this inner block so that both are finished with the file
        // before it is flushed and committed.
        QPdfWriter writer(&file);
        const QString title = report.title().isEmpty() ? report.documentName() : report.title();
        writer.setTitle(title);
        writer.setCreator(report.author());
        writer.setDocumentXmpMetadata(xmpMetadata(title, report.author()));
        writer.setPageLayout(layout);

        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(writeFailure("the PDF file", fileName, file.errorString()));
        const int total = static_cast<int>(pages.size());
        for (int i = 0; i < total; ++i) {
            // Beginning the painter already opens the first page, so three pages need only two
            // calls.
            if (i > 0) writer.newPage();
            document.paintPage(pages[static_cast<size_t>(i)], painter);
            if (file.error() != QFileDevice::NoError) {
                writeError = errno;  // as the failed write left it; reported below
                break;
            }
            reportProgress(progress, ProgressStep::Stage::Writing, i + 1, total);
        }
        // After a write error a failing end() is not reported here, so that the system's cause is
        // reported below instead.
        if (!painter.end() && file.error() == QFileDevice::NoError)
            throw ReportError(writeFailure("the PDF file", fileName,
                                           QStringLiteral("the pages could not be completed")));
    }
    // The device buffers: a full disk shows when the rest is flushed. QSaveFile remembers any
    // failed write and refuses to commit then.
    if (writeError == 0) {
        // Cleared so that a failed flush does not report a stale error code.
        errno = 0;
        if (!file.flush()) writeError = errno;
    }
    if (file.pos() == 0)
        throw ReportError(
            writeFailure("the PDF file", fileName, QStringLiteral("nothing was written")));
    // With a write error known, commit() is not even called, and QSaveFile drops its temporary
    // file on destruction.
    if (writeError != 0 || !file.commit())
        throw ReportError(writeFailure("the PDF file", fileName, causeOf(file, writeError)));
}

void writePdf(Report& report, const QString& fileName, const Progress& progress) {
    const std::unique_ptr<Document> run = report.start();
    writePdf(*run, fileName, 0, -1, progress);
}

}  // namespace platform::report
