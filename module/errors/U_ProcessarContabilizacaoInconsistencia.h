#pragma once
// TF_ProcessarContabilizacaoInconsistencia ("Inconsistências Contábeis"): the accounting
// inconsistencies that the online accounting recorded in DRAXO_FIS.INCONSISTENCIA_CONTABILIZACAO,
// one grid row each (descriptions cut to 250 characters, a row count in the footer), and
// "&Imprime", which prints them whole as the report Relatorio.
//
// The error dialog creates the window for one failed accounting operation, reopens
// Q_Inconsistencia, shows the window modally when it has rows and releases it. Creating the
// window opens the query and reads the session's company and the server date for the report
// header; their database errors leave the constructor. UI thread only.

#include <QString>

#include "module/forms/C_Form5.h"
#include "module/forms/QueryPipeline.h"
#include "platform/db/query.h"
#include "platform/grid/query_table_model.h"
#include "platform/report/report.h"

class QFrame;
class QLabel;
class QToolButton;

namespace platform::grid {
class DataGridView;
}

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
  public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // Report header texts: the company, and the period "dd/mm/yyyy a dd/mm/yyyy".
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    QFrame* ToolButton1 = nullptr;
    QToolButton* B_Imprime = nullptr;
    platform::db::Query Q_Inconsistencia;
    platform::grid::QueryTableModel DS_Inconsistencia;
    QWidget* cxGrid1 = nullptr;
    platform::grid::DataGridView* cxGrid1DBTableView1 = nullptr;
    // The grid's footer cell under "Empresa": "Total: n".
    QLabel* cxGrid1DBTableView1Footer = nullptr;
    module::QueryPipeline Q_Relatorio;
    platform::report::Report Relatorio;

    // Fills sEmpresaContabil and sPeriodoContabil.
    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    // Prints Relatorio on the printer, through the print dialog.
    void B_ImprimeClick(QObject* sender);
    // Puts the header texts into pplbEmpresa and pplbPeriodo.
    void RelatorioBeforePrint(QObject* sender);

  private:
    void buildGrid();
    void buildReport();
    void updateFooter();
};
