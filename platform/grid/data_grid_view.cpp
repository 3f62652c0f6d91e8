#include "platform/grid/data_grid_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPolygon>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

#include "platform/grid/query_table_model.h"

namespace platform::grid {

namespace {

// The narrow column left of the rows with a triangle on the current row.
class RowIndicator : public QHeaderView {
public:
    explicit RowIndicator(QTableView* view) : QHeaderView(Qt::Vertical, view), view_(view) {
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultSectionSize(view->fontMetrics().height() + 4);
        setHighlightSections(false);
    }

    QSize sizeHint() const override { return {kWidth, QHeaderView::sizeHint().height()}; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        if (view_->currentIndex().row() != logicalIndex) return;
        const int h = std::min(rect.height() - 4, 8);
        const QPoint c = rect.center();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawPolygon(QPolygon({QPoint(c.x() - h / 4, c.y() - h / 2), QPoint(c.x() + h / 4 + 1, c.y()),
                                       QPoint(c.x() - h / 4, c.y() + h / 2)}));
        painter->restore();
    }

private:
    static constexpr int kWidth = 12;
    QTableView* view_;
};

class ColorDelegate : public QStyledItemDelegate {
public:
    explicit ColorDelegate(DataGridView* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const CellColorRule& rule = grid_->cellColors();
        if (!rule) return;
        const bool selected = option->state & QStyle::State_Selected;
        const std::optional<CellColors> colors = rule(grid_->queryRow(index.row()), selected);
        if (!colors) return;
        if (colors->text.isValid()) {
            option->palette.setColor(QPalette::Text, colors->text);
            option->palette.setColor(QPalette::HighlightedText, colors->text);
        }
        if (colors->background.isValid()) {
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

void DataGridView::setQueryModel(QueryTableModel* model) {
    model_ = model;
    attachModel();
}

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

void DataGridView::attachModel() {
    QObject::disconnect(followConnection_);
    setSortingEnabled(false);
    if (proxy_) {
        proxy_->setSourceModel(model_);
        setModel(proxy_);
        horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        setSortingEnabled(true);
    } else {
        setModel(model_);
        horizontalHeader()->setSortIndicatorShown(false);
    }
    if (model_) followConnection_ = connect(model_, &QueryTableModel::queryOpened, this, &DataGridView::followQuery);
}

int DataGridView::displayRowCount() const { return model() ? model()->rowCount() : 0; }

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

void DataGridView::followQuery() {
    if (!model_ || !model_->query().active() || displayRowCount() == 0) return;
    const int row = displayRow(model_->query().currentRow());
    int column = 0;
    while (column < model()->columnCount() && isColumnHidden(column)) ++column;
    setCurrentIndex(model()->index(row, column < model()->columnCount() ? column : 0));
}

void DataGridView::setColumnsShareWidth(bool on) {
    horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
}

void DataGridView::setCellColors(CellColorRule rule) {
    colors_ = std::move(rule);
    viewport()->update();
}

void DataGridView::keyPressEvent(QKeyEvent* event) {
    if (keyDown && keyDown(*event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    emit gridDoubleClicked();
}

void DataGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    verticalHeader()->viewport()->update();
    if (!current.isValid() || !model_ || !model_->query().active()) return;
    const int row = queryRow(current.row());
    if (row >= 0 && row != model_->query().currentRow()) model_->query().setRecNo(row + 1);
}

}  // namespace platform::grid
