/*
 * Turns dates and numbers into text and back under Oracle-style format models. A date is a double:
 * whole days in the integer part, time of day in the fraction, with toParts and fromParts
 * converting to and from calendar fields. formatDate and parseDate both cut the format into
 * elements with splitDateFormat and then handle them from left to right. formatNumber instead
 * rounds a Decimal first and lays its digits out over the positions of the format. Bad formats and
 * bad date text end in a DbError with an Oracle code, while parseNumber reports bad text as
 * nullopt.
 */
#include "platform/db/sqlite/oracle_format.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/db/db_error.h"

namespace platform::db::sqlite::ora {

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2;
    // Division truncates toward zero; taking off 399 first makes it round down for negative years,
    // which keeps yoe in 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * month + 2) / 5 gives the days before a month counted from March: 0 for March, 31 for
    // April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 era is 4 and doe is 135080, so 584388 + 135080 - 719468 gives 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil, built on the same 400-year eras and March-based years.
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections remove leap days before dividing by 365. On the last day of an era, 146096
    // becomes 145999, which gives year 399 and not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year that follows their March-based one.
    y = static_cast<int>(yy + (m <= 2));
}

// Day 0 is therefore 1899-12-30. Both toParts and fromParts must use this same offset.
constexpr int64_t kEpochOffset = 25569;  // 1970-01-01 as a day number

const char* kMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                         "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// The order matters: the index is what weekdayOf returns, and formatDate's D element prints it
// plus one.
const char* kDays[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};


[[noreturn]] void dateError(int code, const char* text) { throw DbError::oracle(code, text); }

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Applies the letter case of a format element ("MON", "Mon", "mon") to a name.
std::string caseLike(const std::string& element, std::string name) {
    // Only the first two letters of the element decide: "Mon" gives "Jan", "MON" gives "JAN", and
    // a small first letter makes the whole name small. The element must not be empty.
    bool firstUpper = std::isupper(static_cast<unsigned char>(element[0]));
    bool secondUpper = element.size() > 1 && std::isupper(static_cast<unsigned char>(element[1]));
    for (size_t i = 0; i < name.size(); ++i) {
        bool up = i == 0 ? firstUpper : (firstUpper && secondUpper);
        name[i] = static_cast<char>(up ? std::toupper(static_cast<unsigned char>(name[i]))
                                       : std::tolower(static_cast<unsigned char>(name[i])));
    }
    return name;
}

// Format elements, longest first.
const char* kElements[] = {"MONTH", "RRRR", "YYYY", "HH24", "HH12", "MON", "DAY", "DDD", "RR",
                           "YY",    "MM",   "DD",   "DY",   "HH",   "MI",  "SS",  "AM",  "PM",
                           "FM",    "D"};

struct Element {
    std::string text;     // element as written, or literal text
    std::string name;     // upper-case element name; empty for a literal
};

// Each element keeps its text as written, for caseLike, next to the upper-case name that callers
// compare. "HH24:MI" becomes HH24, the literal ":" and MI.
std::vector<Element> splitDateFormat(const std::string& fmt) {
    std::vector<Element> out;
    size_t i = 0;
    while (i < fmt.size()) {
        char c = fmt[i];
        if (c == '"') {
            size_t end = fmt.find('"', i + 1);
            if (end == std::string::npos) dateError(1821, "date format not recognized");
            out.push_back({fmt.substr(i + 1, end - i - 1), ""});
            i = end + 1;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c))) {
            // Five characters are enough because MONTH is the longest element name.
            std::string rest = upper(fmt.substr(i, 5));
            bool found = false;
            for (const char* e : kElements) {
                size_t len = std::strlen(e);
                // The first match wins, so the table's order is what keeps "MONTH" from being read
                // as MON followed by stray letters.
                if (rest.compare(0, len, e) == 0) {
                    out.push_back({fmt.substr(i, len), e});
                    i += len;
                    found = true;
                    break;
                }
            }
            if (!found) dateError(1821, "date format not recognized");
            continue;
        }
        // Outside quotes only these separators may stand for themselves.
        if (std::string(" /-,.;:").find(c) == std::string::npos) dateError(1821, "date format not recognized");
        out.push_back({std::string(1, c), ""});
        ++i;
    }
    return out;
}

