#pragma once
// PDF files from reports, through QPdfWriter at 1200 dpi, with the report's page size and
// fonts embedded as subsets. The same page painting as the screen and the printer.
//
// The file is written under a temporary name in the target's folder and renamed over the target
// only when every page is written and the file is complete: a failed or cancelled run leaves
// the old file as it was and no temporary behind. The PDF's title is the report's title (its
// document name when it has none), its creator the report's author.

#include <QString>
#include <vector>

#include "platform/report/progress.h"

class QPageLayout;

namespace platform::report {

class Document;
class Report;

// Writes pages `first` to `last` (0-based, inclusive; -1: the last page) of a run, paginating
// it first. ReportError with the cause when the file cannot be written; Cancelled when
// `progress` stopped the run.
void writePdf(Document& document, const QString& fileName, int first = 0, int last = -1,
              const Progress& progress = {});

// Writes the pages of a run at the indexes `pages` (0-based, in that order, repeats allowed:
// copies) on paper of `layout`, paginating the run first; otherwise as above. The print dialog's
// printing to a file writes through here, so that its file is the same as a direct one.
void writePdfPages(Document& document, const QString& fileName, const std::vector<int>& pages,
                   const QPageLayout& layout, const Progress& progress = {});

// The report's paper and orientation, painted from the paper's corner.
QPageLayout reportPageLayout(const Report& report);

// Starts a run of `report` (BeforePrint) and writes all its pages to `fileName`.
void writePdf(Report& report, const QString& fileName, const Progress& progress = {});

// Paginates the rest of a run page by page, telling `progress` of every page counted.
void paginate(Document& document, const Progress& progress);

}  // namespace platform::report
