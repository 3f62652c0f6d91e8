#pragma once
// PDF files from reports, through QPdfWriter at 1200 dpi, with the report's page size and
// fonts embedded as subsets. The same page painting as the screen and the printer.

#include <QString>

namespace platform::report {

class Document;
class Report;

// Writes pages `first` to `last` (0-based, inclusive; -1: the last page) of a run, paginating
// it first. ReportError when the file cannot be written.
void writePdf(Document& document, const QString& fileName, int first = 0, int last = -1);

// Starts a run of `report` (BeforePrint) and writes all its pages to `fileName`.
void writePdf(Report& report, const QString& fileName);

}  // namespace platform::report
