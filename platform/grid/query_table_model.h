#pragma once
// A table model over a query component: one row per row of the open query, none while it is
// closed. The model follows the query by hooking its open and close (the hooks the query had
// before are kept and still run; they come back when the model goes). Columns are either one
// per field, in field order ("automatic"), or a fixed number of columns that the owner binds to
// fields by position or by name. A column can be a check box bound to a field that holds
// "1" or "0"; ticking it writes into the query's local row cache (cached updates), never to the
// database.
//
//   QueryTableModel model(query);          // automatic columns
//   view->setQueryModel(&model);
//   query.open();                          // the view shows the rows
//
// The model does not own the query, which must outlive it; set the query's own afterOpen and
// beforeClose before creating the model. UI thread only.

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "platform/db/query.h"

namespace platform::grid {

class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // Raw cell values for sorting: numbers as double, texts as QString, dates as QDateTime.
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit QueryTableModel(db::Query& query, QObject* parent = nullptr);
    ~QueryTableModel() override;

    db::Query& query() const { return query_; }

    // ---- columns -------------------------------------------------------------------------
    // 0: one column per field of the open query (the default). n > 0: n fixed columns, unbound
    // until bindColumn() is called; earlier bindings and settings are dropped.
    void setFixedColumnCount(int count);
    bool automaticColumns() const { return columns_.empty(); }

    // Binds a fixed column to the field at `field` (0-based; -1 unbinds). A column index beyond
    // the fixed columns throws std::out_of_range.
    void bindColumn(int column, int field);
    // Binds a fixed column to the field named `fieldName` (letter case ignored), looked up at
    // every use; a name the query lacks shows nothing.
    void bindColumn(int column, const QString& fieldName);
    // The field shown in `column`, or -1 (unbound, or a name the open query lacks).
    int fieldOfColumn(int column) const;

    // A name for a fixed column (the grid column's component name) and the column of a name.
    void setColumnName(int column, const QString& name);
    int columnByName(const QString& name) const;

    // A fixed title; a column without one shows its field's display name.
    void setColumnTitle(int column, const QString& title);
    // Check box column: checked when the cell's text is `checkedText`; ticking writes
    // `checkedText` or `uncheckedText` into the field (the query needs cached updates).
    void setCheckColumn(int column, const QString& checkedText = QStringLiteral("1"),
                        const QString& uncheckedText = QStringLiteral("0"));
    bool isCheckColumn(int column) const;

    // ---- cells ---------------------------------------------------------------------------
    // The cell's text as the query's field would give it on that row (empty for NULL), and
    // its raw value. `row` is the 0-based query row.
    QString cellText(int row, int column) const;
    QVariant cellValue(int row, int column) const;

    // Views repaint every row: call after changing cells through the query itself.
    void rowsEdited();

    // ---- QAbstractTableModel -------------------------------------------------------------
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes a check box column's tick: makes the row current, edit, set, post. A failure (a
    // query without cached updates) goes to the application's error handler; false then.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  signals:
    // After every opening of the query, once the views have taken the new rows and columns.
    void queryOpened();
    // After the views have dropped the rows of a query that is closing.
    void queryClosed();

  private:
    struct Column {
        int field = -1;
        QString fieldName;  // non-empty: bound by name
        QString name;
        QString title;
        bool hasTitle = false;
        bool check = false;
        QString checkedText, uncheckedText;
    };

    void opened();
    void closing();
    Column& fixedColumn(int column);

    db::Query& query_;
    std::function<void(db::Query&)> previousAfterOpen_;
    std::function<void(db::Query&)> previousBeforeClose_;
    std::vector<Column> columns_;
    bool closing_ = false;
};

}  // namespace platform::grid
