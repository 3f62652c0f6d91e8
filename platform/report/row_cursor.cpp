/*
 * Steps through the band instances of a report one Cursor at a time. next() works from the given
 * cursor and the rows alone and changes nothing in the sequence, so a caller can store a position
 * and continue from it later. endingLevel() compares neighbouring rows and decides both which
 * footers follow a detail and which headers open the next row.
 */
#include "platform/report/row_cursor.h"

#include "platform/report/data_pipeline.h"

namespace platform::report {

RowSequence::RowSequence(const DataPipeline* pipeline, std::vector<int> breakFields)
    : pipeline_(pipeline),
      breakFields_(std::move(breakFields)),
      rowCount_(pipeline ? pipeline->rowCount() : 0) {}

Cursor RowSequence::first() const {
    if (rowCount_ == 0) return Cursor{0, Phase::End, 0};
    return groupCount() > 0 ? Cursor{0, Phase::GroupHeader, 0} : Cursor{0, Phase::Detail, 0};
}

// Levels are tried outermost first, and the last row ends them all. With two break fields and rows
// (A,1), (A,2), (B,2), the results are 1, 0, 0.
int RowSequence::endingLevel(int row) const {
    if (row + 1 >= rowCount_) return 0;
    for (int level = 0; level < groupCount(); ++level) {
        const int field = breakFields_[level];
        if (pipeline_->value(row, field) != pipeline_->value(row + 1, field)) return level;
    }
    return groupCount();
}

Cursor RowSequence::next(const Cursor& c) const {
    const int groups = groupCount();
    switch (c.phase) {
        case Phase::GroupHeader:
            return c.level + 1 < groups ? Cursor{c.row, Phase::GroupHeader, c.level + 1}
                                        : Cursor{c.row, Phase::Detail, 0};
        case Phase::Detail: {
            if (groups > 0 && endingLevel(c.row) < groups)
                return Cursor{c.row, Phase::GroupFooter, groups - 1};
            if (c.row + 1 >= rowCount_) return Cursor{c.row + 1, Phase::End, 0};
            return Cursor{c.row + 1, Phase::Detail, 0};
        }
        case Phase::GroupFooter: {
            const int ending = endingLevel(c.row);
            if (c.level > ending) return Cursor{c.row, Phase::GroupFooter, c.level - 1};
            if (c.row + 1 >= rowCount_) return Cursor{c.row + 1, Phase::End, 0};
            // Groups outside the ending level carry on, so headers restart at that level and not
            // at 0.
            return Cursor{c.row + 1, Phase::GroupHeader, ending};
        }
        case Phase::End:
            return c;
    }
    return c;
}

}  // namespace platform::report
