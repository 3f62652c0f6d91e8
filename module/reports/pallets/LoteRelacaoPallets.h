#pragma once
// The general pallet list without a window: the batch mode's request from command-line options,
// and the run that writes the report as PDF and its rows as an xlsx workbook. The same request,
// mapping and layout as the window; nothing is shown, no display is needed.
//
//   OpcoesLote opcoes{{"produto", "12"}, {"status", "COMPLETO"}};
//   executaLote(opcoes, "/tmp/pallets.pdf", QString(), progresso);   // ErroLote with the message
//
// Needs the module's start-up and DBSync (the alias "Data_Base" on the host's session).

#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "module/reports/pallets/PedidoRelacaoPallets.h"
#include "platform/report/progress.h"

namespace platform::report {
class DataPipeline;
}

namespace module {

// (name, value) pairs: empresa, produto, camara, status (COMPLETO, INCOMPLETO, VAGO, TODOS),
// producao and validade (DD/MM/YYYY:DD/MM/YYYY), rua, estante, nivel, opcao (D, F), enderecos
// (A, T), ativas (0, 1).
using OpcoesLote = std::vector<std::pair<QString, QString>>;

// A request the user must correct: an unknown option, a malformed value, an unknown product,
// chamber or company. The text is the message to show.
class ErroLote : public std::runtime_error {
  public:
    explicit ErroLote(const QString& mensagem) : std::runtime_error(mensagem.toStdString()) {}
};

// The request of `opcoes` over the window's defaults; every option left out keeps its default
// (the company: `empresaDaSessao`). ErroLote for an unknown name or a malformed value. The date
// ranges are checked by validaPedido.
PedidoRelacaoPallets pedidoDasOpcoes(const OpcoesLote& opcoes, double empresaDaSessao);

// One batch run in its steps, for callers that time or watch them (the benchmark); executaLote
// runs them all. Each step needs the one before.
//
//   LoteRelacaoPallets lote(opcoes);   // request, validation, company, outputs checked
//   lote.consulta();                   // the query opened
//   lote.pagina(progresso);            // the run started (BeforePrint) and paginated
//   lote.escrevePdf(caminho, progresso);
class LoteRelacaoPallets {
  public:
    // ErroLote for a request to correct; `saidas` are checked to be writable (ReportError).
    explicit LoteRelacaoPallets(const OpcoesLote& opcoes, const QStringList& saidas = {});
    ~LoteRelacaoPallets();
    LoteRelacaoPallets(const LoteRelacaoPallets&) = delete;
    LoteRelacaoPallets& operator=(const LoteRelacaoPallets&) = delete;

    void consulta();
    void pagina(const platform::report::Progress& progresso = {});
    void escrevePdf(const QString& caminho, const platform::report::Progress& progresso = {});
    void escreveXlsx(const QString& caminho, const platform::report::Progress& progresso = {});

    int linhas() const;
    int paginas() const;

  private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

// Whether two paths name the same file: their resolved paths (links and "..", a file that is
// not there yet by its folder's) are equal.
bool mesmoArquivo(const QString& a, const QString& b);

// Runs the report for `opcoes` and writes the PDF (`pdf` not empty) and the workbook (`xlsx` not
// empty), each replacing its file only when complete. ErroLote for a request to correct (nothing
// written), two outputs naming one file among them; ReportError or std::runtime_error with the
// cause for an output that cannot be written; Cancelled when `progresso` stopped the run. The
// PDF is written first: a failure of the workbook leaves the PDF written.
void executaLote(const OpcoesLote& opcoes, const QString& pdf, const QString& xlsx,
                 const platform::report::Progress& progresso = {});

// The rows of a run of the report (its pipeline, in the column mode `faixaValidade`) as a typed
// workbook: one header row with the report's headings, numbers as numbers, dates as dates.
// `progresso` hears of every 1,000 rows (Rows, rows so far, row count). The report's dates are
// days, written as dates dd/mm/yyyy; the workbook's title is the report's, its author `autor`.
void escreveXlsxRelacaoPallets(const platform::report::DataPipeline& linhas, bool faixaValidade,
                               const QString& caminho,
                               const platform::report::Progress& progresso = {},
                               const QString& autor = QString());

}  // namespace module
