/*
 * Offers a lookup over any statement by wrapping it as a sub-query, so that searching and sorting
 * work on its result columns. Open writes and opens the query before the dialog appears, fills the
 * search panel from the columns found, and then hands over to the shared lookup runner. While the
 * dialog is up, a search places the panel's condition at the statement's where marker and a title
 * click sorts through the shared helper. OK, a double click and Enter in the grid all accept the
 * current row.
 */
#include "module/lookup/C_PesquisaGlobal2.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <tuple>

#include "platform/ui/guard.h"
#include "platform/ui/ui_services.h"
#include "platform/ui/wait_cursor.h"

using platform::ui::guardedConnect;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : QDialog(parent) {
    setObjectName("F_PesquisaGlobal2");
    setWindowTitle("Pesquisa ");
    resize(600, 400);
    criaComponentes();
    ligaEventos();
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

void TF_PesquisaGlobal2::criaComponentes() {
    std::tie(pnlBarra, B_OK, B_Cancela) = module::lookup::makeOkCancelBar(this).components();

    painel_ = module::lookup::makeSearchPanel(this, module::lookup::operatorsContainingFirst());
    // Panel1 gets its value here, so the search button, which is its child, can only be made
    // afterwards.
    std::tie(Panel1, ComboBox1, ComboBox2, Word_Search, RadioMaiuscula, RadioMinuscula,
             RadioIdentico) = painel_.components();
    QFont bold = ComboBox2->font();
    bold.setBold(true);
    ComboBox2->setFont(bold);
    B_Pesquisa = module::lookup::makePanelButton(Panel1, "B_Pesquisa", "&Pesquisar");
    // The button takes the second row and fourth column, counted from 0; if the panel's layout
    // were not a grid, it would simply not be placed.
    if (auto* grade = qobject_cast<QGridLayout*>(Panel1->layout()))
        grade->addWidget(B_Pesquisa, 1, 3);

    DBGrid1 = module::lookup::makeGrid(this, "DBGrid1", &DataSource1);

    std::tie(PopupMenu1, Pesquisar1, OK1, Cancela1, PopupMenu2, Localizar1) =
        module::lookup::makeMenus(this, "&Pesquisar", "Localizar1", "&Localizar").components();

    module::lookup::stackLayout(this, pnlBarra, Panel1, DBGrid1);
    atalhos_ = module::lookup::makeMenuShortcuts(
        this, {{this, PopupMenu1}, {DBGrid1, PopupMenu1}, {Panel1, PopupMenu2}});
}

void TF_PesquisaGlobal2::ligaEventos() {
    module::lookup::connectOkCancel(
        this, B_OK, B_Cancela, OK1, Cancela1, [this] { B_OKClick(); },
        [this] { B_CancelaClick(); });
    guardedConnect(B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });
    guardedConnect(Pesquisar1, &QAction::triggered, this, [this] { Pesquisar1Click(); });
    guardedConnect(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    guardedConnect(DBGrid1, &platform::grid::DataGridView::gridDoubleClicked, this,
                   [this] { B_OKClick(); });
    guardedConnect(DBGrid1, &platform::grid::DataGridView::titleClicked, this,
                   [this](int column) { DBGrid1TitleClick(column); });
    DBGrid1->keyDown = [this](QKeyEvent& event) {
        bool handled = false;
        // The guarded call's lambda returns nothing, so the answer comes out through the captured
        // variable, which stays false unless the handler ran to its end.
        platform::ui::runGuarded(DBGrid1, [&] { handled = DBGrid1KeyDown(event.key()); });
        return handled;
    };
}

// DefaultField and DefaultOperator count from 1 and are used only with pgWordSearch; any other
// style hides the panel and ignores them.
QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style) {
    Query.close();
    // The given text stands in parentheses, so it must be valid as a sub-query: a closing
    // semicolon would break it. Its own where and order clauses stay inside, apart from those
    // added at the two markers.
    Query.setSql({"SELECT * FROM (", SQL, ")", module::lookup::kWhereMarker,
                  module::lookup::kOrderByMarker});
    // Must come before the panel is filled, because fieldNames reads the columns of the open
    // query. A faulty statement thus fails before the dialog is shown.
    Query.open();
    const bool palavras = Style == pgWordSearch;
    B_Pesquisa->setVisible(palavras);
    Panel1->setVisible(palavras);
    Pesquisar1->setEnabled(palavras);
    if (palavras) {
        // The same dialog serves many lookups; without clearing, the previous statement's columns
        // would stay in the list.
        ComboBox1->clear();
        ComboBox1->addItems(module::lookup::fieldNames(Query));
        // Column 1 is index 0; a DefaultField of 0 gives -1, which leaves the box with no
        // selection.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }

    // No callback is passed here, so only the value of ResultField comes back and no other columns
    // are kept.
    return module::lookup::runLookup(*this, Query, ResultField);
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    module::lookup::onShown(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal2::FormShow() {
    // isHidden tells whether the panel itself was hidden by Open, independent of whether its
    // window is already on screen, which isVisible would mix in.
    if (!Panel1->isHidden()) Word_Search->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick() {
    platform::ui::WaitCursor wait;
    module::lookup::filterAtMarker(Query, painel_.condition());
}

void TF_PesquisaGlobal2::Pesquisar1Click() { B_PesquisaClick(); }

void TF_PesquisaGlobal2::Localizar1Click() {
    B_PesquisaClick();
    DBGrid1->setFocus();
}

bool TF_PesquisaGlobal2::DBGrid1KeyDown(int key) {
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter, so both are tested;
    // other keys are reported as not handled.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    B_OKClick();
    return true;
}

void TF_PesquisaGlobal2::B_OKClick() { done(QDialog::Accepted); }

void TF_PesquisaGlobal2::B_CancelaClick() { done(QDialog::Rejected); }

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column) {
    module::lookup::sortByTitle(*DBGrid1, column);
}
