#pragma once
// TF_Consult_Form5: a consult window with the buttons "&Localizar", "&Detalhes", "&Imprime" and
// a hidden "&Gráfico" after "&Sair", a maximise button, print dialog settings, and sorting of a
// grid's query by a clicked column title (CliqueTitulo). Only B_Localiza has a handler here;
// descendants bind the other buttons. Descendants are built as those of TF_Single_Form5 (the
// protected constructor taking Inherit, then FormCreate(this)).
//
// Sorting follows the clause markers of the wrapped lookup statements:
//
//   ... the statement ...
//   /* Clausula WHERE */
//   /* Clausula ORDER BY */
//   ORDER BY "FIELD"
//
// UI thread only.

#include <QString>
#include <QStringList>

#include "module/forms/C_Form5.h"
#include "platform/ui/ui_services.h"

class QFrame;
class QToolButton;

namespace platform::db {
class Query;
}
namespace platform::grid {
class DataGridView;
}

namespace module {

inline constexpr const char* kClausulaWhere = "/* Clausula WHERE */";
inline constexpr const char* kClausulaOrderBy = "/* Clausula ORDER BY */";

// The statement lines sorted by `campo`: everything from the last line holding the ORDER BY
// marker on is dropped (without such a line, the WHERE marker line is added instead), then the
// ORDER BY marker and "ORDER BY " with `campo` in double quotes (inner quotes doubled) follow.
QStringList OrdenaPorCampo(const QStringList& sql, const QString& campo);

}  // namespace module

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
  public:
    // Builds the window and runs FormCreate.
    explicit TF_Consult_Form5(QWidget* parent = nullptr);

    QFrame* ToolButton1 = nullptr;
    QToolButton* B_Localiza = nullptr;
    QToolButton* b_detalhe = nullptr;
    QToolButton* b_imprime = nullptr;
    QToolButton* b_grafico = nullptr;
    platform::ui::PrintDialogOptions PrintDialog1;

    // Takes the focus off the focused control, so that its leave handling runs.
    virtual void B_LocalizaClick(QObject* sender);

    // For a grid's title click: sorts the query behind `grid` by the field of `column`, as
    // below. A column without a field of the open query changes nothing.
    //   guardedConnect(grid, &DataGridView::titleClicked, this,
    //                  [this, grid](int column) { CliqueTitulo(*grid, column); });
    void CliqueTitulo(platform::grid::DataGridView& grid, int column);
    // Sorts `query` by its field `campo` (OrdenaPorCampo) and opens it again, under the
    // hourglass cursor. A failing open leaves the query closed with the new text and propagates.
    void CliqueTitulo(platform::db::Query& query, const QString& campo);

  protected:
    TF_Consult_Form5(QWidget* parent, InheritTag);
};
