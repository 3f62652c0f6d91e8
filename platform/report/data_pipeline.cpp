#include "platform/report/data_pipeline.h"

#include <cmath>
#include <stdexcept>

namespace platform::report {

int DataPipeline::fieldIndex(const QString& name) const {
    for (int i = 0; i < fieldCount(); ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

MemoryPipeline::MemoryPipeline(std::vector<Field> fields) : fields_(std::move(fields)) {}

void MemoryPipeline::appendRow(const std::vector<QVariant>& values) {
    if (values.size() != fields_.size())
        throw std::invalid_argument("MemoryPipeline: a row needs one value per field");
    values_.insert(values_.end(), values.begin(), values.end());
}

void MemoryPipeline::reserveRows(int rows) {
    values_.reserve(static_cast<size_t>(rows) * fields_.size());
}

int MemoryPipeline::fieldCount() const { return static_cast<int>(fields_.size()); }

QString MemoryPipeline::fieldName(int field) const { return fields_.at(field).name; }

FieldKind MemoryPipeline::fieldKind(int field) const { return fields_.at(field).kind; }

int MemoryPipeline::rowCount() const {
    return fields_.empty() ? 0 : static_cast<int>(values_.size() / fields_.size());
}

QVariant MemoryPipeline::value(int row, int field) const {
    return values_.at(static_cast<size_t>(row) * fields_.size() + field);
}

namespace {
const QDateTime& dayZero() {
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}
constexpr double kMsPerDay = 86400000.0;
}  // namespace

QDateTime dateTimeFromDayNumber(double days) {
    // The fraction is the time of day also for negative day numbers (before 1899).
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    const QDate date = dayZero().date().addDays(static_cast<qint64>(whole));
    const auto ms = static_cast<int>(std::llround(fraction * kMsPerDay));
    return QDateTime(date, QTime(0, 0)).addMSecs(ms);
}

double dayNumberFromDateTime(const QDateTime& value) {
    const qint64 days = dayZero().date().daysTo(value.date());
    const double fraction = value.time().msecsSinceStartOfDay() / kMsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

}  // namespace platform::report
