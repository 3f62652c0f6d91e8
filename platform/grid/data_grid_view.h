#pragma once
// The data grid: a read-only table view over a QueryTableModel with bold clickable titles, row
// and column lines, resizable columns and a row indicator. The grid's current row and the
// query's current row are one: moving in the grid moves the query, and followQuery() moves the
// grid after code moved the query. Optionally the grid sorts the rows it holds by a title
// click (ascending, then descending) without asking the database; otherwise a title click only
// emits titleClicked() for the owner to reorder the query.
//
//   auto* grid = new DataGridView(dialog);
//   grid->setQueryModel(&model);
//   connect(grid, &DataGridView::titleClicked, ...);   // through platform::ui::guardedConnect
//
// "Display rows" are rows in the grid's order, "query rows" rows in the query's order; both
// 0-based. UI thread only.

#include <QColor>
#include <QHash>
#include <QTableView>
#include <functional>
#include <optional>

class QKeyEvent;
class QSortFilterProxyModel;

namespace platform::grid {

class QueryTableModel;

struct CellColors {
    QColor text;
    QColor background;  // invalid: the grid's own background (or selection colour)
};

// Decides the colours of the cells of a query row, selected or not; nullopt: the grid's own.
using CellColorRule = std::function<std::optional<CellColors>(int queryRow, bool selected)>;

class DataGridView : public QTableView {
    Q_OBJECT
  public:
    explicit DataGridView(QWidget* parent = nullptr);
    ~DataGridView() override;

    // Shows `model` (not owned; it must outlive its use by the grid).
    void setQueryModel(QueryTableModel* model);
    QueryTableModel* queryModel() const { return model_; }

    // Sorting by title inside the grid, on the rows already read; off by default.
    void setSortingByTitle(bool on);
    bool sortingByTitle() const { return proxy_ != nullptr; }

    int displayRowCount() const;
    int queryRow(int displayRow) const;
    int displayRow(int queryRow) const;
    // The query row of the grid's current row, -1 when there is none.
    int currentQueryRow() const;

    // Makes the query's current row the grid's current row.
    void followQuery();

    // true (the default): whenever rows are read or the grid changes size, every visible column
    // is sized to its title and content, and the room left over is shared among them in
    // proportion to those widths; fixed columns keep theirs. false: the user sizes the columns
    // (resizeColumnsToContents() fits them to their content).
    void setColumnsShareWidth(bool on);
    bool columnsShareWidth() const { return shareWidth_; }
    // Column `column` keeps `pixels` whatever the sharing does.
    void setFixedColumnWidth(int column, int pixels);
    // Sizes the columns as described above now (nothing when sharing is off).
    void fitColumns();

    void setCellColors(CellColorRule rule);
    const CellColorRule& cellColors() const { return colors_; }

    // Sees every key press before the grid; returning true consumes the key.
    std::function<bool(QKeyEvent&)> keyDown;

  signals:
    void titleClicked(int column);
    // A double click anywhere on the grid's rows area (also below the last row).
    void gridDoubleClicked();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void attachModel();

    QueryTableModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    CellColorRule colors_;
    QMetaObject::Connection followConnection_;
    QMetaObject::Connection fitConnection_;
    bool shareWidth_ = true;
    QHash<int, int> fixedWidths_;
};

}  // namespace platform::grid
