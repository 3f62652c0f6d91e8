/*
 * Fills pages by moving a cursor over group headers, detail rows and group footers and stacking
 * their bands until the next one would cross the bottom limit. The constructor turns field and
 * group names into indexes; fillPage then measures a band, updates the running sums and places the
 * band's elements as page items. Called without a page, it takes the same path but places nothing.
 * The cursor and sums it leaves behind are the start of the following page, so they must always
 * travel together.
 */
#include "platform/report/page_flow.h"

#include <algorithm>
#include <cmath>

#include "platform/core/day_number.h"
#include "platform/report/report.h"

namespace platform::report {

namespace {

// Slack for comparing added-up heights, so that rounding in the doubles does not push a band that
// fits exactly onto the next page.
constexpr double kEpsilon = 1e-6;  // millimetres
// The largest square a check box draws, about the height of a 10-point line: a taller or wider
// box only gives it room, and its caption beside it stays clear of it.
constexpr double kCheckBoxSide = 4.0;  // millimetres

// Fails with the name of the element or group that asked, so the indexes stored by the constructor
// are not negative when there is a pipeline.
int resolveField(const DataPipeline& pipeline, const QString& field, const QString& owner) {
    const int index = pipeline.fieldIndex(field);
    if (index < 0)
        throw ReportError(owner.toStdString() +
                          ": field not found in the data: " + field.toStdString());
    return index;
}

// One entry per group, in level order, so that a position in the list is a group level; -1 fills
// the list when there is no pipeline.
std::vector<int> breakFields(const Report& report) {
    std::vector<int> fields;
    const DataPipeline* pipeline = report.pipeline();
    for (int level = 0; level < report.groupCount(); ++level) {
        const Group& group = report.group(level);
        fields.push_back(pipeline ? resolveField(*pipeline, group.breakField(), group.name()) : -1);
    }
    return fields;
}

// Text without breaks, the empty text included, comes back as one line, so an auto-sized element
// is still one line high. "\r\n" is replaced before a lone '\r'; in the other order "a\r\nb" would
// give three lines instead of two.
QStringList splitLines(const QString& text) {
    if (!text.contains(u'\n') && !text.contains(u'\r')) return {text};
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    return normalized.split(u'\n');
}

// Each axis uses its own resolution: 300 pixels at 3000 dots per metre are 100 mm, and 96 pixels
// with no resolution set are 25.4 mm.
QSizeF naturalSizeMm(const QImage& image) {
    const auto mm = [](int pixels, int dotsPerMeter) {
        return dotsPerMeter > 0 ? pixels * 1000.0 / dotsPerMeter : pixels * 25.4 / 96.0;
    };
    return QSizeF(mm(image.width(), image.dotsPerMeterX()),
                  mm(image.height(), image.dotsPerMeterY()));
}

// The result may be larger than the box when proportions are not kept; the clip set by placeBand
// cuts off the excess.
QRectF imageTarget(const Image& element, const QRectF& box) {
    const QImage& image = element.image();
    if (image.isNull() || (element.stretch() && !element.keepAspect())) return box;
    QSizeF size = naturalSizeMm(image);
    const bool tooLarge = size.width() > box.width() || size.height() > box.height();
    // With stretch the picture is also enlarged to the box; without it, it is only ever shrunk. A
    // picture of 80 x 40 mm in a box of 40 x 40 mm becomes 40 x 20 mm.
    if (element.keepAspect() && (element.stretch() || tooLarge))
        size.scale(box.size(), Qt::KeepAspectRatio);
    QRectF target(box.topLeft(), size);
    if (element.center()) target.moveCenter(box.center());
    return target;
}

// Whether a date-time pattern shows the day alone: none of the letters of the time tokens (h, n,
// s, z, am/pm, a/p), quoted text included. Empty: the report's formats, with the time of day.
bool showsDayOnly(QStringView pattern) {
    if (pattern.isEmpty()) return false;
    // Erring towards false is harmless: it only stops dateText from sharing one text among the
    // times of a day. A wrong true would print one row's time for another.
    for (const QChar c : pattern)
        if (QStringView(u"hHnNsSzZaApP").contains(c)) return false;
    return true;
}

// The segment is a rectangle with no height or no width, running between two corners of the box.
QRectF lineSegment(const Line& line, const QRectF& box) {
    switch (line.position()) {
        case Line::Position::Top:
            return QRectF(box.left(), box.top(), box.width(), 0);
        case Line::Position::Bottom:
            return QRectF(box.left(), box.bottom(), box.width(), 0);
        case Line::Position::Left:
            return QRectF(box.left(), box.top(), 0, box.height());
        case Line::Position::Right:
            return QRectF(box.right(), box.top(), 0, box.height());
    }
    return box;
}

}  // namespace

// The break fields are resolved in the initializer list, so an unknown one throws before any
// element is looked at. Sums and fields are then looked up by element address, which is why the
// bands must keep their elements while this object lives. The locale's separators are read once,
// so all pages of the run agree.
PageFlow::PageFlow(const Report& report)
    : report_(report),
      rows_(report.pipeline(), breakFields(report)),
      separators_(NumberSeparators::fromDefaultLocale()),
      printDateTime_(QDateTime::currentDateTime()) {
    const DataPipeline* pipeline = report.pipeline();
    for (const Band* band : report.bands()) {
        for (const auto& element : band->elements()) {
            if (const auto* sum = dynamic_cast<const Sum*>(element.get())) {
                // No group has level -1, so advanceSums never resets such a sum.
                int resetLevel = -1;
                if (!sum->resetGroup().isEmpty()) {
                    resetLevel = report.groupLevel(sum->resetGroup());
                    if (resetLevel < 0)
                        throw ReportError(sum->name().toStdString() + ": reset group not found: " +
                                          sum->resetGroup().toStdString());
                }
                const int field =
                    pipeline ? resolveField(*pipeline, sum->fieldName(), sum->name()) : -1;
                // The slot number is the size before the push: the first sum gets 0, the second 1.
                // The same number indexes the sums in FlowState.
                sumOf_[sum] = static_cast<int>(sums_.size());
                sums_.push_back(SumSlot{field, resetLevel});
            } else if (const auto* data = dynamic_cast<const DataField*>(element.get())) {
                if (pipeline)
                    fieldOf_[data] = resolveField(*pipeline, data->fieldName(), data->name());
            } else if (const auto* box = dynamic_cast<const CheckBox*>(element.get())) {
                // A check box without a field name stays out of the map, and placeBand then uses
                // its own checked state.
                if (pipeline && !box->fieldName().isEmpty())
                    fieldOf_[box] = resolveField(*pipeline, box->fieldName(), box->name());
            }
        }
    }
}

// One zero per slot, in slot order; sums copied from page to page keep this length.
FlowState PageFlow::initialState() const {
    return FlowState{rows_.first(), std::vector<double>(sums_.size(), 0.0)};
}

const Band* PageFlow::bandAt(const Cursor& cursor) const {
    switch (cursor.phase) {
        case Phase::GroupHeader:
            return &report_.group(cursor.level).header();
        case Phase::Detail:
            return &report_.detail();
        case Phase::GroupFooter:
            return &report_.group(cursor.level).footer();
        case Phase::End:
            return nullptr;
    }
    return nullptr;
}

// The band grows by the largest growth among its stretching texts, not by their total. In a 10 mm
// band, a 4 mm box holding three lines of 4 mm grows by 8 mm and makes the band 18 mm high. Text
// that needs less than its box gives a negative growth, which the maximum ignores. A hidden band
// takes no space.
double PageFlow::bandHeight(const Band* band, const Context& context) {
    if (!band || !band->isVisible()) return 0.0;
    double height = band->height();
    for (const auto& element : band->elements()) {
        const auto* text = dynamic_cast<const TextElement*>(element.get());
        // Auto-sized text is passed over even with wrap and stretch on, because placeText looks at
        // neither in that case.
        if (!text || !text->isVisible() || !text->wordWrap() || !text->stretch() ||
            text->autoSize())
            continue;
        const QRectF box = text->rect();
        const int lines = metrics_.wrap(text->font(), textOf(*text, context), box.width()).size();
        const double grown = lines * metrics_.lineHeight(text->font()) - box.height();
        height = std::max(height, band->height() + grown);
    }
    return height;
}

// Adds up the bands from a group's header to the footer of the same level, inner groups included.
// It stops once the total passes the bound, so a result above the bound says only that the group
// does not fit, not how high it is. The cursor is a copy; the caller's position stays put.
double PageFlow::groupHeight(Cursor from, const std::vector<double>& sums, double bound) {
    const int level = from.level;
    Context context{from.row, &sums, 0, 0};
    double total = 0.0;
    for (Cursor c = from; c.phase != Phase::End; c = rows_.next(c)) {
        context.row = c.row;
        total += bandHeight(bandAt(c), context);
        if (total > bound) break;
        if (c.phase == Phase::GroupFooter && c.level == level) break;
    }
    return total;
}

// A group header clears the sums that reset at its level and a detail row adds its values; footers
// change nothing, so they print the finished total. With 10 and 20 in one group and 30 in the
// next, a sum reset by that group reads 10, 30, 30 on the detail rows.
void PageFlow::advanceSums(const Cursor& cursor, std::vector<double>& sums) const {
    if (cursor.phase == Phase::GroupHeader) {
        for (size_t i = 0; i < sums_.size(); ++i)
            if (sums_[i].resetLevel == cursor.level) sums[i] = 0.0;
    } else if (cursor.phase == Phase::Detail) {
        const DataPipeline* pipeline = report_.pipeline();
        for (size_t i = 0; i < sums_.size(); ++i) {
            const QVariant value = pipeline->value(cursor.row, sums_[i].field);
            if (value.isValid() && !value.isNull()) sums[i] += value.toDouble();
        }
    }
}

// The state is both input and output: on return its cursor stands on the first band not placed
// here, or at the end. A null page means counting only. Band heights are measured either way,
// since the breaks depend on them.
void PageFlow::fillPage(FlowState& state, int pageIndex, int pageCount, PageModel* page) {
    const PageSetup& setup = report_.page();
    if (page) {
        page->index = pageIndex;
        page->pageCount = pageCount;
        page->size = setup.pageSize();
        page->items.clear();
    }
    // A report without rows prints one blank page.
    if (state.cursor.phase == Phase::End) return;

    const QRectF area = setup.printableRect();
    const Band& header = report_.header();
    const Band& summary = report_.pageSummary();
    const Band& footer = report_.footer();
    // Points at the live sums instead of copying them, so each change made by advanceSums shows in
    // the texts placed after it.
    Context context{state.cursor.row, &state.sums, pageIndex, pageCount};

    const double bodyTop = area.top() + bandHeight(&header, context);
    const double footerTop = area.bottom() - bandHeight(&footer, context);
    // The room for the page summary is set aside from the start, as the last band is not known in
    // advance. With a printable area from 10 to 287 mm, a 20 mm header, a 10 mm footer and a 7 mm
    // summary, the body runs from 30 to 270 mm.
    const double limit = footerTop - bandHeight(&summary, context);
    if (page && header.isVisible()) placeBand(header, area.top(), context, *page);

    double y = bodyTop;
    // Two separate marks: placedAny is set by the first band with any height, while atTop survives
    // group headers and ends with the first detail or footer that has height.
    bool placedAny = false;
    bool atTop = true;
    int lastRow = state.cursor.row;
    while (state.cursor.phase != Phase::End) {
        const Cursor cursor = state.cursor;
        const Band* band = bandAt(cursor);
        context.row = cursor.row;
        // A group kept together that does not fit in the rest of the page starts on the next
        // one; one that starts at the top of a page (under nothing but the headers of the groups
        // around it) runs on over as many pages as it needs.
        if (!atTop && cursor.phase == Phase::GroupHeader &&
            report_.group(cursor.level).keepTogether()) {
            const double rest = limit - y;
            // With 50 mm left, a 20 mm header and rows of 20 mm, measuring stops at 60 mm and the
            // group moves on. Breaking here leaves the cursor on the header, so the next page
            // meets it again.
            if (groupHeight(cursor, state.sums, rest + kEpsilon) > rest + kEpsilon) break;
        }
        const double height = bandHeight(band, context);
        // The first band with height is placed even when it is taller than the body. Otherwise the
        // page would end without moving the cursor, and pagination would repeat it for ever.
        if (placedAny && y + height > limit + kEpsilon) break;

        // Comes after both breaks, or a row left for the next page would be added twice, and
        // before placing, so that a detail row prints sums that include itself. Rows of a hidden
        // detail band are counted too.
        advanceSums(cursor, state.sums);
        if (page && height > 0.0) placeBand(*band, y, context, *page);
        y += height;
        placedAny = placedAny || height > 0.0;
        atTop = atTop && (height <= 0.0 || cursor.phase == Phase::GroupHeader);
        lastRow = cursor.row;
        state.cursor = rows_.next(cursor);
    }

    if (page) {
        // The cursor has already moved past this page, so the summary and footer take their field
        // values from the last row placed on it.
        context.row = lastRow;
        // The summary follows directly under the last band. With a limit of 270 mm it goes to 250
        // when the body ends there, and to 270 when an oversized band ran down to 300, which keeps
        // it off the footer.
        if (summary.isVisible()) placeBand(summary, std::min(y, limit), context, *page);
        if (footer.isVisible()) placeBand(footer, footerTop, context, *page);
    }
}

// Shifts each visible element from band to page coordinates and appends one item for it, in band
// order. Text takes its own route through placeText; the other kinds are clipped to their box.
void PageFlow::placeBand(const Band& band, double top, const Context& context, PageModel& page) {
    const QPointF origin(report_.page().printableRect().left(), top);
    for (const auto& owned : band.elements()) {
        const Element& element = *owned;
        if (!element.isVisible()) continue;
        const QRectF box = element.rect().translated(origin);
        if (const auto* text = dynamic_cast<const TextElement*>(&element)) {
            placeText(*text, textOf(element, context), box, page);
            continue;
        }
        PageItem item;
        item.name = element.name();
        item.kind = element.kind();
        item.clip = box;
        switch (element.kind()) {
            case ElementKind::Image: {
                const auto& image = static_cast<const Image&>(element);
                item.rect = imageTarget(image, box);
                item.image = image.image();
                break;
            }
            case ElementKind::Line: {
                const auto& line = static_cast<const Line&>(element);
                item.rect = lineSegment(line, box);
                item.weight = line.weight();
                item.penColor = line.color();
                break;
            }
            case ElementKind::Rectangle: {
                const auto& rectangle = static_cast<const Rectangle&>(element);
                item.rect = box;
                item.weight = rectangle.weight();
                item.penColor = rectangle.penColor();
                item.fillColor = rectangle.fillColor();
                break;
            }
            case ElementKind::CheckBox: {
                const auto& check = static_cast<const CheckBox&>(element);
                // The square is centred vertically: a box of 10 x 6 mm gets a 4 mm square 1 mm
                // below its top, and one 3 mm high gets a 3 mm square.
                const double side = std::min({box.width(), box.height(), kCheckBoxSide});
                item.rect = QRectF(box.left(), box.top() + (box.height() - side) / 2, side, side);
                item.weight = 0.75;
                item.penColor = check.color();
                // The row decides only when a field was resolved and there is a row; a null value
                // then counts as not ticked.
                const auto field = fieldOf_.find(&check);
                item.checked = field != fieldOf_.end() && context.row >= 0
                                   ? report_.pipeline()->value(context.row, field->second).toBool()
                                   : check.isChecked();
                break;
            }
            // Text kinds never get here, as they were handled before the switch.
            default:
                break;
        }
        page.items.push_back(std::move(item));
    }
}

// Stores the text already cut into lines, each with its own rectangle, so the painter need not
// break it again. Auto-sized text derives its rectangle from the lines; other text derives its
// lines from the box.
void PageFlow::placeText(const TextElement& element, const QString& text, const QRectF& box,
                         PageModel& page) {
    PageItem item;
    item.name = element.name();
    item.kind = element.kind();
    item.text = text;
    item.font = element.font();
    item.alignment = element.alignment();
    const double lineHeight = metrics_.lineHeight(element.font());

    if (element.autoSize()) {
        const QStringList lines = splitLines(text);
        double width = 0.0;
        for (const QString& line : lines) width = std::max(width, metrics_.width(item.font, line));
        // The width changes but the anchor stays. For a box from 100 to 120 mm and text 30 mm
        // wide, the left edge is 100 when left-aligned, 90 when right-aligned and 95 when centred.
        double left = box.left();
        if (element.alignment() & Qt::AlignRight) left = box.right() - width;
        if (element.alignment() & Qt::AlignHCenter) left = box.center().x() - width / 2;
        item.rect = QRectF(left, box.top(), width, lines.size() * lineHeight);
        // No clip: the box is the text's own measure.
        for (int i = 0; i < lines.size(); ++i)
            item.lines.push_back(
                {lines[i], QRectF(left, box.top() + i * lineHeight, width, lineHeight), {}});
    } else {
        const QStringList lines =
            element.wordWrap() ? metrics_.wrap(item.font, text, box.width()) : splitLines(text);
        QRectF rect = box;
        if (element.wordWrap() && element.stretch())
            rect.setHeight(std::max(box.height(), lines.size() * lineHeight));
        item.rect = rect;
        item.clip = rect;
        for (int i = 0; i < lines.size(); ++i) {
            const double top = rect.top() + i * lineHeight;
            // The first line stays even if the box is lower than a line. In a 10 mm box with 4 mm
            // lines, those starting at 0, 4 and 8 mm are kept, the last one cut by the clip, and
            // the one at 12 mm is dropped.
            if (i > 0 && top >= rect.bottom() - kEpsilon) break;  // below a fixed box
            const QRectF box(rect.left(), top, rect.width(), lineHeight);
            item.lines.push_back(
                {lines[i], box, metrics_.ink(item.font, lines[i], box, item.alignment)});
        }
    }
    page.items.push_back(std::move(item));
}

// Serves both bandHeight and placeBand, so text is measured and placed by the same rules. Fields
// depend on the row in the context, sums on its running totals, and page numbers on its index and
// count.
QString PageFlow::textOf(const Element& element, const Context& context) const {
    switch (element.kind()) {
        case ElementKind::Label:
            return static_cast<const Label&>(element).caption();
        case ElementKind::DataField: {
            const auto& data = static_cast<const DataField&>(element);
            const auto field = fieldOf_.find(&data);
            // No pipeline, or a row outside the data, gives the empty text.
            if (field == fieldOf_.end() || context.row < 0 || context.row >= rows_.rowCount())
                return {};
            return fieldText(field->second, context.row, data.displayFormat());
        }
        case ElementKind::Sum: {
            const auto& sum = static_cast<const Sum&>(element);
            // A sum added to a band after construction has no slot, and at() throws for it.
            const double value = (*context.sums)[sumOf_.at(&sum)];
            return sum.displayFormat().isEmpty()
                       ? formatPlainNumber(value, separators_)
                       : formatFloat(value, sum.displayFormat(), separators_);
        }
        case ElementKind::SystemValue: {
            const auto& system = static_cast<const SystemValue&>(element);
            switch (system.valueKind()) {
                case SystemValueKind::PrintDateTime: {
                    const QString pattern = system.displayFormat().isEmpty()
                                                ? report_.dateFormat() + u' ' + report_.timeFormat()
                                                : system.displayFormat();
                    return formatDateTime(printDateTime_, pattern);
                }
                case SystemValueKind::PageNumber:
                    return QString::number(context.pageIndex + 1);
                case SystemValueKind::PageCount:
                    return QString::number(context.pageCount);
                case SystemValueKind::PageNumberOfCount:
                    return QStringLiteral("Page %1 of %2")
                        .arg(context.pageIndex + 1)
                        .arg(context.pageCount);
            }
            return {};
        }
        default:
            return {};
    }
}

// A null value prints as nothing whatever the format, which sets it apart from 0. The kind of the
// field, not the type of the value, chooses the formatting.
QString PageFlow::fieldText(int field, int row, const QString& displayFormat) const {
    const DataPipeline& pipeline = *report_.pipeline();
    const QVariant value = pipeline.value(row, field);
    if (!value.isValid() || value.isNull()) return {};
    switch (pipeline.fieldKind(field)) {
        case FieldKind::Number: {
            const double number = value.toDouble();
            return displayFormat.isEmpty() ? formatPlainNumber(number, separators_)
                                           : formatFloat(number, displayFormat, separators_);
        }
        case FieldKind::DateTime:
            return dateText(field, dayNumberOf(value), displayFormat);
        case FieldKind::Boolean:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case FieldKind::Text:
            break;
    }
    return value.toString();
}

// Keeps the texts already made for each field, since date columns tend to repeat their values.
// This const method changes that store, so calls must not run in parallel.
QString PageFlow::dateText(int field, double day, const QString& displayFormat) const {
    // NaN does not equal itself and so cannot serve as a key in the table.
    if (std::isnan(day)) return {};
    if (dateTexts_.size() <= static_cast<size_t>(field)) dateTexts_.resize(field + 1);
    DateTexts& table = dateTexts_[field];
    constexpr size_t kMostTexts = 4096;
    // Stored texts hold only for the three formats they were made with, and a change in one
    // empties the field's table. Reaching the cap empties it as well, which bounds the memory for
    // data with many distinct times.
    if (table.display != displayFormat || table.date != report_.dateFormat() ||
        table.time != report_.timeFormat() || table.texts.size() >= kMostTexts) {
        table.display = displayFormat;
        table.date = report_.dateFormat();
        table.time = report_.timeFormat();
        table.daysOnly = showsDayOnly(displayFormat);
        table.texts.clear();
    }
    // A day number read as it is: no time zone, so no day is lost to a clock change.
    const core::DateParts p = core::toParts(day);
    // With a pattern that shows the day alone, all times of one day share a single entry;
    // otherwise each distinct time has its own.
    const double key =
        table.daysOnly ? static_cast<double>(core::dayNumber(p.year, p.month, p.day)) : day;
    const auto known = table.texts.find(key);
    if (known != table.texts.end()) return known->second;

    // QDate has no year 0 and calls the year before 1 AD -1, so year 0 becomes -1 and -4 becomes
    // -5.
    const QDate date(p.year <= 0 ? p.year - 1 : p.year, p.month, p.day);
    const QTime time(p.hour, p.minute, p.second);
    QString text;
    if (!displayFormat.isEmpty())
        text = formatDateTime(date, time, displayFormat);
    else if (time == QTime(0, 0))
        text = formatDateTime(date, time, table.date);
    else
        text = formatDateTime(date, time, table.date + u' ' + table.time);
    table.texts.emplace(key, text);
    return text;
}

}  // namespace platform::report
