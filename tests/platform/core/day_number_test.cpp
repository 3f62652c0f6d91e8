// Day numbers against calendar dates: both directions, the day before 1899, rounding to the
// second, and values that are no dates.
#include "platform/core/day_number.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>
#include <limits>

using platform::core::fromDayNumber;
using platform::core::toDayNumber;

namespace {

QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms));
}

struct BothWays {
    const char* name;
    QDateTime when;
    double day;
};

// Each fraction is a sum of powers of two, so doubles can be compared exactly. The day is the
// floor and the fraction is added to it: 29/12/1899 06:00 is -1 + 0.25 = -0.75.
const BothWays kBothWays[] = {
    {"day zero", at(1899, 12, 30), 0},
    {"1970 epoch", at(1970, 1, 1), 25569},
    {"time as the fraction", at(2025, 3, 14, 18), 45730.75},
    {"leap day", at(2000, 2, 29, 12), 36585.5},
    {"before 1899 the fraction still counts forward from midnight", at(1899, 12, 29, 6), -0.75},
    {"first day of year 1", at(1, 1, 1), -693593},
    {"Qt's year -1 is the year before 1 (there is no year 0)", at(-1, 12, 31, 12), -693593.5},
};

TEST(DayNumber, ConvertsBothWays) {
    for (const BothWays& c : kBothWays) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toDayNumber(c.when), c.day);
        EXPECT_EQ(fromDayNumber(c.day), c.when);
    }
}

TEST(DayNumber, KeepsWholeSeconds) {
    EXPECT_EQ(toDayNumber(at(2025, 3, 14, 18, 0, 0, 999)), 45730.75) << "milliseconds dropped";
    // One second is 1/86400 of a day, so these offsets are 0.4 and 0.6 of a second on either side
    // of the rounding point.
    EXPECT_EQ(fromDayNumber(45730.5 + 0.4 / 86400), at(2025, 3, 14, 12)) << "rounded down";
    EXPECT_EQ(fromDayNumber(45730.5 + 0.6 / 86400), at(2025, 3, 14, 12, 0, 1)) << "rounded up";
    EXPECT_EQ(fromDayNumber(45731 - 0.4 / 86400), at(2025, 3, 15))
        << "23:59:59.6 carries to the next day";
}

TEST(DayNumber, ValuesThatAreNoDates) {
    // An invalid date must not become 0, which is a real date, 30/12/1899.
    EXPECT_TRUE(std::isnan(toDayNumber(QDateTime())));
    for (double day :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), 1.0e300, -2.0e9}) {
        SCOPED_TRACE(day);
        EXPECT_FALSE(fromDayNumber(day).isValid());
    }
}

// The calendar arithmetic against Qt's own calendar, over six thousand years either side.
TEST(DayNumber, AgreesWithQtsCalendar) {
    const qint64 julianDayZero = QDate(1899, 12, 30).toJulianDay();
    // The step of 997 days shares no factor with 7 or 12, so the samples drift through weekdays
    // and months.
    for (qint64 day = -2400000; day <= 3000000; day += 997) {
        const QDate date = QDate::fromJulianDay(day + julianDayZero);
        // UTC has no clock changes, so midnight exists on every sampled date. ASSERT stops at the
        // first mismatch instead of repeating it thousands of times.
        ASSERT_EQ(toDayNumber(QDateTime(date, QTime(0, 0), Qt::UTC)), static_cast<double>(day))
            << date.toString().toStdString();
        ASSERT_EQ(fromDayNumber(static_cast<double>(day)).date(), date) << day;
    }
}

}  // namespace
