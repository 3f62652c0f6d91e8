#pragma once
// Progress of a long output (PDF, printer, spreadsheet): the caller's function hears about every
// page counted and every page written, and may stop the run by returning false. A stopped run
// throws Cancelled and leaves no file behind.
//
//   writePdf(report, path, [&](const ProgressStep& step) {
//       bar.setValue(step.page);
//       return !bar.wasCanceled();
//   });

#include <functional>

#include "platform/report/report_error.h"

namespace platform::report {

struct ProgressStep {
    // Counting pages, writing pages, writing the rows of a row output (page: rows so far,
    // pageCount: the row count); Asking: the run is about to wait for the user in a dialog (the
    // print dialog; page: the pages counted), and a progress window steps aside until the next
    // step, so that it never covers the dialog.
    enum class Stage { Counting, Writing, Rows, Asking };
    Stage stage = Stage::Counting;
    int page = 0;       // pages counted or written so far
    int pageCount = 0;  // 0 while counting
};

// Returns false to stop the run.
using Progress = std::function<bool(const ProgressStep&)>;

// The user stopped the run.
class Cancelled : public ReportError {
  public:
    Cancelled() : ReportError("the output was cancelled") {}
};

// Calls `progress` (when set) and throws Cancelled when it returns false.
inline void reportProgress(const Progress& progress, ProgressStep::Stage stage, int page,
                           int pageCount) {
    if (progress && !progress(ProgressStep{stage, page, pageCount})) throw Cancelled();
}

}  // namespace platform::report
