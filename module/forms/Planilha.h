#pragma once
// The module's xlsx writer, for the windows' exports and the batch mode alike.
//
// Planilha: an xlsx workbook written with libxlsxwriter, safely: the workbook goes to a temporary
// file in the target's folder and replaces the target only when salva() has written it completely.
// A workbook dropped unsaved (an exception, a cancelled export) leaves the old file intact and no
// temporary behind. Errors are platform::report::ReportError whose text is the real cause.
//
//   Planilha pasta(caminho);
//   lxw_worksheet* folha = pasta.folha("Relatório");
//   Planilha::texto(folha, 0, 0, "Pallet");
//   Planilha::numero(folha, 1, 0, 42);
//   pasta.salva();
//
// writeRowsTypedByText and writeRowsTypedByField: the rows of a query as a whole workbook, the
// two ways the exports of the print window base type their cells.

#include <xlsxwriter.h>
#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/report/progress.h"

namespace platform::db {
class Query;
}
namespace platform::report {
class ReplacingFile;
}

namespace module {

class Planilha {
  public:
    explicit Planilha(const QString& caminho);
    ~Planilha();
    Planilha(const Planilha&) = delete;
    Planilha& operator=(const Planilha&) = delete;

    // A new worksheet; an empty name gives the writer's default name.
    lxw_worksheet* folha(const QString& nome = QString());

    // An empty text is an empty cell.
    static void texto(lxw_worksheet* f, int linha, int coluna, const QString& valor);
    static void numero(lxw_worksheet* f, int linha, int coluna, double valor);
    // A date-time as the spreadsheet's day number, shown with its time when it has one.
    void dataHora(lxw_worksheet* f, int linha, int coluna, double diaNumero);
    // The day of a date-time (its time of day dropped), shown dd/mm/yyyy.
    void dia(lxw_worksheet* f, int linha, int coluna, double diaNumero);
    // The document's title and author (its creator), as a PDF of the same report carries them.
    void propriedades(const QString& titulo, const QString& autor);
    // A bold cell, for header rows.
    void titulo(lxw_worksheet* f, int linha, int coluna, const QString& valor);
    static void largura(lxw_worksheet* f, int coluna, double caracteres);

    // Writes the workbook and puts it in place of the target.
    void salva();

  private:
    static void verifica(lxw_error erro);

    std::unique_ptr<platform::report::ReplacingFile> arquivo_;
    QByteArray temporario_;
    lxw_workbook* wb_ = nullptr;
    lxw_format* data_ = nullptr;
    lxw_format* dataHora_ = nullptr;
    lxw_format* negrito_ = nullptr;
};

// The rows of `rows`, from the first, to the workbook `path` with one worksheet: the display
// names as the header written with the first row (none for an empty query), the first `columns`
// fields (0: all), each cell typed by the field's text as the current format settings read it
// (a number, a d/m/yyyy date with an optional h:nn[:ss], else text; a null an empty cell), the
// columns widened to their texts. `progress` hears of every row (Rows, the row, the row
// count); Cancelled when it stops the run, nothing written. Failures: ReportError with the cause.
void writeRowsTypedByText(platform::db::Query& rows, const QString& path, int columns,
                          const platform::report::Progress& progress = {});

// The rows of `rows`, from the first, to the workbook `path`: the worksheet "Relatório" (the
// display names as the header row, the cells typed by the field's type, a null number or date
// written as 0), then `emptySheets` empty worksheets. Progress and failures as above.
void writeRowsTypedByField(platform::db::Query& rows, const QString& path, int emptySheets,
                           const platform::report::Progress& progress = {});

}  // namespace module
