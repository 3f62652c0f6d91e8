#include "platform/grid/query_table_model.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/day_number.h"
#include "platform/ui/guard.h"

namespace platform::grid {

namespace {

using db::CellKind;
using db::FieldType;

QVariant valueOf(const db::RowCache& rows, int row, int col, FieldType type) {
    if (rows.isNull(row, col)) return {};
    const CellKind kind = rows.kind(row, col);
    if (type == FieldType::DateTime) return core::fromDayNumber(rows.real(row, col));
    if (kind == CellKind::Integer || kind == CellKind::Real) return rows.real(row, col);
    return db::cellText(rows, row, col, type);
}

}  // namespace

QueryTableModel::QueryTableModel(db::Query& query, QObject* parent)
    : QAbstractTableModel(parent), query_(query) {
    previousAfterOpen_ = std::move(query_.afterOpen);
    previousBeforeClose_ = std::move(query_.beforeClose);
    query_.afterOpen = [this](db::Query& q) {
        opened();
        if (previousAfterOpen_) previousAfterOpen_(q);
    };
    query_.beforeClose = [this](db::Query& q) {
        if (previousBeforeClose_) previousBeforeClose_(q);
        closing();
    };
}

QueryTableModel::~QueryTableModel() {
    query_.afterOpen = std::move(previousAfterOpen_);
    query_.beforeClose = std::move(previousBeforeClose_);
}

void QueryTableModel::opened() {
    beginResetModel();
    closing_ = false;
    endResetModel();
    emit queryOpened();
}

void QueryTableModel::closing() {
    beginResetModel();
    closing_ = true;
    endResetModel();
    emit queryClosed();
}

// ---- columns ---------------------------------------------------------------------------------

void QueryTableModel::setFixedColumnCount(int count) {
    beginResetModel();
    columns_.assign(static_cast<size_t>(std::max(0, count)), Column{});
    endResetModel();
}

QueryTableModel::Column& QueryTableModel::fixedColumn(int column) {
    if (column < 0 || column >= static_cast<int>(columns_.size()))
        throw std::out_of_range("Grid column index out of bounds (" + std::to_string(column) + ")");
    return columns_[static_cast<size_t>(column)];
}

void QueryTableModel::bindColumn(int column, int field) {
    Column& c = fixedColumn(column);
    c.field = field;
    c.fieldName.clear();
    emit headerDataChanged(Qt::Horizontal, column, column);
    rowsEdited();
}

void QueryTableModel::bindColumn(int column, const QString& fieldName) {
    Column& c = fixedColumn(column);
    c.field = -1;
    c.fieldName = fieldName;
    emit headerDataChanged(Qt::Horizontal, column, column);
    rowsEdited();
}

int QueryTableModel::fieldOfColumn(int column) const {
    if (automaticColumns()) return column >= 0 && column < columnCount() ? column : -1;
    if (column < 0 || column >= static_cast<int>(columns_.size())) return -1;
    const Column& c = columns_[static_cast<size_t>(column)];
    if (!query_.active()) return -1;
    if (!c.fieldName.isEmpty()) {
        db::Field* f = query_.findField(c.fieldName);
        return f ? f->index() : -1;
    }
    return c.field < query_.fieldCount() ? c.field : -1;
}

void QueryTableModel::setColumnName(int column, const QString& name) {
    fixedColumn(column).name = name;
}

int QueryTableModel::columnByName(const QString& name) const {
    for (size_t k = 0; k < columns_.size(); ++k)
        if (columns_[k].name == name) return static_cast<int>(k);
    return -1;
}

void QueryTableModel::setColumnTitle(int column, const QString& title) {
    Column& c = fixedColumn(column);
    c.title = title;
    c.hasTitle = true;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void QueryTableModel::setCheckColumn(int column, const QString& checkedText,
                                     const QString& uncheckedText) {
    Column& c = fixedColumn(column);
    c.check = true;
    c.checkedText = checkedText;
    c.uncheckedText = uncheckedText;
}

bool QueryTableModel::isCheckColumn(int column) const {
    return column >= 0 && column < static_cast<int>(columns_.size()) &&
           columns_[static_cast<size_t>(column)].check;
}

// ---- cells -----------------------------------------------------------------------------------

QString QueryTableModel::cellText(int row, int column) const {
    const int f = fieldOfColumn(column);
    if (f < 0 || row < 0 || row >= rowCount()) return {};
    return db::cellText(query_.rows(), row, f, query_.field(f).dataType());
}

QVariant QueryTableModel::cellValue(int row, int column) const {
    const int f = fieldOfColumn(column);
    if (f < 0 || row < 0 || row >= rowCount()) return {};
    return valueOf(query_.rows(), row, f, query_.field(f).dataType());
}

void QueryTableModel::rowsEdited() {
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// ---- QAbstractTableModel ---------------------------------------------------------------------

int QueryTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || closing_ || !query_.active()) return 0;
    return query_.recordCount();
}

int QueryTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    if (!automaticColumns()) return static_cast<int>(columns_.size());
    return closing_ || !query_.active() ? 0 : query_.fieldCount();
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const bool check = isCheckColumn(index.column());
    switch (role) {
        case Qt::DisplayRole:
            return check ? QVariant() : QVariant(cellText(index.row(), index.column()));
        case Qt::CheckStateRole:
            if (!check) return {};
            return cellText(index.row(), index.column()) ==
                           columns_[static_cast<size_t>(index.column())].checkedText
                       ? Qt::Checked
                       : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            if (check) return int(Qt::AlignCenter);
            return {};
        case SortRole:
            return cellValue(index.row(), index.column());
        default:
            return {};
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::InitialSortOrderRole) return int(Qt::AscendingOrder);
    if (role != Qt::DisplayRole) return {};
    if (!automaticColumns() && section >= 0 && section < static_cast<int>(columns_.size()) &&
        columns_[static_cast<size_t>(section)].hasTitle)
        return columns_[static_cast<size_t>(section)].title;
    const int f = fieldOfColumn(section);
    return f >= 0 ? query_.field(f).displayName() : QString();
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isCheckColumn(index.column())) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool QueryTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || !isCheckColumn(index.column()))
        return false;
    const int f = fieldOfColumn(index.column());
    if (f < 0) return false;
    const Column& c = columns_[static_cast<size_t>(index.column())];
    const bool checked = value.toInt() == Qt::Checked;
    // Called from the view's mouse handling: nothing may propagate into Qt's event loop.
    const bool written = ui::runGuarded(this, [&] {
        query_.setRecNo(index.row() + 1);
        query_.edit();
        query_.field(f).setValue(checked ? c.checkedText : c.uncheckedText);
        query_.post();
    });
    if (written)
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return written;
}

}  // namespace platform::grid
