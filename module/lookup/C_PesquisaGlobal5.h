#pragma once
// TF_PesquisaGlobal5: the word-search lookup dialog that can start sorted, hides a ROWID column
// and confirms by itself when a search finds exactly one row. Open runs the caller's statement
// as a sub-query between clause markers and returns the value of column ResultField of the
// confirmed row, or a null variant when the user cancels:
//
//   QVariant codigo = F_PesquisaGlobal5->Open(
//       "SELECT ROWID, CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM DRAXO_VEN.PRODUTO",
//       2, 3, 3, pgWordSearch, "Descrição");   // ROWID counts in the positions
//
// The one instance is reused; it keeps the search text, the case mode and the enabled state of
// B_Localiza between lookups. Failing statements are not caught here. UI thread only.

#include <QDialog>
#include <QVariant>

#include "module/data/DataBaseAlias.h"
#include "module/lookup/LookupCommon.h"
#include "platform/db/query.h"
#include "platform/grid/data_grid_view.h"
#include "platform/grid/query_table_model.h"

class TF_PesquisaGlobal5 : public QDialog {
    Q_OBJECT
  public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // On the database "Data_Base"; open only while the dialog is shown.
    platform::db::Query Query{module::kDataBaseAlias};

    // `ResultField`, `DefaultField` (search column) and `DefaultOperator` are 1-based;
    // `OrderField` names the column of the first ordering, blank for none.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString& OrderField);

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
    platform::grid::DataGridView* DBGrid1;
    QMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;
    QAction* Localizar1;

    // Handlers.
    void FormShow();
    void B_LocalizaClick();
    void Pesquisar1Click();
    void Localizar1Click();
    void Word_SearchChange();
    void B_OKClick();
    void B_CancelaClick();
    void DBGrid1TitleClick(int column);
    void QueryAfterOpen();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void criaComponentes();
    void ligaEventos();

    platform::grid::QueryTableModel DataSource1{Query};
    module::lookup::SearchPanel painel_;
    module::lookup::MenuShortcuts* atalhos_ = nullptr;
    module::lookup::SelectionOnShow* selecaoInicial_ = nullptr;
    pgStyle modo_ = pgWordSearch;
};
