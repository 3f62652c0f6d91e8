/*
 * Shows the rows of a query model in a table and keeps the current row and the query's current
 * record together. When the query opens, the grid moves to its record; when the user moves in the
 * grid, the query is moved along. An optional sorting proxy may sit between model and view, so
 * there are two row numberings: display rows as shown, and query rows as the query counts them.
 * Whatever passes between grid and query has to be translated. Changing the model or the proxy
 * goes through attachModel, which rewires both and fits the columns again.
 */
#include "platform/grid/data_grid_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPolygon>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/grid/query_table_model.h"

namespace platform::grid {

namespace {

// The narrow column left of the rows with a triangle on the current row.
class RowIndicator : public QHeaderView {
  public:
    // The sections of a vertical header are the table's rows, so this size also sets the row
    // height: one line of text plus 4 pixels.
    explicit RowIndicator(QTableView* view) : QHeaderView(Qt::Vertical, view), view_(view) {
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultSectionSize(view->fontMetrics().height() + 4);
        setHighlightSections(false);
    }

    // The table takes the header's width from this hint, so the column stays narrow whatever the
    // row numbers would need.
    QSize sizeHint() const override { return {kWidth, QHeaderView::sizeHint().height()}; }

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        if (view_->currentIndex().row() != logicalIndex) return;
        // In a row 20 pixels high h is 8: the triangle runs from 2 pixels left of the centre to 3
        // right of it, and 4 above and below.
        const int h = std::min(rect.height() - 4, 8);
        const QPoint c = rect.center();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawPolygon(
            QPolygon({QPoint(c.x() - h / 4, c.y() - h / 2), QPoint(c.x() + h / 4 + 1, c.y()),
                      QPoint(c.x() - h / 4, c.y() + h / 2)}));
        painter->restore();
    }

  private:
    static constexpr int kWidth = 12;
    QTableView* view_;
};

// Applies the grid's colour rule while a cell is prepared for painting. The rule is read from the
// grid each time, so a new one needs only a repaint.
class ColorDelegate : public QStyledItemDelegate {
  public:
    explicit ColorDelegate(DataGridView* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  protected:
    // Qt also calls this when it measures a cell, so the rule runs during column fitting too and
    // should be cheap and free of side effects. It receives the query row, which differs from
    // index.row() once the view is sorted.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const CellColorRule& rule = grid_->cellColors();
        if (!rule) return;
        const bool selected = option->state & QStyle::State_Selected;
        const std::optional<CellColors> colors = rule(grid_->queryRow(index.row()), selected);
        if (!colors) return;
        if (colors->text.isValid()) {
            // Unselected cells draw with Text and selected ones with HighlightedText; setting both
            // keeps the rule's colour in either state.
            option->palette.setColor(QPalette::Text, colors->text);
            option->palette.setColor(QPalette::HighlightedText, colors->text);
        }
        if (colors->background.isValid()) {
            // A selected cell is filled with the Highlight colour, so the rule's background
            // replaces the usual selection colour there; other cells need the brush.
            option->palette.setColor(QPalette::Highlight, colors->background);
            if (!selected) option->backgroundBrush = colors->background;
        }
    }

  private:
    DataGridView* grid_;
};

}  // namespace

DataGridView::DataGridView(QWidget* parent) : QTableView(parent) {
    setVerticalHeader(new RowIndicator(this));
    // setItemDelegate does not take ownership; the delegate is freed because the grid is its
    // parent.
    setItemDelegate(new ColorDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    QHeaderView* titles = horizontalHeader();
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    connect(titles, &QHeaderView::sectionClicked, this, &DataGridView::titleClicked);
}

DataGridView::~DataGridView() = default;

// The grid does not own the model. Null is accepted and leaves the view without rows.
void DataGridView::setQueryModel(QueryTableModel* model) {
    model_ = model;
    attachModel();
}

// Does nothing when the state is unchanged, so an existing proxy is not created twice. Deleting
// the proxy takes the view's model away, and attachModel then puts the query model in its place.
void DataGridView::setSortingByTitle(bool on) {
    if (on == sortingByTitle()) return;
    if (on) {
        proxy_ = new QSortFilterProxyModel(this);
        proxy_->setSortRole(QueryTableModel::SortRole);
        proxy_->setSortCaseSensitivity(Qt::CaseInsensitive);
    } else {
        delete proxy_;
        proxy_ = nullptr;
    }
    attachModel();
}

// The old connections are cut before new ones are made; otherwise each further call would add
// another followQuery and fitColumns per opened query. On the first call they are empty, and
// disconnecting them has no effect.
void DataGridView::attachModel() {
    QObject::disconnect(followConnection_);
    setSortingEnabled(false);
    if (proxy_) {
        proxy_->setSourceModel(model_);
        setModel(proxy_);
        // Enabling sorting sorts at once by the indicated column. Section -1 means none, so rows
        // stay in query order until a title is clicked.
        horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        setSortingEnabled(true);
    } else {
        setModel(model_);
        horizontalHeader()->setSortIndicatorShown(false);
    }
    QObject::disconnect(fitConnection_);
    if (model_)
        followConnection_ =
            connect(model_, &QueryTableModel::queryOpened, this, &DataGridView::followQuery);
    if (model_)
        fitConnection_ =
            connect(model_, &QueryTableModel::queryOpened, this, &DataGridView::fitColumns);
    fitColumns();
}

int DataGridView::displayRowCount() const { return model() ? model()->rowCount() : 0; }

// Without a proxy both numberings are the same, and a negative row passes through unchanged. If
// sorting puts query row 4 on top, queryRow(0) is 4 and displayRow(4) is 0.
int DataGridView::queryRow(int displayRow) const {
    if (!proxy_ || displayRow < 0) return displayRow;
    return proxy_->mapToSource(proxy_->index(displayRow, 0)).row();
}

int DataGridView::displayRow(int queryRow) const {
    if (!proxy_ || !model_ || queryRow < 0) return queryRow;
    return proxy_->mapFromSource(model_->index(queryRow, 0)).row();
}

int DataGridView::currentQueryRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? queryRow(current.row()) : -1;
}

