#pragma once
// Display formats of report values: numbers by a picture such as "#,0.00;(#,0.00)" and
// date-times by a pattern such as "dd/mm/yyyy h:nn". Plain functions, no state.
//
// Number pictures: up to three sections separated by ';' (positive; negative; zero). In a
// section, '0' is a digit always shown, '#' a digit shown when significant, '.' the decimal
// separator, ',' anywhere before the decimal separator switches thousands grouping on; text
// in single or double quotes and any other character is copied. A value is rounded half away
// from zero to the number of decimal places of its section, working on its shortest decimal
// form of 15 significant digits (so 1.005 counts as 1.005, not as 1.00499999...). A negative
// value uses the negative section without a minus sign of its own; without one, the first
// section with a leading '-'. A value that rounds to zero uses the zero section, or the first
// section without a sign. An empty negative or zero section means the first section.
//
// Date-time patterns (tokens in any letter case): d dd ddd dddd, m mm mmm mmmm (minutes when
// the previous token was an hour), yy yyyy, h hh, n nn (minutes), s ss, z zzz, am/pm and a/p
// (12-hour clock), '/' the date separator, ':' the time separator, quoted text. Day and month
// names follow QLocale(). An invalid date-time formats as the empty text.

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace platform::report {

struct NumberSeparators {
    QString decimal = QStringLiteral(".");
    QString thousands = QStringLiteral(",");

    // The separators of QLocale() at the time of the call.
    static NumberSeparators fromDefaultLocale();
};

struct DateSeparators {
    QChar date = u'/';
    QChar time = u':';
};

QString formatFloat(double value, QStringView picture, const NumberSeparators& separators);
// With the separators of QLocale().
QString formatFloat(double value, QStringView picture);

QString formatDateTime(const QDateTime& value, QStringView pattern,
                       const DateSeparators& separators = {});
// A date and a time of day as they read, with no time zone (a day number's; see
// platform/core/day_number.h). An invalid date formats as the empty text.
QString formatDateTime(QDate date, QTime time, QStringView pattern,
                       const DateSeparators& separators = {});

// A number without a picture: up to 15 significant digits, no grouping, the locale's decimal
// separator (1234.5 -> "1234.5", 0.1 + 0.2 -> "0.3").
QString formatPlainNumber(double value, const NumberSeparators& separators);

}  // namespace platform::report
