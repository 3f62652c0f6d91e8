#pragma once
// Day numbers, the way the plant database stores DATE values: days since 1899-12-30 with the
// time of day as the fraction (0.75 is 18:00). Whole days may be stored as integers.

namespace plantdb {

// Day number of a date of the proleptic Gregorian calendar (month 1..12, day 1..31).
constexpr int dayNumber(int year, int month, int day) {
    // Days since 1970-01-01 (H. Hinnant's days_from_civil), then shifted to 1899-12-30.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 + 25569;
}

static_assert(dayNumber(1899, 12, 30) == 0);
static_assert(dayNumber(1970, 1, 1) == 25569);

// Today's day number by the local clock (whole days).
int today();

}  // namespace plantdb
