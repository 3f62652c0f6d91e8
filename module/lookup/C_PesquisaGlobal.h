#pragma once
// TF_PesquisaGlobal: the plain lookup dialog. The caller writes a complete statement in Query
// (with a string parameter :WordSearch when the search panel is wanted), sets ResultField and
// WordSearch, and calls Open, which shows the rows modally and returns the value of column
// ResultField of the confirmed row, or a null variant when the user cancels:
//
//   F_PesquisaGlobal->Query.setSql({"SELECT CODIGO_PRODUTO \"Código\", DESCRICAO FROM
//   DRAXO_VEN.PRODUTO",
//                                   "WHERE Upper(DESCRICAO) LIKE :WordSearch"});
//   F_PesquisaGlobal->ResultField = 1;
//   F_PesquisaGlobal->WordSearch = true;
//   QVariant codigo = F_PesquisaGlobal->Open();   // then GetResults(2) for the description
//
// The one instance is reused for every lookup: the caller sets the statement, ResultField and
// WordSearch every time. The dialog keeps the checked search mode, the statement as its last
// title click rewrote it, and the values of the last confirmed row. UI thread only.

#include <QDialog>
#include <QVariant>
#include <vector>

#include "module/data/DataBaseAlias.h"
#include "module/lookup/LookupCommon.h"
#include "platform/db/query.h"
#include "platform/grid/data_grid_view.h"
#include "platform/grid/query_table_model.h"

namespace module {

// The statement after a title click on column `campo`: the text of the first "where" (letter
// case ignored) up to the first "order by" is kept as the where clause, any order clause is
// replaced by one on `campo`, ascending, or descending when the statement was ascending on it.
// `sql` is the statement's full text with CR LF after each line.
QString SqlOrdenadoPelaColuna(const QString& sql, const QString& campo);

}  // namespace module

class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
  public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    // 1-based column of the value Open returns.
    int ResultField = 1;
    // true: the statement has :WordSearch and the search panel is offered.
    bool WordSearch = false;

    // On the database "Data_Base"; open only while the dialog is shown.
    platform::db::Query Query{module::kDataBaseAlias};

    // Shows the dialog modally; the value of column ResultField of the confirmed row, or null.
    QVariant Open();
    // Column `position` (1-based) of the last confirmed row.
    QVariant GetResults(int position) const;

    // Sorts the rows of `grid`'s query by `column` (see SqlOrdenadoPelaColuna), keeping the
    // parameters. A statement that then fails shows "Erro no filtro!", gets its text back,
    // reopens and ends the action with the silent abort.
    static void OrdenarPelaColuna(platform::grid::DataGridView& grid, int column);

    // Components.
    QFrame* pnlBarra;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QFrame* Panel1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QLineEdit* Word_Search;
    QToolButton* B_Pesquisa;
    platform::grid::DataGridView* DBGrid1;
    QMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;
    QAction* Pesquisar2;

    // Handlers.
    void FormShow();
    void B_PesquisaClick();
    void Pesquisar1Click();
    void Pesquisar2Click();
    void B_OKClick();
    void B_CancelaClick();
    void DBGrid1TitleClick(int column);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void criaComponentes();
    void ligaEventos();

    platform::grid::QueryTableModel DataSource1{Query};
    std::vector<QVariant> Results;
    module::lookup::MenuShortcuts* atalhos_ = nullptr;
};
