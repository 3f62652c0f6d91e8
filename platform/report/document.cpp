/*
 * Cuts a report into pages by running the page filler with no page to draw on, saving the cursor
 * and sums at which each page begins. Laying out a page later copies that saved state and runs the
 * same filler again, this time with a page to fill.
 */
#include "platform/report/document.h"

#include "platform/report/page_flow.h"
#include "platform/report/report.h"

namespace platform::report {

Document::Document(const Report& report)
    : report_(report), flow_(std::make_unique<PageFlow>(report)) {
    const FlowState initial = flow_->initialState();
    next_ = initial.cursor;
    nextSums_ = initial.sums;
}

Document::~Document() = default;

int Document::rowCount() const { return flow_->rows().rowCount(); }

int Document::rowsPaginated() const { return finished_ ? rowCount() : next_.row; }

QDateTime Document::printDateTime() const { return flow_->printDateTime(); }

void Document::setPrintDateTime(const QDateTime& when) { flow_->setPrintDateTime(when); }

bool Document::paginate(int rows) {
    // 64-bit arithmetic, because the default INT_MAX added to a row above 0 would overflow int.
    const long long target = static_cast<long long>(next_.row) + rows;
    while (!finished_ && next_.row < target) {
        starts_.push_back(next_);
        startSums_.insert(startSums_.end(), nextSums_.begin(), nextSums_.end());
        FlowState state{next_, std::move(nextSums_)};
        // The page's start is already pushed, so its index is pageCount() - 1.
        flow_->fillPage(state, pageCount() - 1, 0, nullptr);
        next_ = state.cursor;
        nextSums_ = std::move(state.sums);
        finished_ = next_.phase == Phase::End;
    }
    return finished_;
}

PageModel Document::layoutPage(int index) const {
    const size_t sums = static_cast<size_t>(flow_->sumCount());
    // Sums lie page after page: with 3 sums, page 2 takes entries 6 to 8.
    const auto first = startSums_.begin() + static_cast<std::ptrdiff_t>(index * sums);
    FlowState state{starts_.at(index), std::vector<double>(first, first + sums)};
    PageModel page;
    flow_->fillPage(state, index, pageCount(), &page);
    return page;
}

void Document::paintPage(int index, QPainter& painter) const {
    paintPageModel(layoutPage(index), painter);
}

}  // namespace platform::report
