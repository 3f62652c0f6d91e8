/*
 * Adds the consult tool bar buttons to the inherited window and turns a click on a grid title into
 * a re-sorted query. The click goes from column number to field index to field name;
 * OrdenaPorCampo then rewrites the query's own lines and the query is opened again. The sort state
 * lives in the statement text, as marker lines, so a second click replaces the earlier sort clause
 * instead of adding another.
 */
#include "module/forms/C_Consult_Form5.h"

#include <QApplication>
#include <QFrame>
#include <QToolButton>

#include "platform/db/query.h"
#include "platform/grid/data_grid_view.h"
#include "platform/grid/query_table_model.h"
#include "platform/ui/guard.h"
#include "platform/ui/wait_cursor.h"

using platform::ui::guardedConnect;

namespace module {

// With the lines SELECT, the ORDER BY marker and ORDER BY "A", and `campo` B, marker is 1: SELECT
// stays, then the marker and ORDER BY "B" are added. The input list is not changed.
QStringList OrdenaPorCampo(const QStringList& sql, const QString& campo) {
    const QString orderBy = QString::fromLatin1(kClausulaOrderBy);
    qsizetype marker = -1;
    // The search runs backwards so that only the last marker line counts; an earlier one, with the
    // lines after it, stays part of the statement.
    for (qsizetype i = sql.size() - 1; i >= 0; --i) {
        if (sql[i].contains(orderBy)) {
            marker = i;
            break;
        }
    }
    QStringList result = marker >= 0 ? sql.mid(0, marker) : sql;
    // Without a sort marker the search marker goes first, so that a later search has its
    // place before the sort clause.
    if (marker < 0) result.append(QString::fromLatin1(kClausulaWhere));
    // Doubling inner quotes keeps the name one quoted identifier: A"B becomes "A""B".
    QString quoted = campo;
    quoted.replace(u'"', QStringLiteral("\"\""));
    result.append(orderBy);
    result.append(QStringLiteral("ORDER BY \"") + quoted + u'"');
    return result;
}

}  // namespace module

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Consult_Form5(parent, Inherit) {
    // The delegated constructor leaves FormCreate out, so it runs once, after the buttons exist.
    FormCreate(this);
}

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent, InheritTag) : TF_Single_Form5(parent, Inherit) {
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    ToolButton1 = addToolDivider(QStringLiteral("ToolButton1"));
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                               QStringLiteral("Localiza um registro"));
    b_detalhe = addToolButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                              QStringLiteral("Exibir detalhes do item selecionado"));
    b_imprime = addToolButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir os dados da consulta"));
    b_grafico = addToolButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                              QStringLiteral("Exibir o gráfico da consulta"));
    b_grafico->setVisible(false);

    guardedConnect(B_Localiza, &QToolButton::clicked, this,
                   [this] { B_LocalizaClick(B_Localiza); });
}

void TF_Consult_Form5::B_LocalizaClick(QObject*) {
    if (QWidget* focused = focusWidget()) focused->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(platform::grid::DataGridView& grid, int column) {
    platform::grid::QueryTableModel* model = grid.queryModel();
    if (!model) return;
    const int field = model->fieldOfColumn(column);
    if (field < 0) return;
    platform::db::Query& query = model->query();
    const QString campo = query.field(field).fieldName();  // a copy: reopening drops the fields
    CliqueTitulo(query, campo);
}

void TF_Consult_Form5::CliqueTitulo(platform::db::Query& query, const QString& campo) {
    platform::ui::WaitCursor wait(platform::ui::WaitCursor::Kind::Hourglass);
    // The sort is done by the database, so the new text takes effect only with the open that
    // follows.
    query.setSql(module::OrdenaPorCampo(query.sql(), campo));
    query.open();
}
