#include "platform/report/data_pipeline.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/core/day_number.h"

namespace platform::report {

double dayNumberOf(const QVariant& value) {
    constexpr double kNoDate = std::numeric_limits<double>::quiet_NaN();
    double day = kNoDate;
    switch (value.typeId()) {
        case QMetaType::UnknownType:
            return kNoDate;
        case QMetaType::QDateTime:
            day = core::toDayNumber(value.toDateTime());
            break;
        case QMetaType::QDate: {
            const QDate date = value.toDate();
            if (!date.isValid()) return kNoDate;
            day = static_cast<double>(core::dayNumber(
                date.year() < 0 ? date.year() + 1 : date.year(), date.month(), date.day()));
            break;
        }
        default:
            if (value.isNull()) return kNoDate;
            day = value.toDouble();
            break;
    }
    return std::isfinite(day) && std::fabs(day) <= core::kDayNumberLimit ? day : kNoDate;
}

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

}  // namespace platform::report