std::string pad(int v, int width, bool fm) {
    char buf[16];
    // Without fm the first argument is the width and v is the value, so 7 at width 2 gives "07".
    // With fm, "%d" uses v and the extra argument is ignored.
    std::snprintf(buf, sizeof buf, fm ? "%d" : "%0*d", fm ? v : width, v);
    return buf;
}

}  // namespace

// The month must already be 1 to 12, since it indexes the table directly.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

DateParts toParts(double dayNumber) {
    // Rounding down keeps the time of day positive before day 0: -0.25 is day -1 at 18:00.
    double whole = std::floor(dayNumber);
    int64_t secs = std::llround((dayNumber - whole) * 86400.0);
    int64_t days = static_cast<int64_t>(whole);
    // Rounding to seconds can reach a full day: 10.999999 gives 86400 seconds and becomes day 11
    // at 00:00:00.
    if (secs >= 86400) { ++days; secs -= 86400; }
    DateParts p;
    civilFromDays(days - kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs / 60 % 60);
    p.second = static_cast<int>(secs % 60);
    return p;
}

// Does no range checks; parseDate validates the fields before it calls this. 1970-01-01 06:00
// gives 25569.25.
double fromParts(const DateParts& p) {
    int64_t days = daysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) + kEpochOffset;
    return static_cast<double>(days) + (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
}

// Returns 0 for Sunday to 6 for Saturday, or -1. Trailing blanks are dropped so that names padded
// by the DAY element match as well.
int weekdayOf(const std::string& name) {
    std::string n = upper(name);
    size_t e = n.find_last_not_of(' ');
    n = e == std::string::npos ? "" : n.substr(0, e + 1);
    for (int k = 0; k < 7; ++k) {
        std::string full = kDays[k];
        // Only the full name or exactly three letters count: "mon" gives 1, "MOND" gives -1.
        if (n == full || (n.size() == 3 && full.compare(0, 3, n) == 0)) return k;
    }
    return -1;
}

std::string numberText(double value) {
    // Infinities are answered here so that they do not reach Decimal::fromDouble.
    if (!std::isfinite(value)) return value > 0 ? "~" : "-~";
    return Decimal::fromDouble(value).text();
}

// These work on the decimal form rather than on value * 10^places, which keeps the binary error of
// that product out of the result.
double roundDecimal(double value, int places) { return Decimal::fromDouble(value).round(places).toDouble(); }
double truncDecimal(double value, int places) { return Decimal::fromDouble(value).trunc(places).toDouble(); }

// Checks the whole text against a plain decimal grammar before strtod sees it, since strtod alone
// would also take hex, "inf" and "nan" and stop quietly at trailing characters.
std::optional<double> parseNumber(const std::string& text) {
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::nullopt;
    size_t e = text.find_last_not_of(" \t\r\n");
    std::string t = text.substr(b, e - b + 1);
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    bool digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; digits = true; }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; digits = true; }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (!digits) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t k = i + 1;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
        if (k >= t.size() || !std::isdigit(static_cast<unsigned char>(t[k]))) return std::nullopt;
        while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) ++k;
        i = k;
    }
    if (i != t.size()) return std::nullopt;
    return std::strtod(t.c_str(), nullptr);
}

