/*
 * Runs a modal search over the rows of a statement supplied by the caller. Open wraps the
 * statement, opens Query and prepares the search panel before handing over to runLookup, while the
 * grid shows the same Query through DataSource1. A search filters that Query in place, and the
 * model's queryOpened signal leads to QueryAfterOpen, which sets the column visibility. OK and
 * cancel both end in done, whose result code tells a chosen row from a cancelled lookup.
 */
#include "module/lookup/C_PesquisaGlobal5.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <tuple>

#include "platform/ui/guard.h"
#include "platform/ui/ui_services.h"
#include "platform/ui/wait_cursor.h"

using platform::ui::guardedConnect;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : QDialog(parent) {
    setObjectName("F_PesquisaGlobal5");
    setWindowTitle("Pesquisa ");
    resize(600, 400);
    // The widgets must exist before ligaEventos, which connects their signals.
    criaComponentes();
    ligaEventos();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

void TF_PesquisaGlobal5::criaComponentes() {
    std::tie(pnlBarra, B_OK, B_Cancela) = module::lookup::makeOkCancelBar(this).components();
    B_Localiza = module::lookup::makeToolBarButton(pnlBarra, "B_Localiza", "&Localizar");
    // Stays disabled until Word_SearchChange sees a non-empty text.
    B_Localiza->setEnabled(false);

    painel_ = module::lookup::makeSearchPanel(this, module::lookup::operatorsStartingFirst());
    std::tie(Panel1, ComboBox1, ComboBox2, Word_Search, RadioMaiuscula, RadioMinuscula,
             RadioIdentico) = painel_.components();

    DBGrid1 = module::lookup::makeGrid(this, "DBGrid1", &DataSource1);

    std::tie(PopupMenu1, Pesquisar1, OK1, Cancela1, PopupMenu2, Localizar1) =
        module::lookup::makeMenus(this, "&Localizar", "Localizar1", "Localizar").components();

    module::lookup::stackLayout(this, pnlBarra, Panel1, DBGrid1);
    atalhos_ = module::lookup::makeMenuShortcuts(
        this, {{this, PopupMenu1}, {DBGrid1, PopupMenu1}, {Word_Search, PopupMenu2}});
    selecaoInicial_ = new module::lookup::SelectionOnShow(this, Word_Search);
}

void TF_PesquisaGlobal5::ligaEventos() {
    module::lookup::connectOkCancel(
        this, B_OK, B_Cancela, OK1, Cancela1, [this] { B_OKClick(); },
        [this] { B_CancelaClick(); });
    module::lookup::connectSearch(this);
    guardedConnect(DBGrid1, &platform::grid::DataGridView::gridDoubleClicked, this,
                   [this] { B_OKClick(); });
    guardedConnect(DBGrid1, &platform::grid::DataGridView::titleClicked, this,
                   [this](int column) { DBGrid1TitleClick(column); });
    guardedConnect(&DataSource1, &platform::grid::QueryTableModel::queryOpened, this,
                   [this] { QueryAfterOpen(); });
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString& OrderField) {
    QStringList linhas{"SELECT * FROM (", SQL, ")", module::lookup::kWhereMarker,
                       module::lookup::kOrderByMarker};
    // A blank or whitespace-only OrderField adds no line, leaving the order to the caller's
    // statement.
    if (!OrderField.trimmed().isEmpty())
        linhas << "ORDER BY " + module::lookup::quotedIdentifier(OrderField.trimmed());
    Query.close();
    Query.setSql(linhas);
    Query.open();

    // Kept for FormShow, which chooses the focus from it once the dialog is shown.
    modo_ = Style;
    const bool palavras = Style == pgWordSearch;
    B_Localiza->setVisible(palavras);
    Panel1->setVisible(palavras);
    Pesquisar1->setEnabled(palavras);
    if (palavras) {
        const QStringList campos = module::lookup::fieldNames(Query);
        int rowid = -1;
        for (int i = 0; i < campos.size(); ++i)
            if (campos[i].toUpper() == "ROWID") rowid = i;
        ComboBox1->clear();
        ComboBox1->addItems(campos);
        // With the fields ROWID, Código, Descrição and DefaultField 3, index 2 selects Descrição;
        // removing ROWID below moves it to index 1 and it stays selected.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        // Removed after selecting, so that DefaultField counts the ROWID column.
        if (rowid >= 0) ComboBox1->removeItem(rowid);
    }

    return module::lookup::runLookup(*this, Query, ResultField);
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    module::lookup::onShown(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal5::FormShow() {
    if (modo_ == pgWordSearch) {
        Word_Search->setFocus();
        selecaoInicial_->selectAll();  // also once the activation has brought the focus
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
    {
        // The inner block restores the cursor before the dialog closes or the grid takes over.
        platform::ui::WaitCursor wait;
        module::lookup::filterAtMarker(Query, painel_.condition());
    }
    // Without a match the dialog stays open, so the user can change the text and search again.
    if (Query.isEmpty()) return;
    Query.first();
    if (Query.recordCount() == 1) {
        B_OKClick();
        return;
    }
    DBGrid1->followQuery();
}

void TF_PesquisaGlobal5::Pesquisar1Click() { B_LocalizaClick(); }

void TF_PesquisaGlobal5::Localizar1Click() {
    B_LocalizaClick();
    // A search that finds one row has already closed the dialog through B_OKClick; the focus moves
    // to the grid only if it is still open.
    if (isVisible()) DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::Word_SearchChange() {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::B_OKClick() { done(QDialog::Accepted); }

void TF_PesquisaGlobal5::B_CancelaClick() { done(QDialog::Rejected); }

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column) {
    module::lookup::sortByTitle(*DBGrid1, column);
}

// Sets each column's visibility both ways, so a position hidden for ROWID in one statement is
// shown again when the next statement has another field there.
void TF_PesquisaGlobal5::QueryAfterOpen() {
    for (int i = 0; i < Query.fieldCount(); ++i)
        DBGrid1->setColumnHidden(i, Query.field(i).fieldName().toUpper() == "ROWID");
}
