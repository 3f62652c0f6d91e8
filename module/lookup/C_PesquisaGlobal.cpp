/*
 * Runs a caller's statement in a modal dialog and gives back one value of the row the user picks.
 * Open hands the dialog to the shared lookup runner; when the dialog is shown, FormShow sets up
 * the search panel and opens Query, whose rows reach the grid through DataSource1. Searching only
 * changes the :WordSearch parameter and reopens the query, while a title click rewrites the
 * statement's text. OK, its menu action and a double click all end in Accepted, and the confirmed
 * row's values stay in Results for GetResults. Query, ResultField and WordSearch must therefore be
 * set before Open.
 */
#include "module/lookup/C_PesquisaGlobal.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <tuple>

#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/ui_services.h"
#include "platform/ui/wait_cursor.h"

using platform::ui::guardedConnect;

namespace module {

namespace {

// The part of `s` in [from, to), empty when the range is empty.
QString trecho(const QString& s, qsizetype from, qsizetype to) {
    // The check matters because mid takes a length of -1 as "up to the end", so a reversed range
    // could return text instead of nothing.
    return to > from ? s.mid(from, to - from) : QString();
}

}  // namespace

QString SqlOrdenadoPelaColuna(const QString& sql, const QString& campo) {
    // Positions are those of the first "where" and the first "order by" wherever they stand,
    // also inside a sub-query; the bodies start one character after the keyword and leave out
    // the final line break.
    const qsizetype len = sql.size();
    // Letter case is ignored here, so "WHERE" in a caller's statement is found too; the offsets 6
    // and 9 below are the keyword's length plus one separator.
    const qsizetype w = sql.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive);
    const qsizetype o = sql.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
    QString cabeca = sql;
    QString corpoWhere;
    QString corpoOrder;
    if (w >= 0) {
        cabeca = sql.left(w);
        // Without an "order by" the body ends before the closing CR LF. Example: in "SELECT A FROM
        // T", CR LF, "where B = 1", CR LF, w is 17 and len is 30, so the range from 23 to 28 holds
        // "B = 1".
        corpoWhere = trecho(sql, w + 6, o >= 0 ? o : len - 2);
    } else if (o >= 0) {
        cabeca = sql.left(o);
    }
    if (o >= 0) corpoOrder = trecho(sql, o + 9, len - 2);

    QString novo = cabeca;
    // The trim drops the line break that stands between the where clause and a following "order
    // by".
    if (!corpoWhere.isEmpty()) novo += " where " + corpoWhere.trimmed();
    const QString coluna = lookup::quotedIdentifier(campo);
    // The comment inside the clause marks a sort this function wrote itself. The first click on a
    // column finds no mark and sorts ascending, the second finds the ASC mark and gives DESC, the
    // third finds only DESC and returns to ASC. A hand-written "order by" without the mark counts
    // as not yet sorted.
    const QString direcao = sql.contains(" order by " + coluna + " ASC /* ORDER ASC */")
                                ? QStringLiteral(" DESC /* ORDER DESC */")
                                : QStringLiteral(" ASC /* ORDER ASC */");
    if (corpoOrder != coluna) novo += " order by " + coluna + direcao;
    return novo;
}

}  // namespace module

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : QDialog(parent) {
    setObjectName("F_PesquisaGlobal");
    setWindowTitle("Pesquisa ");
    resize(560, 380);
    // The components must exist before ligaEventos, which connects through their pointers.
    criaComponentes();
    ligaEventos();
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

void TF_PesquisaGlobal::criaComponentes() {
    // The tie assigns by position, so the members must stand in the order of components();
    // swapping two of the same type, such as B_OK and B_Cancela, would still compile.
    std::tie(pnlBarra, B_OK, B_Cancela) = module::lookup::makeOkCancelBar(this).components();

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    auto* modo = new QLabel("Modo de Pesquisa:", Panel1);
    RadioButton1 = new QRadioButton(QString::fromUtf8("Conteúdo"), Panel1);
    RadioButton1->setObjectName("RadioButton1");
    // Searching for contained text is the starting mode; padraoDaPesquisa falls back to it when
    // neither of the other two buttons is checked.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton("Iniciado por", Panel1);
    RadioButton2->setObjectName("RadioButton2");
    RadioButton3 = new QRadioButton("Finalizado por", Panel1);
    RadioButton3->setObjectName("RadioButton3");
    QFont italic = RadioButton3->font();
    italic.setItalic(true);
    RadioButton3->setFont(italic);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName("Word_Search");
    Word_Search->setAccessibleName("Texto a pesquisar");
    // Room for a word or two however wide the radio buttons' font makes them.
    Word_Search->setMinimumWidth(Word_Search->fontMetrics().horizontalAdvance(QString(10, u'M')));
    modo->setBuddy(RadioButton1);
    B_Pesquisa = module::lookup::makePanelButton(Panel1, "B_Pesquisa", "&Pesquisar");
    auto* linha = new QHBoxLayout(Panel1);
    linha->setContentsMargins(6, 4, 6, 4);
    // The casts give the list's elements one common type, without which the loop's braced list
    // would not compile.
    for (QWidget* w : {static_cast<QWidget*>(modo), static_cast<QWidget*>(RadioButton1),
                       static_cast<QWidget*>(RadioButton2), static_cast<QWidget*>(RadioButton3)})
        linha->addWidget(w);
    linha->addWidget(Word_Search, 1);
    linha->addWidget(B_Pesquisa);

    DBGrid1 = module::lookup::makeGrid(this, "DBGrid1", &DataSource1);

    std::tie(PopupMenu1, Pesquisar1, OK1, Cancela1, PopupMenu2, Pesquisar2) =
        module::lookup::makeMenus(this, "&Pesquisar", "Pesquisar2", "&Localizar").components();

    module::lookup::stackLayout(this, pnlBarra, Panel1, DBGrid1);
    atalhos_ =
        module::lookup::makeMenuShortcuts(this, {{DBGrid1, PopupMenu1}, {Panel1, PopupMenu2}});
}

void TF_PesquisaGlobal::ligaEventos() {
    module::lookup::connectOkCancel(
        this, B_OK, B_Cancela, OK1, Cancela1, [this] { B_OKClick(); },
        [this] { B_CancelaClick(); });
    guardedConnect(B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });
    guardedConnect(Pesquisar1, &QAction::triggered, this, [this] { Pesquisar1Click(); });
    guardedConnect(Pesquisar2, &QAction::triggered, this, [this] { Pesquisar2Click(); });
    guardedConnect(DBGrid1, &platform::grid::DataGridView::gridDoubleClicked, this,
                   [this] { B_OKClick(); });
    guardedConnect(DBGrid1, &platform::grid::DataGridView::titleClicked, this,
                   [this](int column) { DBGrid1TitleClick(column); });
}

