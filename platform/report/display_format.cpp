#include "platform/report/display_format.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <vector>

namespace platform::report {

NumberSeparators NumberSeparators::fromDefaultLocale() {
    QLocale locale;
    return NumberSeparators{locale.decimalPoint(), locale.groupSeparator()};
}

namespace {

constexpr int kSignificantDigits = 15;

// One section of a number picture, reduced to what shapes the digits.
struct NumberSection {
    QString prefix;
    QString suffix;
    int integerZeros = 0;  // '0' placeholders before the decimal separator
    int minDecimals = 0;   // decimal places up to the last '0' after the separator
    int maxDecimals = 0;   // all placeholders after the separator
    bool grouping = false;
};

QList<QStringView> splitSections(QStringView picture) {
    QList<QStringView> sections;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(picture.mid(start, i - start));
            start = i + 1;
        }
    }
    sections.append(picture.mid(start));
    return sections;
}

NumberSection parseSection(QStringView text) {
    NumberSection section;
    bool seenPlaceholder = false;
    bool afterPoint = false;
    int decimalsSeen = 0;
    QString pendingLiteral;  // literal text after the last placeholder seen so far
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            } else {
                pendingLiteral += c;
            }
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        const bool placeholder = c == u'0' || c == u'#';
        const bool numberChar = placeholder || c == u'.' || c == u',';
        if (!numberChar) {
            pendingLiteral += c;
            continue;
        }
        if (!seenPlaceholder) {
            section.prefix = pendingLiteral;
            seenPlaceholder = true;
        }
        // Literal text between placeholders has no place of its own here: it is dropped.
        pendingLiteral.clear();
        if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            if (!afterPoint) section.grouping = true;
        } else if (afterPoint) {
            ++decimalsSeen;
            if (c == u'0') section.minDecimals = decimalsSeen;
        } else if (c == u'0') {
            ++section.integerZeros;
        }
    }
    if (seenPlaceholder) {
        section.suffix = pendingLiteral;
    } else {
        section.prefix = pendingLiteral;
    }
    section.maxDecimals = decimalsSeen;
    return section;
}

// The digits of |value| rounded half away from zero to `decimals` places: integer digits
// (without leading zeros, possibly empty) and exactly `decimals` fraction digits.
struct RoundedDigits {
    QString integer;
    QString fraction;
    bool isZero() const {
        for (QChar c : integer + fraction)
            if (c != u'0') return false;
        return true;
    }
};

RoundedDigits roundDigits(double value, int decimals) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, kSignificantDigits - 1);
    // "d.dddddddddddddde+XX"
    std::string text(buffer, result.ptr);
    const auto ePos = text.find('e');
    const int exponent = std::stoi(text.substr(ePos + 1));
    std::string significant = text.substr(0, 1) + text.substr(2, ePos - 2);

    // Digit k of `significant` has the place value 10^(exponent - k). Keep the places down to
    // 10^-decimals, i.e. indices 0 .. exponent + decimals.
    const int lastKept = exponent + decimals;
    std::vector<int> digits;
    for (int k = 0; k <= lastKept; ++k)
        digits.push_back(k < static_cast<int>(significant.size()) ? significant[k] - '0' : 0);
    const int next = lastKept + 1;
    const bool roundUp =
        next >= 0 && next < static_cast<int>(significant.size()) && significant[next] >= '5';
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[i] == 9) digits[i--] = 0;
        if (i >= 0) {
            ++digits[i];
        } else {
            digits.insert(digits.begin(), 1);
        }
    }
    // Pad on the left so that at least the fraction digits are present.
    while (static_cast<int>(digits.size()) < decimals) digits.insert(digits.begin(), 0);

    RoundedDigits rounded;
    const int integerCount = static_cast<int>(digits.size()) - decimals;
    for (int i = 0; i < static_cast<int>(digits.size()); ++i) {
        const QChar c(u'0' + digits[i]);
        if (i < integerCount) {
            if (!rounded.integer.isEmpty() || digits[i] != 0) rounded.integer += c;
        } else {
            rounded.fraction += c;
        }
    }
    return rounded;
}

QString groupThousands(const QString& digits, const QString& separator) {
    QString grouped;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) grouped += separator;
        grouped += digits[i];
    }
    return grouped;
}

QString applySection(const NumberSection& section, const RoundedDigits& digits,
                     const NumberSeparators& separators) {
    QString integer = digits.integer;
    while (integer.size() < section.integerZeros) integer.prepend(u'0');
    if (section.grouping) integer = groupThousands(integer, separators.thousands);

    QString fraction = digits.fraction;
    while (fraction.size() > section.minDecimals && fraction.endsWith(u'0')) fraction.chop(1);

    QString out = section.prefix + integer;
    if (!fraction.isEmpty()) out += separators.decimal + fraction;
    return out + section.suffix;
}

}  // namespace

