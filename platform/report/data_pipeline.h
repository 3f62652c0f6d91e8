#pragma once
// The rows a report reads. A report sees its data only through DataPipeline: a fixed set of
// named, typed fields over rows reached by row number (0-based). The pipeline must not change
// while a run of the report is using it (pagination and page drawing read rows again on
// demand).
//
// Values: a Number field holds a QVariant convertible to double (int, qlonglong, double); a
// Text field a QString; a Boolean field a bool; a DateTime field a day number (a double, see
// platform/core/day_number.h), the cheapest to produce and to read: dates are days and carry
// no time zone. A DateTime field holding a QDate or a QDateTime is read as well, by the date
// and time it reads (dayNumberOf). NULL is a null or invalid QVariant in any field.
//
// UI thread only, like the report that reads it.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

namespace platform::report {

enum class FieldKind { Number, Text, DateTime, Boolean };

class DataPipeline {
  public:
    virtual ~DataPipeline() = default;

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    virtual FieldKind fieldKind(int field) const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int field) const = 0;

    // The index of the field called `name` (letter case ignored), or -1.
    int fieldIndex(const QString& name) const;
};

// The day number of a DateTime field's value: a number as it is, a QDate at midnight, a
// QDateTime by its date and time as they read. NaN for NULL and for a value that is no date
// (not finite, beyond platform::core::kDayNumberLimit, an invalid QDate or QDateTime).
double dayNumberOf(const QVariant& value);

// Rows held in memory; for tests, benchmarks and small computed reports.
//
//   MemoryPipeline rows({{"CODE", FieldKind::Number}, {"NAME", FieldKind::Text}});
//   rows.appendRow({1, QStringLiteral("First")});
class MemoryPipeline : public DataPipeline {
  public:
    struct Field {
        QString name;
        FieldKind kind;
    };

    explicit MemoryPipeline(std::vector<Field> fields);

    // `values` has one entry per field, in field order.
    void appendRow(const std::vector<QVariant>& values);
    void reserveRows(int rows);

    int fieldCount() const override;
    QString fieldName(int field) const override;
    FieldKind fieldKind(int field) const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;

  private:
    std::vector<Field> fields_;
    std::vector<QVariant> values_;  // row-major
};

}  // namespace platform::report
