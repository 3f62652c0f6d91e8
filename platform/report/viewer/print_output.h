#pragma once
// Printing reports: on a printer through the print dialog of the UI services, to a PDF file,
// or on the screen in a modal preview, as the report's device setting says.
//
//   report.setDeviceType("PDFFile");
//   report.setOutputFileName(path);
//   report.setShowPrintDialog(false);
//   printReport(report, window);
//
// Every call starts a new run of the report (BeforePrint). UI thread only.

#include "platform/report/progress.h"

class QPrinter;
class QWidget;

namespace platform::report {

class Document;
class Report;

// Prints `report` on its device:
// - "Printer": the print dialog (when the report shows it) offers pages 1 to the page count
//   and printing to a file; then the chosen pages go to the chosen printer.
// - "PDFFile": the whole report to the output file name; with the print dialog on, the dialog
//   comes first with the printer set to write that file.
// - "Screen": a modal preview window with the viewer.
// Returns false when the user cancelled the print dialog. Errors of the run (ReportError, the
// pipeline's) propagate; so does a printer that cannot be opened (ReportError). `progress`
// hears of every page counted and printed, and (Stage::Asking) of the print dialog about to
// open, after the count and before any page is printed; when it stops the run, Cancelled
// propagates.
// A file (PDF device, or the dialog's print to file) replaces the old one only when complete.
bool printReport(Report& report, QWidget* parent = nullptr, const Progress& progress = {});

// The printer part of printReport, whatever the report's device.
bool printOnPrinter(Report& report, QWidget* parent = nullptr, const Progress& progress = {});
// The same on `printer` as chosen before (its printer, file, copies): the report sets only its
// paper and document name, and the print dialog, when the report shows it, starts from there.
bool printOnPrinter(Report& report, QPrinter& printer, QWidget* parent = nullptr,
                    const Progress& progress = {});

// Prints a run on `printer`: all pages, or the printer's page range (1-based, clipped to the
// run's pages), last page first when the printer asks for it, and the copies the printer does
// not make itself (collated or not). Paginates the run first. Printing to a file (a PDF printer
// with a file name) writes those pages with writePdfPages, on the printer's paper: the same
// file, title, author and XMP as a direct PDF, written under a temporary name in the file's
// folder and renamed over the file when complete. ReportError with the cause when the printer
// cannot be opened or the file not written.
void printDocument(Document& document, QPrinter& printer, const Progress& progress = {});

// Sets `printer` to the report's paper, orientation, document name and printer name, painting
// from the paper's corner (the report's own margins apply).
void setUpPrinter(const Report& report, QPrinter& printer);

}  // namespace platform::report
