#pragma once
// TF_PesquisaGlobal2: the word-search lookup dialog. Open runs the caller's statement as a
// sub-query between clause markers, lists its rows and lets the user filter them by a column,
// an operator and a value, and sort them by a title click (always ascending); it returns the
// value of column ResultField of the confirmed row, or a null variant when the user cancels:
//
//   QVariant codigo = F_PesquisaGlobal2->Open(
//       "SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM DRAXO_VEN.PRODUTO",
//       1, 2, 1, pgWordSearch);   // result column, search column, operator ("Contendo")
//
// The one instance is reused; it keeps the search text and the case mode between lookups.
// Failing statements are not caught here. UI thread only.

#include <QDialog>
#include <QVariant>

#include "module/data/DataBaseAlias.h"
#include "module/lookup/LookupCommon.h"
#include "platform/db/query.h"
#include "platform/grid/data_grid_view.h"
#include "platform/grid/query_table_model.h"

class TF_PesquisaGlobal2 : public QDialog {
    Q_OBJECT
  public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    // On the database "Data_Base"; open only while the dialog is shown.
    platform::db::Query Query{module::kDataBaseAlias};

    // `ResultField`, `DefaultField` (search column) and `DefaultOperator` are 1-based.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style);

    // Components.
    QFrame* pnlBarra;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QFrame* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    QToolButton* B_Pesquisa;
    platform::grid::DataGridView* DBGrid1;
    QMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;
    QAction* Localizar1;

    // Handlers.
    void FormShow();
    void B_PesquisaClick();
    void Pesquisar1Click();
    void Localizar1Click();
    bool DBGrid1KeyDown(int key);
    void B_OKClick();
    void B_CancelaClick();
    void DBGrid1TitleClick(int column);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void criaComponentes();
    void ligaEventos();

    platform::grid::QueryTableModel DataSource1{Query};
    module::lookup::SearchPanel painel_;
    module::lookup::MenuShortcuts* atalhos_ = nullptr;
};
