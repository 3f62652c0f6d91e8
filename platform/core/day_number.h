#pragma once
// Day numbers: how the plant database stores DATE values and how the layers above hand
// date-times to each other (query fields and parameters, report rows, spreadsheet cells, the
// clocks). Days since 30/12/1899 00:00 with the time of day as the fraction, counted forward
// from the start of the day also before 1899: the day is the floor, so -0.75 is 29/12/1899
// 06:00 and adding 0.25 is always six hours later. Whole seconds, the precision of a DATE.
//
//   dayNumber(1970, 1, 1) == 25569
//   toDayNumber(QDateTime(QDate(2025, 3, 14), QTime(18, 0))) == 45730.75
//   fromDayNumber(45730.75) == QDateTime(QDate(2025, 3, 14), QTime(18, 0))
//
// The only place that converts between calendar dates and day numbers; everything else calls
// these. Header only: every layer, the embedded database's dialect included, links it.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <cstdint>
#include <limits>

namespace platform::core {

// A date and time of the proleptic Gregorian calendar, counting years astronomically (year 0
// is 1 BC; Qt's QDate has no year 0 and calls it -1).
struct DateParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};

// The day number of midnight of a date (month 1..12, day 1..31): H. Hinnant's days_from_civil,
// counted from 30/12/1899 instead of 01/01/1970.
constexpr int64_t dayNumber(int64_t year, int month, int day) {
    const int64_t y = year - (month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 + 25569;
}

static_assert(dayNumber(1899, 12, 30) == 0);
static_assert(dayNumber(1970, 1, 1) == 25569);
static_assert(dayNumber(2000, 3, 1) - dayNumber(2000, 2, 28) == 2);

// Day numbers whose magnitude is above this are no dates (about 2.7 million years).
inline constexpr double kDayNumberLimit = 1.0e9;

// The date and the time, rounded to the nearest second (23:59:59.6 carries to the next day), of
// a finite day number within ±kDayNumberLimit; callers check the range and say what is wrong.
inline DateParts toParts(double dayNumber) {
    const double whole = std::floor(dayNumber);
    int64_t seconds = std::llround((dayNumber - whole) * 86400.0);
    int64_t z = static_cast<int64_t>(whole);
    if (seconds >= 86400) {
        ++z;
        seconds -= 86400;
    }
    // H. Hinnant's civil_from_days, on days since 01/01/1970.
    z += 719468 - 25569;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    DateParts p;
    p.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    p.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    p.year = static_cast<int>(yearOfEra + era * 400 + (p.month <= 2 ? 1 : 0));
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    return p;
}

inline double fromParts(const DateParts& p) {
    return static_cast<double>(dayNumber(p.year, p.month, p.day)) +
           (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
}

// A valid date-time as a day number, its milliseconds dropped; NaN for an invalid one (a
// parameter bound to NaN is NULL).
inline double toDayNumber(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return std::numeric_limits<double>::quiet_NaN();
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    return fromParts({d.year() < 0 ? d.year() + 1 : d.year(), d.month(), d.day(), t.hour(),
                      t.minute(), t.second()});
}

// The local date-time of a day number; an invalid QDateTime when it is not finite or beyond
// ±kDayNumberLimit.
inline QDateTime fromDayNumber(double dayNumber) {
    if (!std::isfinite(dayNumber) || std::fabs(dayNumber) > kDayNumberLimit) return {};
    const DateParts p = toParts(dayNumber);
    return QDateTime(QDate(p.year <= 0 ? p.year - 1 : p.year, p.month, p.day),
                     QTime(p.hour, p.minute, p.second));
}

}  // namespace platform::core