// For example, 1234.5 under "9,999.00" has integer digits "1234" and fraction "50", and with the
// blank sign column gives " 1,234.50".
std::string formatNumber(const Decimal& value, const std::string& formatIn) {
    std::string fmt = upper(formatIn);
    bool fm = false;
    // Prefixes are removed in a fixed order, FM and then S, followed by a trailing MI. What
    // remains may hold only digit positions, group marks and one point.
    if (fmt.rfind("FM", 0) == 0) { fm = true; fmt = fmt.substr(2); }
    bool leadingS = false, trailingMI = false;
    if (!fmt.empty() && fmt[0] == 'S') { leadingS = true; fmt = fmt.substr(1); }
    if (fmt.size() >= 2 && fmt.compare(fmt.size() - 2, 2, "MI") == 0) { trailingMI = true; fmt.resize(fmt.size() - 2); }
    size_t dot = std::string::npos;
    for (size_t k = 0; k < fmt.size(); ++k) {
        char c = fmt[k];
        if (c == '.' || c == 'D') {
            if (dot != std::string::npos) throw DbError::oracle(1481, "invalid number format model");
            dot = k;
        } else if (c != '9' && c != '0' && c != ',' && c != 'G') {
            throw DbError::oracle(1481, "invalid number format model");
        }
    }
    std::string intFmt = fmt.substr(0, dot);
    std::string fracFmt = dot == std::string::npos ? "" : fmt.substr(dot + 1);
    int intPositions = 0, fracPositions = 0;
    for (char c : intFmt) intPositions += (c == '9' || c == '0');
    for (char c : fracFmt) fracPositions += (c == '9' || c == '0');

    // Rounding comes before the digits are counted, so a carry is seen: 9.99 under "9.9" becomes
    // 10.0 and no longer fits. The sign is also taken from the rounded value.
    Decimal r = value.round(fracPositions);
    const bool negative = r.sign() < 0;
    // The rounded value's digits split at the point, the fraction padded to its positions.
    std::string intDigits, fracDigits;
    if (!r.isZero()) {
        const std::string d = r.digits();
        // The number of digits before the decimal point. Digits "12345" with exponent -1 give 4;
        // digits "5" with exponent -2 give -1, meaning one zero between the point and the 5.
        const int point = static_cast<int>(d.size()) + r.exponent();
        if (point > 0) {
            intDigits = d.substr(0, static_cast<size_t>(std::min<int>(point, static_cast<int>(d.size()))));
            if (r.exponent() > 0) intDigits.append(static_cast<size_t>(r.exponent()), '0');
            if (point < static_cast<int>(d.size())) fracDigits = d.substr(static_cast<size_t>(point));
        } else {
            fracDigits = std::string(static_cast<size_t>(-point), '0') + d;
        }
    }
    fracDigits.resize(static_cast<size_t>(fracPositions), '0');
    // Without S or MI the sign takes a column of its own, so an overflow under "9.9" prints four
    // '#'.
    const int widthAll = static_cast<int>(formatIn.size() - (fm ? 2 : 0)) + ((leadingS || trailingMI) ? 0 : 1);
    if (static_cast<int>(intDigits.size()) > intPositions) return std::string(static_cast<size_t>(widthAll), '#');
    // A zero integer part prints one zero when nothing else would show.
    if (intDigits.empty() && fracPositions == 0 && intPositions > 0) intDigits = "0";

    // Positions left of the first digit. The overflow check above keeps this from going negative.
    const int lead = intPositions - static_cast<int>(intDigits.size());
    // From the first '0' in the format onwards, empty positions print zeros, even those marked
    // '9': 5 under "9099" gives a blank and then "005".
    int firstZero = intPositions;
    {
        int p = 0;
        for (char c : intFmt) {
            if (c == '0' && firstZero == intPositions) firstZero = p;
            if (c == '9' || c == '0') ++p;
        }
    }
    std::string intPart;
    bool started = false;
    int p = 0;
    for (char c : intFmt) {
        if (c == '9' || c == '0') {
            if (p < lead) {
                if (p >= firstZero) { intPart += '0'; started = true; }
                else intPart += ' ';
            } else {
                intPart += intDigits[static_cast<size_t>(p - lead)];
                started = true;
            }
            ++p;
        } else {
            // A group mark shows only once a digit has been printed, so 12 under "9,999" has a
            // blank in its place.
            intPart += started ? ',' : ' ';
        }
    }
    std::string fracPart;
    if (dot != std::string::npos) {
        fracPart = ".";
        size_t k = 0;
        for (char c : fracFmt) {
            // k stays in range because fracDigits was resized to exactly the number of digit
            // positions here.
            if (c == '9' || c == '0') fracPart += fracDigits[k++];
            else fracPart += ',';
        }
        if (fm) {
            // Fill mode drops the trailing zeros that '9' positions hold.
            size_t pos = fracFmt.size();
            // pos moves back through the format in step with the text and stops at a '0' position:
            // 1.5 under "FM9.099" gives "1.5". The point itself stays, so 5 under "FM9.99" gives
            // "5.".
            while (pos > 0 && fracFmt[pos - 1] == '9' && fracPart.back() == '0') {
                fracPart.pop_back();
                --pos;
            }
        }
    }
    size_t first = intPart.find_first_not_of(' ');
    // With no integer digit to show, the sign goes right before the point.
    if (first == std::string::npos) first = intPart.size();
    std::string sign = leadingS ? (negative ? "-" : "+") : trailingMI ? "" : (negative ? "-" : " ");
    // The sign is placed against the first printed digit, after the leading blanks: -12 under
    // "9999" gives "  -12".
    std::string out = intPart.substr(0, first) + sign + intPart.substr(first) + fracPart;
    if (trailingMI) out += negative ? "-" : " ";
    if (fm) {
        size_t b = out.find_first_not_of(' ');
        size_t e = out.find_last_not_of(' ');
        out = b == std::string::npos ? "" : out.substr(b, e - b + 1);
    }
    return out;
}

