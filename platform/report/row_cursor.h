#pragma once
// The order in which band instances follow each other over the rows, independent of pages:
// for each row, the headers of the groups that start there (outermost first), the detail,
// and the footers of the groups that end there (innermost first). A group ends where its
// break field, or that of a group around it, changes between one row and the next.

#include <QVariant>
#include <cstdint>
#include <vector>

namespace platform::report {

class DataPipeline;

enum class Phase : std::uint8_t { GroupHeader, Detail, GroupFooter, End };

// One band instance: the group header or footer of `level` at `row`, or the detail of `row`.
struct Cursor {
    int row = 0;
    Phase phase = Phase::End;
    int level = 0;  // the group level for GroupHeader and GroupFooter

    bool operator==(const Cursor&) const = default;
};

class RowSequence {
  public:
    // `breakFields`: the field index of each group's break field, outermost first. The
    // pipeline may be null (no rows).
    RowSequence(const DataPipeline* pipeline, std::vector<int> breakFields);

    int rowCount() const { return rowCount_; }
    int groupCount() const { return static_cast<int>(breakFields_.size()); }

    // The first band instance; End when there are no rows.
    Cursor first() const;
    // The band instance after `cursor` (End stays End).
    Cursor next(const Cursor& cursor) const;

    // The outermost group level that ends after `row`; groupCount() when none does.
    int endingLevel(int row) const;

  private:
    const DataPipeline* pipeline_;
    std::vector<int> breakFields_;
    int rowCount_;
};

}  // namespace platform::report
