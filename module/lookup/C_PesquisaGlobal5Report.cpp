/*
 * Lets the user pick one row, or tick several, from a statement described by parametrosPesquisa.
 * Open reads these parameters, opens the statement once to learn its fields, and has preparaGrade
 * map them onto a grid with a fixed set of columns. Showing the dialog then runs executaPesquisa,
 * which rebuilds the statement with the text and situation filters, as later searches do. On OK,
 * preencheResultado reads the values from the still open Query, and only afterwards are the
 * parameters reset. The visibility of pnlAtivo doubles as the flag that a situation column is in
 * use, for both the filter and the cell colours.
 */
#include "module/lookup/C_PesquisaGlobal5Report.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

#include "module/forms/C_Global_Form5.h"
#include "platform/ui/guard.h"
#include "platform/ui/ui_services.h"
#include "platform/ui/wait_cursor.h"

using platform::grid::CellColors;
using platform::ui::guardedConnect;

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace module {

// The selection is tested first, so a selected inactive row is white, not red. With the panel
// shown, \"0\" or an empty text gives red; with it hidden the text is ignored and the row is
// black.
platform::grid::CellColors CoresDaCelula(bool selecionada, bool painelAtivoVisivel,
                                         const QString& ativo) {
    if (selecionada) return {Qt::white, QColor(10, 36, 106)};
    const bool ativa = ativo == "1" || !painelAtivoVisivel;
    return {ativa ? QColor(Qt::black) : QColor(Qt::red), QColor()};
}

}  // namespace module

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : QDialog(parent) {
    setObjectName("F_PesquisaGlobal5Report");
    setWindowTitle("Pesquisa ");
    resize(640, 420);
    // SEL is a value made up by the statement, so the edits posted by marca and by the double
    // click have to stay in the cache.
    Query.setCachedUpdates(true);
    criaComponentes();
    ligaEventos();
    FormCreate();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

void TF_PesquisaGlobal5Report::criaComponentes() {
    std::tie(pnlBarra, B_OK, B_Cancela) = module::lookup::makeOkCancelBar(this).components();
    module::lookup::addToBar(pnlBarra, module::toolbar::makeDivider(pnlBarra, "ToolButton1"));
    B_Localiza = module::lookup::makeToolBarButton(pnlBarra, "B_Localiza", "&Localizar");
    B_Localiza->setEnabled(false);

    painel_ = module::lookup::makeSearchPanel(this, module::lookup::operatorsStartingFirst());
    std::tie(Panel1, ComboBox1, ComboBox2, Word_Search, RadioMaiuscula, RadioMinuscula,
             RadioIdentico) = painel_.components();
    pnlAtivo = new QFrame(Panel1);
    pnlAtivo->setObjectName("pnlAtivo");
    chkAtivos = new QCheckBox("Ativos", pnlAtivo);
    chkAtivos->setObjectName("chkAtivos");
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox("Inativos", pnlAtivo);
    chkInativos->setObjectName("chkInativos");
    auto* situacao = new QHBoxLayout(pnlAtivo);
    situacao->setContentsMargins(0, 0, 0, 0);
    situacao->addWidget(chkAtivos);
    situacao->addWidget(chkInativos);
    // The check boxes go in row 2, from column 2 across two columns; with another kind of layout
    // they are not placed.
    if (auto* grade = qobject_cast<QGridLayout*>(Panel1->layout()))
        grade->addWidget(pnlAtivo, 2, 2, 1, 2);

    cxGrid1 = new platform::grid::DataGridView(this);
    cxGrid1->setObjectName("cxGrid1");
    // Gives 11 columns: 0 for the tick, 1 to 9 for data and 10 for the situation. They exist
    // whatever the statement returns; preparaGrade binds and hides them for each lookup.
    cxGrid1DBTableView1.setFixedColumnCount(grdAtivo + 1);
    cxGrid1DBTableView1.setColumnName(grdColunSelecionado, "grdColunSelecionado");
    cxGrid1DBTableView1.setColumnTitle(grdColunSelecionado, QString());
    // The texts for ticked and unticked match the 1 and 0 that marca writes to SEL.
    cxGrid1DBTableView1.setCheckColumn(grdColunSelecionado, "1", "0");
    // The names count from one: column 1 becomes cxGrid1DBTableView1Column2 and column 9 becomes
    // cxGrid1DBTableView1Column10.
    for (int c = PrimeiraColunaDados; c <= UltimaColunaDados; ++c)
        cxGrid1DBTableView1.setColumnName(c, QString("cxGrid1DBTableView1Column%1").arg(c + 1));
    cxGrid1DBTableView1.setColumnName(grdAtivo, "grdAtivo");
    cxGrid1->setSortingByTitle(true);
    cxGrid1->setQueryModel(&cxGrid1DBTableView1);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->setFixedColumnWidth(grdColunSelecionado, 41);
    // Never shown, but its text is what cxGrid1DBTableView1CustomDrawCell colours the rows by.
    cxGrid1->setColumnHidden(grdAtivo, true);
    cxGrid1->setCellColors([this](int row, bool selected) {
        return cxGrid1DBTableView1CustomDrawCell(row, selected);
    });

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName("pnlMultiplasSelecao");
    b_SelecionarTodos = module::lookup::makePanelButton(
        pnlMultiplasSelecao, "b_SelecionarTodos", QString::fromUtf8("\u2611"), "Selecionar Todos");
    b_DesmarcarTodos = module::lookup::makePanelButton(
        pnlMultiplasSelecao, "b_DesmarcarTodos", QString::fromUtf8("\u2610"), "Desmarcar Todos");
    b_InverterSelecao = module::lookup::makePanelButton(pnlMultiplasSelecao, "b_InverterSelecao",
                                                        QString::fromUtf8("\u21c4"),
                                                        QString::fromUtf8("Inverter Seleção"));
    auto* rodape = new QHBoxLayout(pnlMultiplasSelecao);
    rodape->setContentsMargins(4, 2, 4, 2);
    rodape->addWidget(b_SelecionarTodos);
    rodape->addWidget(b_DesmarcarTodos);
    rodape->addWidget(b_InverterSelecao);
    rodape->addStretch();

    std::tie(PopupMenu1, Pesquisar1, OK1, Cancela1, PopupMenu2, Localizar1) =
        module::lookup::makeMenus(this, "&Localizar", "Localizar1", "Localizar").components();

    module::lookup::stackLayout(this, pnlBarra, Panel1, cxGrid1)->addWidget(pnlMultiplasSelecao);
    atalhos_ =
        module::lookup::makeMenuShortcuts(this, {{this, PopupMenu1}, {Word_Search, PopupMenu2}});
    selecaoInicial_ = new module::lookup::SelectionOnShow(this, Word_Search);
}

void TF_PesquisaGlobal5Report::ligaEventos() {
    module::lookup::connectOkCancel(
        this, B_OK, B_Cancela, OK1, Cancela1, [this] { B_OKClick(); },
        [this] { B_CancelaClick(); });
    module::lookup::connectSearch(this);
    // clicked, not toggled: checking the boxes from code (FormShow) runs no search.
    guardedConnect(chkAtivos, &QCheckBox::clicked, this, [this] { chkAtivosClick(); });
    guardedConnect(chkInativos, &QCheckBox::clicked, this, [this] { chkInativosClick(); });
    guardedConnect(cxGrid1, &platform::grid::DataGridView::gridDoubleClicked, this,
                   [this] { cxGrid1DBTableView1DblClick(); });
    guardedConnect(b_SelecionarTodos, &QToolButton::clicked, this,
                   [this] { b_SelecionarTodosClick(); });
    guardedConnect(b_DesmarcarTodos, &QToolButton::clicked, this,
                   [this] { b_DesmarcarTodosClick(); });
    guardedConnect(b_InverterSelecao, &QToolButton::clicked, this,
                   [this] { b_InverterSelecaoClick(); });
}

void TF_PesquisaGlobal5Report::FormCreate() { LimparParametros(); }

// Assigning a fresh structure resets every field to the default declared in it, so a field added
// later is covered too.
void TF_PesquisaGlobal5Report::LimparParametros() { parametrosPesquisa = TParametrosPesquisa{}; }

// Starts again from the caller's Sql with the markers back in place, so a new search replaces the
// previous filter instead of adding to it.
void TF_PesquisaGlobal5Report::montaSql() {
    Query.setSql({"SELECT T.*  FROM (", parametrosPesquisa.Sql, ") T ",
                  module::lookup::kWhereMarker, module::lookup::kOrderByMarker});
}

void TF_PesquisaGlobal5Report::MontarConsulta() {
    Query.close();
    montaSql();
    Query.open();
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open() {
    std::unique_ptr<QStringList> resultado;
    // Nothing escapes a lookup: whatever fails, the caller gets no list (or the list as far as
    // it was filled) and the parameters go back to their defaults.
    try {
        TParametrosPesquisa& p = parametrosPesquisa;
        const bool multipla = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multipla);
        cxGrid1->setColumnHidden(grdColunSelecionado, !multipla);

        // A name given by the caller wins. Otherwise the statement's text is searched in any
        // letter case, so an alias such as \"Ativo\" is enough.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains("ATIVO"))
            p.nomeCampoAtivo = "ATIVO";
        pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
        if (!p.nomeCampoAtivo.isEmpty())
            cxGrid1DBTableView1.bindColumn(grdAtivo, p.nomeCampoAtivo);
        else
            cxGrid1DBTableView1.bindColumn(grdAtivo, -1);

        // Must come before preparaGrade, which takes the field names from the opened Query.
        MontarConsulta();
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        preparaGrade();

        if (platform::ui::services().runModal(*this) == QDialog::Accepted) {
            resultado = std::make_unique<QStringList>();
            // Needs Query still open and the parameters not yet reset, since both the result
            // column and the selection mode come from them.
            preencheResultado(*resultado);
        }
        Query.close();
    } catch (...) {
    }
    LimparParametros();
    return resultado;
}

void TF_PesquisaGlobal5Report::preparaGrade() {
    const TParametrosPesquisa& p = parametrosPesquisa;
    const bool multipla = p.utilizaMultiplasSelecao;
    const QStringList campos = module::lookup::fieldNames(Query);
    ComboBox1->clear();
    ComboBox1->addItems(campos);
    // Drops the bindings of the previous statement, which may have had more fields. The loop stops
    // before grdAtivo, whose binding Open has just made.
    for (int c = grdColunSelecionado; c <= UltimaColunaDados; ++c)
        cxGrid1DBTableView1.bindColumn(c, -1);

    // Data column k of the statement lands in grid column k in both modes; SEL, in
    // multi-selection mode, in the check box column. More columns than the grid has fail here.
    int posAtivo = -1;
    // As with posAtivo, -1 means that the statement has no such field.
    int posSel = -1;
    for (int i = 0; i < campos.size(); ++i) {
        const QString nome = campos[i].toUpper();
        // The field name is upper-cased but the parameter is not, so nomeCampoAtivo has to be
        // given in upper case to match.
        if (nome == p.nomeCampoAtivo) posAtivo = i;
        if (multipla) {
            if (nome == "SEL") posSel = i;
            // SEL is field 0 here and falls on the check box column, so Código as field 1 lands in
            // grid column 1.
            cxGrid1DBTableView1.bindColumn(i, i);
        } else {
            // There is no SEL in this mode, so the shift leaves the check box column free: Código
            // as field 0 lands in grid column 1.
            cxGrid1DBTableView1.bindColumn(i + 1, i);
        }
    }
    if (posAtivo >= 0) ComboBox1->removeItem(posAtivo);

    // Counts the columns to show. Código, Descrição and ATIVO give 3 - 0 - 1 = 2, so grid columns
    // 3 to 9 are hidden, including column 3, to which ATIVO was also bound. This works because the
    // situation column comes last.
    const int dados =
        std::min<int>(UltimaColunaDados, static_cast<int>(campos.size()) - (posSel >= 0 ? 1 : 0) -
                                             (posAtivo >= 0 ? 1 : 0));
    for (int c = PrimeiraColunaDados; c <= UltimaColunaDados; ++c)
        cxGrid1->setColumnHidden(c, c > dados);
    cxGrid1->setColumnHidden(grdAtivo, true);

    // Few columns share the grid's width (the check column keeping its 41 pixels); more are sized
    // to their content.
    if (ComboBox1->count() <= 3) {
        cxGrid1->setColumnsShareWidth(true);
        cxGrid1->fitColumns();
    } else {
        cxGrid1->setColumnsShareWidth(false);
        cxGrid1->resizeColumnsToContents();
        // Sizing to content has also changed the check column, so its width is set again.
        cxGrid1->setColumnWidth(grdColunSelecionado, 41);
        if (cxGrid1->columnWidth(PrimeiraColunaDados) < 50)
            cxGrid1->setColumnWidth(PrimeiraColunaDados, 50);
    }

    // Removing the situation field first moves a SEL behind it up by one: with posAtivo 0 and
    // posSel 2, SEL is now at index 1. A SEL in front keeps its index.
    if (posSel >= 0)
        ComboBox1->removeItem(posAtivo >= 0 && posAtivo < posSel ? posSel - 1 : posSel);
    // Set after both removals, so the position counts data columns alone: the default 2 gives
    // index 1, the second data column.
    ComboBox1->setCurrentIndex(p.DefaultField.toInt() - 1);
    ComboBox2->setCurrentIndex(p.DefaultOperator.toInt() - 1);
}

// ResultField counts data columns. In single mode field 0 is the first of them, so 1 is
// subtracted; in multi-selection mode SEL occupies field 0, so ResultField 1 is already field 1.
void TF_PesquisaGlobal5Report::preencheResultado(QStringList& lista) {
    const int campo = parametrosPesquisa.ResultField.toInt();
    if (!parametrosPesquisa.utilizaMultiplasSelecao) {
        lista << Query.field(campo - 1).asString();
        return;
    }
    Query.first();
    // A lone row is returned without looking at SEL, so the automatic confirmation of a one-row
    // search works without a tick.
    if (Query.recordCount() == 1) {
        lista << Query.field(campo).asString();
        return;
    }
    // With several rows and no tick the list stays empty; the caller gets an empty list, not
    // nullptr.
    for (; !Query.eof(); Query.next())
        if (Query.fieldByName("SEL").asFloat() == 1) lista << Query.field(campo).asString();
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    module::lookup::onShown(this, [this] { FormShow(); });
}

// Each showing starts with active rows only and applies the search text left from the last lookup.
// Passing false keeps the dialog open even when a single row is found.
void TF_PesquisaGlobal5Report::FormShow() {
    Word_Search->setFocus();
    selecaoInicial_->selectAll();  // also once the activation has brought the focus
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    executaPesquisa(false);
}

void TF_PesquisaGlobal5Report::executaPesquisa(bool confirmaLinhaUnica) {
    // isHidden reflects the setVisible call in Open, whereas isVisible would also depend on
    // whether the parents are on screen.
    const bool situacao = !pnlAtivo->isHidden();
    // With neither situation chosen the user is told so and the rows already listed stay as they
    // are.
    if (situacao && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        platform::ui::MessageBoxRequest box;
        box.text = QString::fromUtf8("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
        box.icon = platform::ui::MsgIcon::Information;
        box.buttons = platform::ui::Ok;
        box.parent = this;
        platform::ui::services().messageBox(box);
        return;
    }
    // The base statement is not run on its own first: only the filtered one is.
    montaSql();
    {
        platform::ui::WaitCursor wait;
        QStringList linhas = module::lookup::withFilter(Query.sql(), painel_.condition());
        if (situacao) {
            const QString& ativo = parametrosPesquisa.nomeCampoAtivo;
            // One ticked box limits the rows to 1 or 0. With both ticked a blank line is added and
            // rows of either situation remain. The text starts with AND, so it relies on a
            // condition already being in the statement.
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                linhas << " AND " + ativo + " = 1 ";
            else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                linhas << " AND " + ativo + " = 0 ";
            else
                linhas << QString();
        }
        Query.setSql(linhas);
        Query.open();
    }
    // No match leaves the dialog open for another search.
    if (Query.isEmpty()) return;
    Query.first();
    // Only a search started by the user may confirm by itself, not the one run by FormShow.
    if (confirmaLinhaUnica && Query.recordCount() == 1) {
        B_OKClick();
        return;
    }
    cxGrid1->followQuery();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick() { executaPesquisa(true); }

void TF_PesquisaGlobal5Report::Pesquisar1Click() { B_LocalizaClick(); }

void TF_PesquisaGlobal5Report::Localizar1Click() {
    B_LocalizaClick();
    // The search may have confirmed a single row and closed the dialog, in which case there is no
    // grid to focus.
    if (isVisible()) cxGrid1->setFocus();
}

void TF_PesquisaGlobal5Report::Word_SearchChange() {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

// Changing the situation counts as a user search, so it too confirms and closes the dialog when
// one row is left.
void TF_PesquisaGlobal5Report::chkAtivosClick() { B_LocalizaClick(); }

void TF_PesquisaGlobal5Report::chkInativosClick() { B_LocalizaClick(); }

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick() {
    // Without rows there is nothing to choose, so a double click must not confirm.
    if (cxGrid1->displayRowCount() == 0) return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        // Ticks the current row before confirming, so the result holds it together with the rows
        // ticked earlier.
        Query.edit();
        Query.fieldByName("SEL").setValue(1);
        Query.post();
        cxGrid1DBTableView1.rowsEdited();
    }
    B_OKClick();
}

void TF_PesquisaGlobal5Report::B_OKClick() { done(QDialog::Accepted); }

void TF_PesquisaGlobal5Report::B_CancelaClick() { done(QDialog::Rejected); }

// Writes SEL row by row through Query, so it needs a statement with that field; the three buttons
// calling it sit on a panel that Open shows only in multi-selection mode.
void TF_PesquisaGlobal5Report::marca(Marcacao marcacao) {
    if (cxGrid1->displayRowCount() == 0) return;
    // The loop moves the query's position, so the current row is remembered here and restored at
    // the end.
    const int lembrada = Query.currentRow();
    // Display order: the grid's own sort applies.
    for (int linha = 0; linha < cxGrid1->displayRowCount(); ++linha) {
        if (!Query.active()) Query.open();
        // queryRow turns a display row into a zero-based query row, while record numbers start at
        // one: a first line showing query row 4 is record 5.
        Query.setRecNo(cxGrid1->queryRow(linha) + 1);
        Query.edit();
        platform::db::Field& sel = Query.fieldByName("SEL");
        // Inverting takes the value from 1, so 0 becomes 1 and 1 becomes 0.
        const double valor = marcacao == Marcacao::Todos    ? 1
                             : marcacao == Marcacao::Nenhum ? 0
                                                            : 1 - sel.asFloat();
        sel.setValue(valor);
        Query.post();
    }
    Query.setRecNo(lembrada + 1);
    // The model is told once, after all rows are written, and the grid then follows the restored
    // position.
    cxGrid1DBTableView1.rowsEdited();
    cxGrid1->followQuery();
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() { marca(Marcacao::Todos); }

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() { marca(Marcacao::Nenhum); }

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() { marca(Marcacao::Inverte); }

// Passes on the text of the hidden situation column; the panel's state tells CoresDaCelula whether
// that text counts.
std::optional<CellColors> TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(
    int queryRow, bool selected) const {
    return module::CoresDaCelula(selected, !pnlAtivo->isHidden(),
                                 cxGrid1DBTableView1.cellText(queryRow, grdAtivo));
}