std::string formatDate(double dayNumber, const std::string& format) {
    DateParts d = toParts(dayNumber);
    std::string out;
    bool fm = false;
    // FM switches padding off or on from its own place onwards, so it affects only the elements
    // after it. The 12-hour elements show hours 0 and 12 as 12, and 13 as 1.
    for (const Element& e : splitDateFormat(format)) {
        const std::string& n = e.name;
        if (n.empty()) out += e.text;
        else if (n == "FM") fm = !fm;
        else if (n == "YYYY" || n == "RRRR") out += pad(d.year, 4, fm);
        else if (n == "YY" || n == "RR") out += pad(d.year % 100, 2, fm);
        else if (n == "MM") out += pad(d.month, 2, fm);
        else if (n == "DD") out += pad(d.day, 2, fm);
        else if (n == "DDD") {
            // The day of the year is the distance from 1 January plus one, with the time of day
            // floored away: 1 February gives 32.
            DateParts jan1{d.year, 1, 1};
            out += pad(static_cast<int>(std::floor(fromParts(d)) - fromParts(jan1)) + 1, 3, fm);
        } else if (n == "HH24") out += pad(d.hour, 2, fm);
        else if (n == "HH" || n == "HH12") out += pad(d.hour % 12 == 0 ? 12 : d.hour % 12, 2, fm);
        else if (n == "MI") out += pad(d.minute, 2, fm);
        else if (n == "SS") out += pad(d.second, 2, fm);
        else if (n == "AM" || n == "PM") out += caseLike(e.text, d.hour < 12 ? "AM" : "PM");
        else if (n == "MON") out += caseLike(e.text, std::string(kMonths[d.month - 1]).substr(0, 3));
        else if (n == "MONTH") {
            std::string m = kMonths[d.month - 1];
            // Nine is the length of SEPTEMBER, so each month takes the same width unless FM is on.
            if (!fm) m.resize(9, ' ');
            out += caseLike(e.text, m);
        } else {
            int wd = static_cast<int>((static_cast<int64_t>(std::floor(dayNumber)) + 6) % 7);  // 1899-12-30 was a Saturday
            // The % operator keeps the sign of its left side, so days well before day 0 need
            // lifting back into 0 to 6.
            if (wd < 0) wd += 7;
            if (n == "D") out += std::to_string(wd + 1);
            else if (n == "DY") out += caseLike(e.text, std::string(kDays[wd]).substr(0, 3));
            else {
                std::string day = kDays[wd];
                if (!fm) day.resize(9, ' ');
                out += caseLike(e.text, day);
            }
        }
    }
    return out;
}

