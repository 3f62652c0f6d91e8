#pragma once
// PDF files from reports, through QPdfWriter at 1200 dpi, with the report's page size and
// fonts embedded as subsets. The same page painting as the screen and the printer.
//
// The file is written under a temporary name in the target's folder and renamed over the target
// only when every page is written and the file is complete: a failed or cancelled run leaves
// the old file as it was and no temporary behind. The PDF's title is the report's title (its
// document name when it has none), its creator the report's author.

#include <QString>

#include "platform/report/progress.h"

namespace platform::report {

class Document;
class Report;

// Writes pages `first` to `last` (0-based, inclusive; -1: the last page) of a run, paginating
// it first. ReportError with the cause when the file cannot be written; Cancelled when
// `progress` stopped the run.
void writePdf(Document& document, const QString& fileName, int first = 0, int last = -1,
              const Progress& progress = {});

// Starts a run of `report` (BeforePrint) and writes all its pages to `fileName`.
void writePdf(Report& report, const QString& fileName, const Progress& progress = {});

// Paginates the rest of a run page by page, telling `progress` of every page counted.
void paginate(Document& document, const Progress& progress);

}  // namespace platform::report