QVariant TF_PesquisaGlobal::Open() {
    // The callback replaces Results as a whole with the fields of the query's current row, so
    // columns of an earlier lookup with more fields cannot linger.
    return module::lookup::runLookup(*this, Query, ResultField, [this] {
        Results.clear();
        for (int i = 0; i < Query.fieldCount(); ++i) Results.push_back(Query.field(i).value());
    });
}

// Position 1 is Results[0]. Position 0, one past the last column, or a call before a row was ever
// confirmed makes at() throw std::out_of_range.
QVariant TF_PesquisaGlobal::GetResults(int position) const {
    return Results.at(static_cast<size_t>(position - 1));
}

void TF_PesquisaGlobal::OrdenarPelaColuna(platform::grid::DataGridView& grid, int column) {
    platform::ui::WaitCursor wait;
    platform::grid::QueryTableModel* model = grid.queryModel();
    if (!model) return;
    platform::db::Query& query = model->query();
    const int field = model->fieldOfColumn(column);
    // A grid column without a field behind it cannot be sorted; the statement is still unchanged
    // at this point.
    if (field < 0) return;
    const QString campo = query.field(field).fieldName();
    // Text and parameters are saved before clearSql, because both the rewritten statement and the
    // way back after a failure are built from them.
    const QString anterior = query.sqlText();
    const std::vector<platform::db::Param> parametros = query.saveParams();

    query.clearSql();
    query.addSql(module::SqlOrdenadoPelaColuna(anterior, campo));
    query.restoreParams(parametros);
    try {
        query.close();
        query.open();
    } catch (const platform::ui::Abort&) {
        // An abort passes straight on: no message is shown and the old text is not put back.
        throw;
    } catch (const std::exception&) {
        platform::ui::MessageBoxRequest box;
        box.text = "Erro no filtro!";
        box.icon = platform::ui::MsgIcon::Error;
        box.buttons = platform::ui::Ok;
        box.parent = grid.window();
        platform::ui::services().messageBox(box);
        // Runs after the user has closed the message: the old text and parameters return and the
        // query is reopened, so the grid shows rows again. If this reopening fails too, its own
        // exception leaves instead of the silent abort.
        query.setSqlText(anterior);
        query.restoreParams(parametros);
        query.close();
        query.open();
        platform::ui::silentAbort();
    }
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    module::lookup::onShown(this, [this] { FormShow(); });
}

namespace {

// The :WordSearch value of the search text for the checked mode.
QString padraoDaPesquisa(const QRadioButton* iniciado, const QRadioButton* finalizado,
                         const QString& texto) {
    // The text is made upper case, so the statement has to compare with an upper-case column, as
    // in Upper(DESCRICAO). Typing " arroz " gives "%ARROZ%", "ARROZ%" or "%ARROZ" depending on the
    // mode; an empty text gives only wildcards, which match every value that is not null.
    const QString t = texto.toUpper().trimmed();
    if (iniciado->isChecked()) return t + "%";
    if (finalizado->isChecked()) return "%" + t;
    return "%" + t + "%";
}

}  // namespace

// Each showing starts with an empty search text, so the first opening lists all rows the pattern
// can match. The parameter is touched only when WordSearch is set, since other statements have no
// :WordSearch, and it must have its value before the query opens.
void TF_PesquisaGlobal::FormShow() {
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        Panel1->show();
        Word_Search->setFocus();
        Query.paramByName("WordSearch")
            .setAsString(padraoDaPesquisa(RadioButton2, RadioButton3, Word_Search->text()));
    } else {
        Panel1->hide();
    }
    platform::ui::WaitCursor wait;
    Query.close();
    Query.open();
}

void TF_PesquisaGlobal::B_PesquisaClick() {
    platform::ui::WaitCursor wait;
    Query.paramByName("WordSearch")
        .setAsString(padraoDaPesquisa(RadioButton2, RadioButton3, Word_Search->text()));
    // A new parameter value takes effect only when the statement runs again, hence the close and
    // open.
    Query.close();
    Query.open();
}

void TF_PesquisaGlobal::Pesquisar1Click() { B_PesquisaClick(); }

// Unlike Pesquisar1Click, this moves the focus to the grid after the search, so the user can go on
// to choose a row by keyboard.
void TF_PesquisaGlobal::Pesquisar2Click() {
    B_PesquisaClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal::B_OKClick() { done(QDialog::Accepted); }

void TF_PesquisaGlobal::B_CancelaClick() { done(QDialog::Rejected); }

void TF_PesquisaGlobal::DBGrid1TitleClick(int column) { OrdenarPelaColuna(*DBGrid1, column); }
