#pragma once
// TF_PesquisaGlobal5Report: the lookup dialog of the report windows' code fields. The caller
// writes what differs from the defaults into parametrosPesquisa (at least Sql) and calls Open,
// which lists the statement's rows with the word search, the situation filter "Ativos" /
// "Inativos" when the statement has a situation column, and in multi-selection mode a check
// box per row. Open returns a new list the caller owns, or nullptr when the user cancels or
// the lookup fails:
//
//   F_PesquisaGlobal5Report->parametrosPesquisa.Sql =
//       "SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM DRAXO_VEN.PRODUTO";
//   std::unique_ptr<QStringList> escolha = F_PesquisaGlobal5Report->Open();
//   if (escolha) codigo = escolha->at(0);
//
// Every Open ends with parametrosPesquisa back at its defaults. The one instance is reused; it
// keeps the search text, the case mode and the enabled state of B_Localiza. UI thread only.

#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

#include "module/data/DataBaseAlias.h"
#include "module/lookup/LookupCommon.h"
#include "platform/db/query.h"
#include "platform/grid/data_grid_view.h"
#include "platform/grid/query_table_model.h"

struct TParametrosPesquisa {
    // The caller's SELECT; it runs as a sub-query. In multi-selection mode its first column is
    // SEL (the tick, normally "0 SEL"); a situation column (1 active, 0 inactive) comes last.
    QString Sql;
    // 1-based among the data columns (SEL not counted): the column whose value is returned.
    QVariant ResultField = 1;
    // 1-based in the search column list (no SEL, no situation column): preselected column.
    QVariant DefaultField = 2;
    // 1-based in the operator list: preselected operator (3 is "Contendo").
    QVariant DefaultOperator = 3;
    // Upper-case name of the situation column; empty: "ATIVO" when Sql mentions ATIVO.
    QString nomeCampoAtivo;
    // Not consulted: the search panel is always offered.
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

namespace module {

// The colours of a grid cell: the selected row in white on dark blue; otherwise black, or red
// for a row whose situation text is not "1" while the situation filter is shown. An invalid
// background leaves the grid's own.
platform::grid::CellColors CoresDaCelula(bool selecionada, bool painelAtivoVisivel,
                                         const QString& ativo);

}  // namespace module

class TF_PesquisaGlobal5Report : public QDialog {
    Q_OBJECT
  public:
    // Columns of the grid's table view.
    enum Coluna {
        grdColunSelecionado = 0,
        PrimeiraColunaDados = 1,
        UltimaColunaDados = 9,
        grdAtivo = 10
    };

    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // On the database "Data_Base", with cached updates: ticks never reach the database.
    platform::db::Query Query{module::kDataBaseAlias};

    // Shows the dialog modally. On "OK": a new list (the caller owns it) with the value of
    // column ResultField of the chosen row, or in multi-selection mode of each ticked row in
    // query order (of the only row when there is one). nullptr on cancel or failure.
    std::unique_ptr<QStringList> Open();

    // Components.
    QFrame* pnlBarra;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QToolButton* B_Localiza;
    QFrame* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    QFrame* pnlAtivo;
    QCheckBox* chkAtivos;
    QCheckBox* chkInativos;
    platform::grid::DataGridView* cxGrid1;
    QFrame* pnlMultiplasSelecao;
    QToolButton* b_SelecionarTodos;
    QToolButton* b_DesmarcarTodos;
    QToolButton* b_InverterSelecao;
    QMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;
    QAction* Localizar1;

    // Handlers.
    void FormCreate();
    void FormShow();
    void B_LocalizaClick();
    void Pesquisar1Click();
    void Localizar1Click();
    void Word_SearchChange();
    void chkAtivosClick();
    void chkInativosClick();
    void cxGrid1DBTableView1DblClick();
    void B_OKClick();
    void B_CancelaClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    std::optional<platform::grid::CellColors> cxGrid1DBTableView1CustomDrawCell(
        int queryRow, bool selected) const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void criaComponentes();
    void ligaEventos();
    void MontarConsulta();
    void LimparParametros();
    void preparaGrade();
    void executaPesquisa(bool confirmaLinhaUnica);
    void montaSql();
    enum class Marcacao { Todos, Nenhum, Inverte };
    void marca(Marcacao marcacao);
    void preencheResultado(QStringList& lista);

    platform::grid::QueryTableModel cxGrid1DBTableView1{Query};
    module::lookup::SearchPanel painel_;
    module::lookup::MenuShortcuts* atalhos_ = nullptr;
    module::lookup::SelectionOnShow* selecaoInicial_ = nullptr;
};

// The module-wide multi-select lookup dialog, from start-up to LibExit (null outside that time);
// created and released by the module's lifecycle.
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