QString formatFloat(double value, QStringView picture, const NumberSeparators& separators) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (picture.isEmpty()) return formatPlainNumber(value, separators);

    const QList<QStringView> sections = splitSections(picture);
    const NumberSection first = parseSection(sections[0]);
    const bool hasNegative = sections.size() > 1 && !sections[1].isEmpty();
    const bool hasZero = sections.size() > 2 && !sections[2].isEmpty();

    const bool negative = value < 0;
    const NumberSection chosen = negative && hasNegative ? parseSection(sections[1]) : first;
    const RoundedDigits digits = roundDigits(value, chosen.maxDecimals);
    if (digits.isZero()) {
        if (hasZero) {
            const NumberSection zero = parseSection(sections[2]);
            return applySection(zero, roundDigits(0.0, zero.maxDecimals), separators);
        }
        return applySection(first, roundDigits(0.0, first.maxDecimals), separators);
    }
    const QString text = applySection(chosen, digits, separators);
    return negative && !hasNegative ? u'-' + text : text;
}

QString formatFloat(double value, QStringView picture) {
    return formatFloat(value, picture, NumberSeparators::fromDefaultLocale());
}

QString formatPlainNumber(double value, const NumberSeparators& separators) {
    // Whole numbers (codes, counts) print their digits alone, as 'g' prints them below 1e15.
    if (value != 0 && std::fabs(value) < 1e15 && value == std::floor(value))
        return QString::number(static_cast<qlonglong>(value));
    QString text = QString::number(value, 'g', kSignificantDigits);
    text.replace(u'.', separators.decimal);
    return text;
}

namespace {

QString padded(int value, int width) { return QString::number(value).rightJustified(width, u'0'); }

bool startsWithNoCase(QStringView text, qsizetype at, QStringView token) {
    return text.mid(at, token.size()).compare(token, Qt::CaseInsensitive) == 0;
}

bool usesTwelveHourClock(QStringView pattern) {
    for (qsizetype i = 0; i < pattern.size(); ++i)
        if (startsWithNoCase(pattern, i, u"am/pm") || startsWithNoCase(pattern, i, u"a/p"))
            return true;
    return false;
}

}  // namespace

QString formatDateTime(const QDateTime& value, QStringView pattern,
                       const DateSeparators& separators) {
    if (!value.isValid()) return {};
    return formatDateTime(value.date(), value.time(), pattern, separators);
}

QString formatDateTime(QDate date, QTime time, QStringView pattern,
                       const DateSeparators& separators) {
    if (!date.isValid()) return {};
    const bool twelveHour = usesTwelveHourClock(pattern);

    QString out;
    bool lastWasHour = false;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (startsWithNoCase(pattern, i, u"am/pm")) {
            const bool pm = time.hour() >= 12;
            const bool upper = c.isUpper();
            out += pm ? (upper ? u"PM" : u"pm") : (upper ? u"AM" : u"am");
            i += 5;
            continue;
        }
        if (startsWithNoCase(pattern, i, u"a/p")) {
            const bool pm = time.hour() >= 12;
            out += c.isUpper() ? (pm ? u'P' : u'A') : (pm ? u'p' : u'a');
            i += 3;
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype count = 1;
        while (i + count < pattern.size() && pattern[i + count].toLower() == lower) ++count;
        bool isHour = false;
        switch (lower.unicode()) {
            case u'd':
                if (count == 1)
                    out += QString::number(date.day());
                else if (count == 2)
                    out += padded(date.day(), 2);
                else if (count == 3)
                    out += QLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat);
                else
                    out += QLocale().dayName(date.dayOfWeek(), QLocale::LongFormat);
                break;
            case u'm':
                if (lastWasHour && count <= 2) {
                    out += count == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
                } else if (count == 1) {
                    out += QString::number(date.month());
                } else if (count == 2) {
                    out += padded(date.month(), 2);
                } else {
                    out += QLocale().monthName(
                        date.month(), count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
                }
                break;
            case u'y':
                out += count <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
                break;
            case u'h': {
                int hour = time.hour();
                if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
                out += count == 1 ? QString::number(hour) : padded(hour, 2);
                isHour = true;
                break;
            }
            case u'n':
                out += count == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
                break;
            case u's':
                out += count == 1 ? QString::number(time.second()) : padded(time.second(), 2);
                break;
            case u'z':
                out += count < 3 ? QString::number(time.msec()) : padded(time.msec(), 3);
                break;
            default:
                // Separators and other characters leave the hour context as it is, so that
                // "h:mm" reads minutes.
                if (lower == u'/') {
                    out += QString(count, separators.date);
                } else if (lower == u':') {
                    out += QString(count, separators.time);
                } else {
                    out += pattern.mid(i, count);
                }
                i += count;
                continue;
        }
        lastWasHour = isHour;
        i += count;
    }
    return out;
}

}  // namespace platform::report
