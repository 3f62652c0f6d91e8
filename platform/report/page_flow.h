#pragma once
// Page breaking and band placement, shared by pagination (which only counts) and page
// layout (which also places the elements): both run fillPage from the same page start, so a
// page laid out on demand is the page that pagination counted.
//
// A page: the header at the top margin; then group headers, details and group footers as long
// as they fit above the space kept for the page summary; the page summary directly below the
// last of them; the footer at the bottom margin. A band that does not fit on an empty page is
// placed anyway and clipped by the page.

#include <QDateTime>
#include <unordered_map>
#include <vector>

#include "platform/report/display_format.h"
#include "platform/report/page_model.h"
#include "platform/report/row_cursor.h"
#include "platform/report/text_metrics.h"

namespace platform::report {

class Band;
class Report;
class TextElement;

// Where the flow of bands stands: the next band instance and the sums so far (one per Sum
// element of the report, in PageFlow's order).
struct FlowState {
    Cursor cursor;
    std::vector<double> sums;
};

class PageFlow {
  public:
    // Resolves every field and group name of `report` against its pipeline; ReportError for
    // a name that does not resolve. The report must not change its bands while the flow lives;
    // element properties may change.
    explicit PageFlow(const Report& report);

    const RowSequence& rows() const { return rows_; }
    int sumCount() const { return static_cast<int>(sums_.size()); }
    FlowState initialState() const;

    // Fills one page starting at `state` and leaves `state` at the start of the next page
    // (cursor End after the last). With `page`, also lays the page out into it.
    void fillPage(FlowState& state, int pageIndex, int pageCount, PageModel* page);

    void setPrintDateTime(const QDateTime& when) { printDateTime_ = when; }
    QDateTime printDateTime() const { return printDateTime_; }

  private:
    struct SumSlot {
        int field;
        int resetLevel;  // -1: never reset
    };
    struct Context {
        int row;  // -1: none
        const std::vector<double>* sums;
        int pageIndex;
        int pageCount;
    };

    const Band* bandAt(const Cursor& cursor) const;
    double bandHeight(const Band* band, const Context& context);
    double groupHeight(Cursor from, const std::vector<double>& sums, double bound);
    void advanceSums(const Cursor& cursor, std::vector<double>& sums) const;

    void placeBand(const Band& band, double top, const Context& context, PageModel& page);
    void placeText(const TextElement& element, const QString& text, const QRectF& box,
                   PageModel& page);
    QString textOf(const Element& element, const Context& context) const;
    QString fieldText(int field, int row, const QString& displayFormat) const;
    QString dateText(int field, double day, const QString& displayFormat) const;

    const Report& report_;
    RowSequence rows_;
    std::unordered_map<const Element*, int> fieldOf_;  // data fields and check boxes
    std::unordered_map<const Element*, int> sumOf_;    // index into sums_
    std::vector<SumSlot> sums_;
    // The texts of date fields by day number, one table per field: a report shows few distinct
    // days, each formatted once. A table holds the formats it was made with and starts again
    // when they change, or when it grows past a bound (date-times that all differ).
    struct DateTexts {
        QString display, date, time;
        bool daysOnly = false;  // the display format shows no time: texts by day
        std::unordered_map<double, QString> texts;
    };
    mutable std::vector<DateTexts> dateTexts_;
    NumberSeparators separators_;
    QDateTime printDateTime_;
    TextMetrics metrics_;
};

}  // namespace platform::report