// Fields are collected in format order and checked together at the end, because a day can be
// judged only once its month and year are known.
double parseDate(const std::string& text, const std::string& format, double now) {
    DateParts nowParts = toParts(now);
    DateParts d;
    // A format without a year or month takes it from now, while the day starts at 1: "HH24:MI"
    // alone gives the first of the current month.
    d.year = nowParts.year;
    d.month = nowParts.month;
    d.day = 1;
    bool pm = false, hasMeridian = false;
    size_t i = 0;
    auto skipBlanks = [&] { while (i < text.size() && text[i] == ' ') ++i; };
    // Reads at most maxDigits digits and accepts fewer, which lets "20240131" split correctly
    // under "YYYYMMDD".
    auto number = [&](int maxDigits) {
        skipBlanks();
        size_t start = i;
        while (i < text.size() && i - start < static_cast<size_t>(maxDigits) &&
               std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        if (i == start) dateError(1858, "a non-numeric character was found where a numeric was expected");
        return std::atoi(text.substr(start, i - start).c_str());
    };
    for (const Element& e : splitDateFormat(format)) {
        if (i >= text.size()) break;  // a shorter text leaves the rest at its defaults
        const std::string& n = e.name;
        if (n.empty()) {
            // Punctuation in the format matches any punctuation or blank in the text.
            skipBlanks();
            // The separator may also be absent from the text, so "20240131" is accepted under
            // "YYYY-MM-DD".
            if (i < text.size() && !std::isalnum(static_cast<unsigned char>(text[i]))) ++i;
            continue;
        }
        if (n == "FM") continue;
        if (n == "YYYY" || n == "RRRR") d.year = number(4);
        else if (n == "YY" || n == "RR") {
            int y = number(2);
            // RR uses a fixed window, 49 giving 2049 and 50 giving 1950, while YY takes the
            // century of now.
            if (n == "RR") d.year = y + (y < 50 ? 2000 : 1900);
            else d.year = nowParts.year / 100 * 100 + y;
        } else if (n == "MM") d.month = number(2);
        else if (n == "DD") d.day = number(2);
        else if (n == "HH24") d.hour = number(2);
        else if (n == "HH" || n == "HH12") d.hour = number(2);
        else if (n == "MI") d.minute = number(2);
        else if (n == "SS") d.second = number(2);
        else if (n == "AM" || n == "PM") {
            skipBlanks();
            std::string word = upper(text.substr(i, 2));
            if (word != "AM" && word != "PM") dateError(1855, "AM/A.M. or PM/P.M. required");
            // Only noted here and applied after the loop, since the marker may come before the
            // hour.
            pm = word == "PM";
            hasMeridian = true;
            i += 2;
        } else if (n == "MON" || n == "MONTH") {
            skipBlanks();
            std::string rest = upper(text.substr(i));
            int found = 0;
            for (int m = 0; m < 12 && !found; ++m) {
                std::string full = kMonths[m];
                // MONTH tries the full name first and then falls back to three letters. MON
                // consumes just three, so under it the rest of a longer name stays in the text.
                if (n == "MONTH" && rest.compare(0, full.size(), full) == 0) { found = m + 1; i += full.size(); }
                else if (rest.compare(0, 3, full.substr(0, 3)) == 0) { found = m + 1; i += 3; }
            }
            if (!found) dateError(1843, "not a valid month");
            d.month = found;
        } else {
            // Reached by elements that formatDate can print but that are not read here: DAY, DY, D
            // and DDD.
            dateError(1821, "date format not recognized");
        }
    }
    skipBlanks();
    // Trailing blanks are allowed, but other text beyond the format is an error.
    if (i < text.size()) dateError(1830, "date format picture ends before converting entire input string");
    if (hasMeridian) {
        if (d.hour < 1 || d.hour > 12) dateError(1849, "hour must be between 1 and 12");
        // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
        d.hour = d.hour % 12 + (pm ? 12 : 0);
    }
    // Must come before the day check, because daysInMonth indexes its table by month.
    if (d.month < 1 || d.month > 12) dateError(1843, "not a valid month");
    if (d.day < 1 || d.day > daysInMonth(d.year, d.month))
        dateError(1847, "day of month must be between 1 and last day of month");
    // Only upper bounds are tested for the time fields, as number() reads no minus sign. Without
    // AM or PM, an HH hour is also taken on the 24-hour scale.
    if (d.hour > 23) dateError(1850, "hour must be between 0 and 23");
    if (d.minute > 59) dateError(1851, "minutes must be between 0 and 59");
    if (d.second > 59) dateError(1852, "seconds must be between 0 and 59");
    if (d.year < 1 || d.year > 9999) dateError(1841, "(full) year must be between -4713 and +9999, and not be 0");
    return fromParts(d);
}

}  // namespace platform::db::sqlite::ora
