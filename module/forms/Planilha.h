#pragma once
// An xlsx workbook written with libxlsxwriter, safely: the workbook goes to a temporary file in
// the target's folder and replaces the target only when salva() has written it completely. A
// workbook dropped unsaved (an exception, a cancelled export) leaves the old file intact and no
// temporary behind. Errors are platform::report::ReportError whose text is the real cause.
//
//   Planilha pasta(caminho);
//   lxw_worksheet* folha = pasta.folha("Relatório");
//   Planilha::texto(folha, 0, 0, "Pallet");
//   Planilha::numero(folha, 1, 0, 42);
//   pasta.salva();

#include <QByteArray>
#include <QString>
#include <memory>
#include <xlsxwriter.h>

namespace platform::report {
class ReplacingFile;
}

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