// Picks the first visible column, or column 0 if all are hidden. Setting the index calls
// currentChanged, which finds the query already on this row and does not move it again.
void DataGridView::followQuery() {
    if (!model_ || !model_->query().active() || displayRowCount() == 0) return;
    const int row = displayRow(model_->query().currentRow());
    int column = 0;
    while (column < model()->columnCount() && isColumnHidden(column)) ++column;
    setCurrentIndex(model()->index(row, column < model()->columnCount() ? column : 0));
}

// Switching this off leaves the widths as they are, since fitColumns then returns at once.
void DataGridView::setColumnsShareWidth(bool on) {
    shareWidth_ = on;
    fitColumns();
}

void DataGridView::setFixedColumnWidth(int column, int pixels) {
    fixedWidths_.insert(column, pixels);
    setColumnWidth(column, pixels);
}

// Example: a viewport of 500 with one fixed column of 100 leaves room for 400. Two columns needing
// 100 and 200 leave 100 over; the first gets 100 * 100 / 300 = 33 and the last the remaining 67,
// so they become 133 and 267. If the needs exceed the room, nothing is shared out and the table
// scrolls.
void DataGridView::fitColumns() {
    if (!shareWidth_ || !model()) return;
    QHeaderView* titles = horizontalHeader();
    std::vector<std::pair<int, int>> fitted;  // column, width its title and content need
    int room = viewport()->width();
    int needed = 0;
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (isColumnHidden(c)) continue;
        if (fixedWidths_.contains(c)) {
            setColumnWidth(c, fixedWidths_.value(c));
            room -= fixedWidths_.value(c);
            continue;
        }
        const int width = std::max(titles->sectionSizeHint(c), sizeHintForColumn(c));
        fitted.emplace_back(c, width);
        needed += width;
    }
    // The room left over goes to the columns in proportion to their needs; the last one takes
    // what rounding leaves.
    const int extra = std::max(0, room - needed);
    int given = 0;
    for (size_t i = 0; i < fitted.size(); ++i) {
        const auto [column, width] = fitted[i];
        // The product is formed in 64 bits so that it cannot overflow an int, and a total need of
        // 0 must not become a divisor.
        int share =
            needed > 0 ? static_cast<int>(static_cast<long long>(extra) * width / needed) : 0;
        if (i + 1 == fitted.size()) share = extra - given;
        given += share;
        setColumnWidth(column, width + share);
    }
}

// While widths are shared, a resize also replaces widths the user has dragged.
void DataGridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitColumns();
}

// An empty rule brings back the normal colours.
void DataGridView::setCellColors(CellColorRule rule) {
    colors_ = std::move(rule);
    viewport()->update();
}

// The handler sees the key before the table does; returning true consumes it, so an arrow key, for
// instance, no longer moves the row.
void DataGridView::keyPressEvent(QKeyEvent* event) {
    if (keyDown && keyDown(*event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Emitted wherever in the viewport the double click lands, even beside the cells.
void DataGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    emit gridDoubleClicked();
}

void DataGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The triangle has to vanish from the old row and appear on the new one, so the whole
    // indicator column is repainted.
    verticalHeader()->viewport()->update();
    if (!current.isValid() || !model_ || !model_->query().active()) return;
    const int row = queryRow(current.row());
    // The comparison stops an echo when the move came from the query itself. Record numbers start
    // at 1, so row 0 is record 1.
    if (row >= 0 && row != model_->query().currentRow()) model_->query().setRecNo(row + 1);
}

}  // namespace platform::grid
