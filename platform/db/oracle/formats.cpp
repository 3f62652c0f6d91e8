/*
 * Turns day numbers and decimal values into text and back by format models, under NLS settings for
 * separators and date language. A date format is split once into elements, each tied to a row of a
 * rule table; printing walks the elements to build text, and reading walks the same elements to
 * fill a set of date parts that are validated together at the end. Parsed date formats are kept
 * per thread and looked up by their text. Number formats are interpreted afresh on each call, with
 * the sign model taken off before the digit positions are matched. Input that breaks a model is
 * reported as a DbError with an Oracle error number.
 */
#include "platform/db/oracle/formats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/db/db_error.h"

namespace platform::db::oracle::ora {

namespace {

// Day numbers count from 1899-12-30 as day 0, so 25569 is 1970-01-01. toParts() uses it as the
// centre of the range it accepts.
constexpr int64_t kEpochOffset = 25569;    // 1970-01-01 as a day number
// Added to a whole day number it gives the Julian day, and subtracted from a Julian day it gives
// the day number: 2451545 - 2415019 = 36526, which is 2000-01-01.
constexpr int kJulianOfDayZero = 2415019;  // the Julian day (J) of day number 0, 1899-12-30

// The names in these tables must stay in upper case: caseLike() expects an upper-case name, and
// the readers compare them with text they have upper-cased. The day lists start on Sunday, because
// the weekday index 0 to 6 picks the entry directly.
const LanguageNames kAmerican = {
    {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST", "SEPTEMBER",
     "OCTOBER", "NOVEMBER", "DECEMBER"},
    {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"},
    {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"},
    {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"}};
const LanguageNames kPortuguese = {
    {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO", "JULHO", "AGOSTO", "SETEMBRO",
     "OUTUBRO", "NOVEMBRO", "DEZEMBRO"},
    {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"},
    {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA", "SEXTA-FEIRA",
     "SÁBADO"},
    {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"}};
const LanguageNames kSpanish = {
    {"ENERO", "FEBRERO", "MARZO", "ABRIL", "MAYO", "JUNIO", "JULIO", "AGOSTO", "SEPTIEMBRE",
     "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"},
    {"ENE", "FEB", "MAR", "ABR", "MAY", "JUN", "JUL", "AGO", "SEP", "OCT", "NOV", "DIC"},
    {"DOMINGO", "LUNES", "MARTES", "MIÉRCOLES", "JUEVES", "VIERNES", "SÁBADO"},
    {"DOM", "LUN", "MAR", "MIÉ", "JUE", "VIE", "SÁB"}};

// A language without a case of its own falls back to the American names.
const LanguageNames& namesOf(DateLanguage l) {
    switch (l) {
        case DateLanguage::Portuguese:
            return kPortuguese;
        case DateLanguage::Spanish:
            return kSpanish;
        default:
            return kAmerican;
    }
}

// Counts characters of a UTF-8 text by skipping continuation bytes (10xxxxxx). "MARÇO" takes 6
// bytes but counts as 5, which keeps padded names aligned when they hold accents.
size_t charCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Blank-pads a name to the longest of its list, in characters.
std::string padName(const std::string& name, const char* const* list, int count) {
    // The width comes from the list of the current language, so it changes with it: American day
    // names pad to the 9 of "WEDNESDAY", Portuguese ones to the 13 of "SEGUNDA-FEIRA". The name
    // must itself be in the list, or the subtraction could go below zero.
    size_t width = 0;
    for (int k = 0; k < count; ++k) width = std::max(width, charCount(list[k]));
    return name + std::string(width - charCount(name), ' ');
}

// Marked noreturn so that a check can end in this call and the code after it may rely on the
// condition having held.
[[noreturn]] void dateError(int code, const char* text) { throw DbError::oracle(code, text); }

// Used for format models, parameter names and keywords, which are plain ASCII. Texts that may hold
// accented names go through letterCase() instead. The cast to unsigned char is needed because
// toupper is undefined for negative values.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Upper or lower case of a UTF-8 text: ASCII letters and the accented Latin-1 ones.
std::string letterCase(std::string s, bool up) {
    // In UTF-8 the letters À to Þ are C3 80 to C3 9E, and their lower-case forms lie 0x20 higher:
    // Ç (C3 87) becomes ç (C3 A7). The bytes 97 and B7 are the signs × and ÷, which have no case.
    // Other multi-byte characters pass unchanged. The length in bytes never changes, and
    // readMonthName() relies on that.
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == 0xC3 && i + 1 < s.size()) {
            unsigned char& n = reinterpret_cast<unsigned char&>(s[++i]);
            if (up && n >= 0xA0 && n <= 0xBE && n != 0xB7) n = static_cast<unsigned char>(n - 0x20);
            if (!up && n >= 0x80 && n <= 0x9E && n != 0x97)
                n = static_cast<unsigned char>(n + 0x20);
        } else if (c < 0x80) {
            s[i] = static_cast<char>(up ? std::toupper(c) : std::tolower(c));
        }
    }
    return s;
}

// Applies the letter case of a format element ("MON", "Mon", "mon") to an upper-case name:
// capitalised words keep their first letter after a blank or a hyphen.
std::string caseLike(const std::string& element, const std::string& name) {
    // The first two letters of the element decide: "MON" keeps upper case, "Mon" capitalises,
    // "mon" lowers. A one-letter upper-case element counts as capitalised. The element must not be
    // empty, since its first character is read unconditionally.
    bool firstUpper = std::isupper(static_cast<unsigned char>(element[0]));
    bool secondUpper = element.size() > 1 && std::isupper(static_cast<unsigned char>(element[1]));
    if (firstUpper && secondUpper) return name;
    std::string lower = letterCase(name, false);
    if (!firstUpper) return lower;
    std::string out;
    bool start = true;
    for (size_t i = 0; i < lower.size();) {
        // A lead byte of the form 110xxxxx starts a two-byte character, which has to be copied and
        // upper-cased as a whole; otherwise "SÁBADO" would be split inside its accent.
        size_t len = (static_cast<unsigned char>(lower[i]) & 0xE0) == 0xC0 ? 2 : 1;
        std::string ch = lower.substr(i, len);
        out += start ? letterCase(ch, true) : ch;
        // A blank or hyphen makes the next character a capital again, so "Day" prints
        // "Segunda-Feira" and "Twenty-First" gets both capitals.
        start = ch == " " || ch == "-";
        i += len;
    }
    return out;
}

// English words of 0..9999 ("TWENTY-SIX"), for the SP suffix and YEAR; a year before Christ
// is spelled by its magnitude.
std::string spell(int n) {
    // Works from the top down by recursion: 1984 gives "ONE THOUSAND", then spell(984) gives "NINE
    // HUNDRED", then spell(84) gives "EIGHTY-FOUR". A zero remainder is left out, so 2000 is "TWO
    // THOUSAND" and not "TWO THOUSAND ZERO".
    if (n < 0) return spell(-n);
    static const char* ones[] = {"ZERO",    "ONE",     "TWO",       "THREE",    "FOUR",
                                 "FIVE",    "SIX",     "SEVEN",     "EIGHT",    "NINE",
                                 "TEN",     "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                                 "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
    // The first two entries are never printed, because numbers below 20 are answered from the ones
    // table before this one is used.
    static const char* tens[] = {"",      "",      "TWENTY",  "THIRTY", "FORTY",
                                 "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};
    if (n < 20) return ones[n];
    if (n < 100) return std::string(tens[n / 10]) + (n % 10 ? std::string("-") + ones[n % 10] : "");
    if (n < 1000)
        return std::string(ones[n / 100]) + " HUNDRED" + (n % 100 ? " " + spell(n % 100) : "");
    return spell(n / 1000) + " THOUSAND" + (n % 1000 ? " " + spell(n % 1000) : "");
}

// The ordinal of spelled words: "TWENTY-ONE" -> "TWENTY-FIRST".
std::string spellOrdinal(int n) {
    // Only the last word changes. An irregular word counts when it is the whole text or follows a
    // hyphen or blank, so 21 gives "TWENTY-FIRST". Otherwise a final Y becomes IETH (20 gives
    // "TWENTIETH") and the rest take TH (4 gives "FOURTH").
    std::string s = spell(n);
    static const std::pair<const char*, const char*> irregular[] = {
        {"ONE", "FIRST"},    {"TWO", "SECOND"}, {"THREE", "THIRD"},   {"FIVE", "FIFTH"},
        {"EIGHT", "EIGHTH"}, {"NINE", "NINTH"}, {"TWELVE", "TWELFTH"}};
    for (const auto& [word, ordinal] : irregular) {
        size_t len = std::strlen(word);
        if (s.size() >= len && s.compare(s.size() - len, len, word) == 0 &&
            (s.size() == len || s[s.size() - len - 1] == '-' || s[s.size() - len - 1] == ' '))
            return s.substr(0, s.size() - len) + ordinal;
    }
    if (s.back() == 'Y') return s.substr(0, s.size() - 1) + "IETH";
    return s + "TH";
}

std::string ordinalSuffix(int n) {
    // 11, 12 and 13 take TH in every hundred, so this test must come before the one on the last
    // digit: day of year 111 is 111TH, while 121 is 121ST.
    if (n % 100 >= 11 && n % 100 <= 13) return "TH";
    switch (n % 10) {
        case 1:
            return "ST";
        case 2:
            return "ND";
        case 3:
            return "RD";
        default:
            return "TH";
    }
}

std::string roman(int month) {
    static const char* r[] = {"I",   "II",   "III", "IV", "V",  "VI",
                              "VII", "VIII", "IX",  "X",  "XI", "XII"};
    // The month must be 1 to 12; there is no check here, and the callers pass a month taken from a
    // converted date.
    return r[month - 1];
}

}  // namespace

const LanguageNames& languageNames(DateLanguage language) { return namesOf(language); }
std::string spelledNumber(int n) { return spell(n); }

// Leap years follow the Gregorian rule: 2000 and 2024 have a 29 February, 1900 does not. The month
// must already be known to lie in 1 to 12, as it indexes the table; DateFormat::parse() checks it
// first.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

DateParts toParts(double dayNumber) {
    // Far outside the server's calendar (4712 BC to 9999 AD spans about 5.4 million days), a
    // stored value cannot be a date; refuse it before any conversion to an integer.
    if (!std::isfinite(dayNumber) || std::fabs(dayNumber - kEpochOffset) > 4.0e6)
        dateError(1841, "(full) year must be between -4713 and +9999, and not be 0");
    // The qualified name reaches the conversion in core; an unqualified call would come back to
    // this function and recurse without end.
    return core::toParts(dayNumber);
}

// Finds a full or short day name in the session's language, in any letter case, and returns 0 for
// Sunday to 6 for Saturday, or -1 when nothing matches. Trailing blanks are dropped first because
// names printed without fill mode are padded with them.
int weekdayOf(const std::string& name, const Nls& nls) {
    const LanguageNames& names = namesOf(nls.dateLanguage);
    std::string n = letterCase(name, true);
    size_t e = n.find_last_not_of(' ');
    n = e == std::string::npos ? "" : n.substr(0, e + 1);
    for (int k = 0; k < 7; ++k)
        if (n == names.days[k] || n == names.shortDays[k]) return k;
    return -1;
}

// Returns true when the parameter was applied and false for a name it does not handle, so the
// caller can tell unknown from invalid. A bad value throws before anything is assigned, which
// leaves the settings as they were.
bool setNlsParam(Nls& nls, const std::string& nameIn, const std::string& valueIn) {
    const std::string name = upper(nameIn);
    std::string value = valueIn;
    if (name == "NLS_NUMERIC_CHARACTERS") {
        // The two characters are the decimal mark and the group separator, in that order. They
        // must differ, and digits, signs and angle brackets are refused, because parseNumber()
        // could not tell such a separator from a digit or from the marks of S, MI and PR.
        if (value.size() != 2 || value[0] == value[1] ||
            std::isdigit(static_cast<unsigned char>(value[0])) ||
            std::isdigit(static_cast<unsigned char>(value[1])) || value[0] == '+' ||
            value[0] == '-' || value[0] == '<' || value[0] == '>')
            throw DbError::oracle(12705,
                                  "Cannot access NLS data files or invalid environment specified");
        nls.decimal = value[0];
        nls.group = value[1];
        return true;
    }
    if (name == "NLS_DATE_LANGUAGE" || name == "NLS_LANGUAGE") {
        std::string v = upper(value);
        if (v == "AMERICAN" || v == "ENGLISH")
            nls.dateLanguage = DateLanguage::American;
        else if (v == "BRAZILIAN PORTUGUESE" || v == "PORTUGUESE")
            nls.dateLanguage = DateLanguage::Portuguese;
        else if (v == "SPANISH" || v == "LATIN AMERICAN SPANISH" || v == "MEXICAN SPANISH")
            nls.dateLanguage = DateLanguage::Spanish;
        else
            throw DbError::oracle(12705,
                                  "Cannot access NLS data files or invalid environment specified");
        return true;
    }
    return false;
}

// The settings come in by value, so parameters the text does not name keep the caller's values and
// an error leaves the caller's copy alone. Any malformed text, an empty one included, ends in
// error 12702.
Nls parseNlsParams(const std::string& text, Nls nls) {
    // NAME = value, where the value may be quoted ('...' with '' for a quote) or a bare word;
    // a bare language name may hold blanks ("BRAZILIAN PORTUGUESE").
    auto bad = [] {
        return DbError::oracle(12702, "invalid NLS parameter string used in SQL function");
    };
    size_t i = 0;
    auto blanks = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    bool any = false;
    for (;;) {
        blanks();
        if (i >= text.size()) break;
        size_t start = i;
        while (i < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
            ++i;
        std::string name = upper(text.substr(start, i - start));
        blanks();
        // A missing name, the end of the text or any other character where the equals sign belongs
        // makes the whole string invalid.
        if (name.empty() || i >= text.size() || text[i] != '=') throw bad();
        ++i;
        blanks();
        std::string value;
        if (i < text.size() && text[i] == '\'') {
            ++i;
            for (;;) {
                if (i >= text.size()) throw bad();
                if (text[i] == '\'') {
                    // A doubled quote stands for one quote inside the value and must be tested
                    // before a single quote is taken as the end. Running out of text before the
                    // closing quote is an error.
                    if (i + 1 < text.size() && text[i + 1] == '\'') {
                        value += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
        } else {
            // A bare value runs to the next NAME= or the end.
            size_t end = text.size();
            // Looks for the next equals sign and steps back over the blanks and the name in front
            // of it. In "NLS_DATE_LANGUAGE=SPANISH NLS_CURRENCY=X" the first value therefore ends
            // before NLS_CURRENCY, and its trailing blank is trimmed below.
            for (size_t k = i; k < text.size(); ++k) {
                if (text[k] != '=') continue;
                size_t b = k;
                while (b > i && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
                while (b > i && (std::isalnum(static_cast<unsigned char>(text[b - 1])) ||
                                 text[b - 1] == '_'))
                    --b;
                end = b;
                break;
            }
            value = text.substr(i, end - i);
            size_t e = value.find_last_not_of(" \t");
            value = e == std::string::npos ? "" : value.substr(0, e + 1);
            i = end;
        }
        if (name != "NLS_NUMERIC_CHARACTERS" && name != "NLS_DATE_LANGUAGE" &&
            name != "NLS_CURRENCY" && name != "NLS_ISO_CURRENCY" && name != "NLS_DUAL_CURRENCY")
            throw bad();
        // The three currency parameters are accepted by name but change nothing; just the
        // separators and the date language reach the settings.
        if (name == "NLS_NUMERIC_CHARACTERS" || name == "NLS_DATE_LANGUAGE") {
            try {
                setNlsParam(nls, name, value);
            } catch (const DbError&) {
                // setNlsParam() reports a bad value as 12705; inside a parameter string the same
                // mistake has to surface as 12702.
                throw bad();
            }
        }
        any = true;
    }
    if (!any) throw bad();
    return nls;
}

// Reads a text by a number format: the sign is taken off text and model together, both are split
// at the decimal point, and the two halves are matched separately. The collected digits are then
// joined into plain notation for Decimal::parse(). A text that does not fit gives 1722, a
// malformed model 1481.
Decimal parseNumber(const std::string& textIn, const std::string& formatIn, const Nls& nls) {
    auto invalid = [] { return DbError::oracle(1722, "invalid number"); };
    std::string fmt = upper(formatIn);
    // Fill mode affects printing only, so the prefix is dropped here.
    if (fmt.rfind("FM", 0) == 0) fmt = fmt.substr(2);
    size_t b = textIn.find_first_not_of(' ');
    if (b == std::string::npos) throw invalid();
    std::string t = textIn.substr(b, textIn.find_last_not_of(' ') - b + 1);
    bool negative = false;
    // Sign models first: S at either end, MI or PR at the end; else a leading '-' is allowed.
    if (!fmt.empty() && fmt[0] == 'S') {
        fmt = fmt.substr(1);
        // With S the sign is required, so "12" does not fit "S99" while "+12" does. MI and PR are
        // looser: without their mark the number is read as positive.
        if (t.empty() || (t[0] != '+' && t[0] != '-')) throw invalid();
        negative = t[0] == '-';
        t = t.substr(1);
    } else if (fmt.size() >= 2 && fmt.compare(fmt.size() - 2, 2, "MI") == 0) {
        fmt.resize(fmt.size() - 2);
        if (!t.empty() && t.back() == '-') {
            negative = true;
            t.pop_back();
        }
    } else if (fmt.size() >= 2 && fmt.compare(fmt.size() - 2, 2, "PR") == 0) {
        fmt.resize(fmt.size() - 2);
        if (t.size() >= 2 && t.front() == '<' && t.back() == '>') {
            negative = true;
            t = t.substr(1, t.size() - 2);
        }
    } else if (!fmt.empty() && fmt.back() == 'S') {
        fmt.pop_back();
        if (t.empty() || (t.back() != '+' && t.back() != '-')) throw invalid();
        negative = t.back() == '-';
        t.pop_back();
    } else if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        t = t.substr(1);
    }
    // Walk the text against the model from the right of the integer part: every text
    // character must be a digit at a digit position or the model's own separator.
    size_t dot = fmt.find_first_of(".D");
    std::string intFmt = fmt.substr(0, dot),
                fracFmt = dot == std::string::npos ? "" : fmt.substr(dot + 1);
    for (char c : fmt)
        if (std::string("90,.GD").find(c) == std::string::npos)
            throw DbError::oracle(1481, "invalid number format model");
    const char point = dot == std::string::npos ? '\0' : (fmt[dot] == 'D' ? nls.decimal : '.');
    // When the model has no point, or the text does not contain it, the whole text is the integer
    // part. "12" can therefore be read by "99.99".
    size_t tp = point ? t.find(point) : std::string::npos;
    std::string intText = t.substr(0, tp),
                fracText = tp == std::string::npos ? "" : t.substr(tp + 1);
    std::string digits;
    {
        int f = static_cast<int>(intFmt.size()) - 1;
        for (int k = static_cast<int>(intText.size()) - 1; k >= 0; --k, --f) {
            // Skips separators of the model that the text leaves out. "1234" by "9,999" matches 4,
            // 3 and 2, passes over the comma and puts the 1 on the first 9. A separator that is
            // present in the text must stand exactly where the model has one.
            while (f >= 0 && intFmt[static_cast<size_t>(f)] != '9' &&
                   intFmt[static_cast<size_t>(f)] != '0' &&
                   intText[static_cast<size_t>(k)] !=
                       (intFmt[static_cast<size_t>(f)] == 'G' ? nls.group : ','))
                --f;
            // The text has more characters than the model has positions for them.
            if (f < 0) throw invalid();
            char m = intFmt[static_cast<size_t>(f)];
            char c = intText[static_cast<size_t>(k)];
            if (m == '9' || m == '0') {
                if (!std::isdigit(static_cast<unsigned char>(c))) throw invalid();
                digits.insert(digits.begin(), c);
            }
        }
    }
    std::string frac;
    {
        // The fraction is matched from the left, since its digits are anchored at the point. Fewer
        // digits than positions are fine, but one too many fails: "1.234" does not fit "9.99".
        size_t f = 0;
        for (char c : fracText) {
            while (f < fracFmt.size() && fracFmt[f] != '9' && fracFmt[f] != '0' &&
                   c != (fracFmt[f] == 'G' ? nls.group : ','))
                ++f;
            if (f >= fracFmt.size()) throw invalid();
            if (fracFmt[f] == '9' || fracFmt[f] == '0') {
                if (!std::isdigit(static_cast<unsigned char>(c))) throw invalid();
                frac += c;
            }
            ++f;
        }
    }
    // A text with a sign, point or separator but no digit is not a number. A fraction alone is
    // enough: ".5" is handed on as "0.5".
    if (digits.empty() && frac.empty()) throw invalid();
    auto d = Decimal::parse((negative ? "-" : "") + (digits.empty() ? "0" : digits) +
                            (frac.empty() ? "" : "." + frac));
    if (!d) throw invalid();
    return *d;
}

std::string numberText(double value) {
    // Infinities print as a tilde with their sign. NaN compares false with zero and so takes the
    // "-~" branch.
    if (!std::isfinite(value)) return value > 0 ? "~" : "-~";
    if (value == 0) return "0";
    // The shortest decimal that reads back as the double (the one Decimal::fromDouble keeps),
    // laid out as Decimal::text lays it out, without building the Decimal.
    char buf[40];
    const char* end =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
    // The scientific form is taken apart into bare digits and an exponent: 1500 is written
    // "1.5e+03", which leaves the digits "15" and exponent 3. The digit buffer suffices because
    // the shortest form of a double needs at most 17 digits.
    const bool negative = buf[0] == '-';
    const char* p = buf + negative;
    const char* e = std::find(p, end, 'e');
    char digits[20];
    int n = 0;
    for (const char* c = p; c < e; ++c)
        if (*c != '.') digits[n++] = *c;
    while (n > 1 && digits[n - 1] == '0') --n;
    int exponent = 0;
    // from_chars does not accept a plus sign, so it is stepped over; a minus is left for it to
    // read.
    std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
    // The range of NUMBER: from 1e126 up overflows, below 1e-130 is zero.
    if (exponent >= 126) throw DbError::oracle(1426, "numeric overflow");
    if (exponent < -130) return "0";
    const int point = exponent + 1;  // digits before the decimal point
    // Positional notation may take 64 characters, one of which goes to the minus sign of a
    // negative value.
    const int room = 64 - negative;
    std::string out = negative ? "-" : "";
    if (point >= n && point <= room) {
        // A whole number: the digits are followed by the zeros the exponent calls for, so "15"
        // with 4 places before the point gives "1500".
        out.append(digits, static_cast<size_t>(n));
        out.append(static_cast<size_t>(point - n), '0');
    } else if (point > 0 && point < n) {
        // The point falls inside the digits: "125" with 2 places before the point gives "12.5".
        out.append(digits, static_cast<size_t>(point));
        out += '.';
        out.append(digits + point, static_cast<size_t>(n - point));
    } else if (point <= 0 && 1 - point + n <= room) {
        // A value below one has no zero in front of its point: 0.05 has the digit "5" and point
        // -1, which adds one zero and gives ".05". The width tested is the point, the zeros and
        // the digits.
        out += '.';
        out.append(static_cast<size_t>(-point), '0');
        out.append(digits, static_cast<size_t>(n));
    } else {
        // Too wide for positional notation: one digit before the point.
        out += digits[0];
        out += '.';
        if (n > 1)
            out.append(digits + 1, static_cast<size_t>(n - 1));
        else
            out += '0';
        // The exponent counts from the single digit before the point. 1e70 would need 71 places,
        // so it prints as "1.0E+70".
        const int x = point - 1;
        out += x < 0 ? "E-" : "E+";
        if (std::abs(x) < 10) out += '0';
        out += std::to_string(std::abs(x));
    }
    return out;
}

// Goes through Decimal so that the digits of the decimal form are rounded, not the binary value.
// 1.005 is stored as slightly less than that, yet it is rounded from the digits 1.005.
double roundDecimal(double value, int places) {
    return Decimal::fromDouble(value).round(places).toDouble();
}
double truncDecimal(double value, int places) {
    return Decimal::fromDouble(value).trunc(places).toDouble();
}

// Reads a number without a format: optional sign, digits with at most one dot, optional exponent,
// blanks around it ignored. Returns nothing for any other text instead of throwing. The syntax is
// checked by hand because strtod alone would also take forms such as "inf" or hexadecimal and
// would stop silently at trailing text.
std::optional<double> parseNumber(const std::string& text) {
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::nullopt;
    size_t e = text.find_last_not_of(" \t\r\n");
    std::string t = text.substr(b, e - b + 1);
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    bool digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
        ++i;
        digits = true;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            ++i;
            digits = true;
        }
    }
    // One digit on either side of the dot is enough, so "5." and ".5" pass while "." and a lone
    // sign do not.
    if (!digits) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t k = i + 1;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
        // An exponent mark must be followed by at least one digit; "1e" and "1e+" are refused as a
        // whole and not read as 1.
        if (k >= t.size() || !std::isdigit(static_cast<unsigned char>(t[k]))) return std::nullopt;
        while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) ++k;
        i = k;
    }
    if (i != t.size()) return std::nullopt;
    return std::strtod(t.c_str(), nullptr);
}

namespace {

// How a number format's end marks the sign: what prints before the first digit and after the
// last one, for a positive and a negative number. A leading S prints the sign before the digits
// itself; a trailing S then does not count.
struct SignModel {
    // The ending looked for at the end of the format; the signless entry has an empty name.
    const char* name;
    const char* before[2];  // positive, negative
    const char* after[2];
};
// The order matters: the empty name matches the end of every format, so its entry must stay last.
// formatNumber() also takes the last entry as its starting choice.
const SignModel kSignModels[] = {
    {"MI", {"", ""}, {" ", "-"}},
    {"PR", {" ", "<"}, {" ", ">"}},
    {"S", {"", ""}, {"+", "-"}},
    {"", {" ", "-"}, {"", ""}},  // none: a minus, or a blank for it
};

}  // namespace

// Splits the model, rounds the value to the model's fraction, fills the integer and fraction
// positions separately and then puts the sign in front of the first printed character. -1234.5 by
// "9,999.99" gives "1,234" and ".50", then "-1,234.50"; the positive value has a blank in place of
// the minus.
std::string formatNumber(const Decimal& value, const std::string& formatIn, const Nls& nls) {
    std::string fmt = upper(formatIn);
    bool fm = false;
    if (fmt.rfind("FM", 0) == 0) {
        fm = true;
        fmt = fmt.substr(2);
    }
    // A leading S is removed before the endings are tried. It prints its sign through the choice
    // of the text before the digits further down, not through the table.
    const bool leadingS = !fmt.empty() && fmt[0] == 'S';
    if (leadingS) fmt = fmt.substr(1);
    const SignModel* sign = &kSignModels[std::size(kSignModels) - 1];
    for (const SignModel& m : kSignModels) {
        const size_t n = std::strlen(m.name);
        if (fmt.size() >= n && fmt.compare(fmt.size() - n, n, m.name) == 0 &&
            !(leadingS && m.name == std::string_view("S"))) {
            sign = &m;
            fmt.resize(fmt.size() - n);
            break;
        }
    }
    size_t dot = std::string::npos;
    // Once the prefix and the sign model are gone, just digit positions, separators and a single
    // point may remain; anything else is error 1481.
    for (size_t k = 0; k < fmt.size(); ++k) {
        char c = fmt[k];
        if (c == '.' || c == 'D') {
            if (dot != std::string::npos)
                throw DbError::oracle(1481, "invalid number format model");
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

    // Rounding comes before the digits are counted because it can carry into the integer part:
    // 9.996 by "9.99" becomes 10.00, which no longer fits one integer position. The sign is also
    // read from the rounded value.
    Decimal r = value.round(fracPositions);
    const bool negative = r.sign() < 0;
    // The rounded value's digits split at the point, the fraction padded to its positions.
    std::string intDigits, fracDigits;
    if (!r.isZero()) {
        const std::string d = r.digits();
        // The count of digits before the decimal point, which is zero or negative for small
        // fractions. 1200 held as "12" with exponent 2 gives 4, so two zeros are appended; 0.05
        // held as "5" with exponent -2 gives -1, so the fraction becomes "05".
        const int point = static_cast<int>(d.size()) + r.exponent();
        if (point > 0) {
            intDigits =
                d.substr(0, static_cast<size_t>(std::min<int>(point, static_cast<int>(d.size()))));
            if (r.exponent() > 0) intDigits.append(static_cast<size_t>(r.exponent()), '0');
            if (point < static_cast<int>(d.size()))
                fracDigits = d.substr(static_cast<size_t>(point));
        } else {
            fracDigits = std::string(static_cast<size_t>(-point), '0') + d;
        }
    }
    // Pads with zeros to one digit per fraction position, which the loop over the fraction model
    // relies on. No digit is lost, since the value was already rounded to that many places.
    fracDigits.resize(static_cast<size_t>(fracPositions), '0');
    const bool signElement = leadingS || sign->name[0];
    // The width of the overflow text is the format's length without FM, plus one column for the
    // implied sign when no sign element is written. 1000 by "999" therefore prints "####".
    const int widthAll = static_cast<int>(formatIn.size() - (fm ? 2 : 0)) + (signElement ? 0 : 1);
    if (static_cast<int>(intDigits.size()) > intPositions)
        return std::string(static_cast<size_t>(widthAll), '#');
    // A zero integer part prints one zero when nothing else would show.
    if (intDigits.empty() && fracPositions == 0 && intPositions > 0) intDigits = "0";

    // The digits are right-aligned, so this many positions at the left have none. The first 0 of
    // the model decides where they change from blanks to zeros: 12 by "9099" gives " 012".
    const int lead = intPositions - static_cast<int>(intDigits.size());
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
                if (p >= firstZero) {
                    intPart += '0';
                    started = true;
                } else
                    intPart += ' ';
            } else {
                intPart += intDigits[static_cast<size_t>(p - lead)];
                started = true;
            }
            ++p;
        } else {
            // A separator in front of the first printed digit becomes a blank, which keeps the
            // column width: 12 by "9,999" shows no stray comma.
            intPart += started ? (c == 'G' ? nls.group : ',') : ' ';
        }
    }
    std::string fracPart;
    if (dot != std::string::npos) {
        fracPart = std::string(1, fmt[dot] == 'D' ? nls.decimal : '.');
        size_t k = 0;
        for (char c : fracFmt) {
            if (c == '9' || c == '0')
                fracPart += fracDigits[k++];
            else
                fracPart += c == 'G' ? nls.group : ',';
        }
        if (fm) {
            // Fill mode drops the trailing zeros that '9' positions hold.
            size_t pos = fracFmt.size();
            // Trimming stops at the first 0 position or nonzero digit. 1.5 by "FM990.99" gives
            // "1.5", but "FM990.00" keeps "1.50". The point itself stays, so 1 by "FM990.99" gives
            // "1.".
            while (pos > 0 && fracFmt[pos - 1] == '9' && fracPart.back() == '0') {
                fracPart.pop_back();
                --pos;
            }
        }
    }
    // The sign goes after the padding blanks, right next to the number: -12 by "9999" prints "
    // -12". If nothing was printed in the integer part, it goes directly before the point.
    size_t first = intPart.find_first_not_of(' ');
    if (first == std::string::npos) first = intPart.size();
    const char* before = leadingS ? (negative ? "-" : "+") : sign->before[negative];
    std::string out = intPart.substr(0, first) + before + intPart.substr(first) + fracPart +
                      sign->after[negative];
    // Fill mode strips the padding and also the blanks that stand for a positive sign, at either
    // end.
    if (fm) {
        size_t b = out.find_first_not_of(' ');
        size_t e = out.find_last_not_of(' ');
        out = b == std::string::npos ? "" : out.substr(b, e - b + 1);
    }
    return out;
}

namespace {

// The Thursday of the ISO week (Monday first) that holds `d`; its year is the ISO year.
double isoThursday(const DateParts& d) {
    // Day 0 is a Saturday, so adding 5 makes Monday 0. The remainder keeps the sign of a day
    // before 1899-12-30 and is moved back into 0 to 6. Friday 2021-01-01 has index 4, and its
    // Thursday is 2020-12-31.
    const double day = std::floor(fromParts({d.year, d.month, d.day}));
    int wd = static_cast<int>((static_cast<int64_t>(day) + 5) % 7);  // Monday 0
    if (wd < 0) wd += 7;
    return day - wd + 3;
}

// The ISO week: the week holding the year's first Thursday is week 1.
int isoWeek(const DateParts& d) {
    // Counts whole weeks from 1 January of the Thursday's own year. For 2021-01-01 the Thursday is
    // day 365 after 2020-01-01, and 365 / 7 + 1 gives week 53, of ISO year 2020.
    const double thursday = isoThursday(d);
    DateParts t = toParts(thursday);
    const double jan1 = fromParts({t.year, 1, 1});
    return static_cast<int>((thursday - jan1) / 7) + 1;
}

int isoYear(const DateParts& d) { return toParts(isoThursday(d)).year; }

// A number element's digits: zero-padded to its width, or as they are in fill mode.
void appendNumber(std::string& out, int value, int width, bool fillMode) {
    // The width is a minimum: a value with more digits is printed in full and never cut.
    char buf[16];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    const auto digits = static_cast<int>(end - buf);
    if (!fillMode && digits < width) out.append(static_cast<size_t>(width - digits), '0');
    out.append(buf, end);
}

}  // namespace

// What the elements of a date print: its parts and the figures derived from them.
struct DateFields {
    // Filled once by DateFormat::format() before any element prints, so the rules can read every
    // field without recomputing it.
    DateParts d;
    double day = 0;     // the day number without the time of day
    int weekday = 0;    // 0 Sunday .. 6 Saturday
    int dayOfYear = 0;  // 1 on 1 January
};

// TO_DATE while it reads a text: the position, the parts read so far, and which elements that
// name a part were given (J and SSSSS are checked against them).
struct DateReading {
    // The text and the names are held by reference and must outlive the reading.
    const std::string& text;
    const LanguageNames& names;
    // The current date, which supplies the century for YY and the default year and month.
    DateParts now;
    DateParts d;
    size_t i = 0;
    bool pm = false, hasMeridian = false;
    bool hasYear = false, hasMonth = false, hasDay = false, hasHour = false, hasMinute = false,
         hasSecond = false;
    // -1 means the element was not given. Both are resolved after the whole text is read, because
    // they can overlap with parts that come later.
    int julian = -1, secondsOfDay = -1;

    DateReading(const std::string& text, const LanguageNames& names, const DateParts& now)
        : text(text), names(names), now(now) {}
    void skipBlanks() {
        while (i < text.size() && text[i] == ' ') ++i;
    }
    // Takes up to the given number of digits and stops early at anything else. "0930" by HH24MI
    // therefore splits into 09 and 30, while "5/3/2024" by DD/MM/YYYY reads single digits. At
    // least one digit is required. The longest element has 7 digits, which fits an int.
    int number(int maxDigits) {
        skipBlanks();
        const size_t start = i;
        while (i < text.size() && i - start < static_cast<size_t>(maxDigits) &&
               std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        if (i == start)
            dateError(1858, "a non-numeric character was found where a numeric was expected");
        return std::atoi(text.substr(start, i - start).c_str());
    }
};

// One date-format element: how TO_CHAR prints it (a number of `width` digits, or a word in the
// letter case the element is written in) and how TO_DATE reads it.
struct DateElementRule {
    // The name as matched against the upper-cased format. A row has a number or a word function,
    // never both; FM has neither.
    const char* name;
    int width = 0;                               // digits of a number element
    int (*number)(const DateFields&) = nullptr;  // a number element's value
    // A word element's text, upper case; `fillMode` drops the blanks that pad names.
    std::string (*word)(const DateFields&, const LanguageNames&, bool fillMode) = nullptr;
    // TO_DATE's reading; nullptr for an element it does not read (ORA-01821).
    void (*read)(DateReading&) = nullptr;
    // A pointer to the flag in DateReading that parse() raises when it reaches the element. It is
    // null for J, SSSSS and the meridian, which record themselves.
    bool DateReading::*gives = nullptr;  // the part a reading gives, for the checks of J and SSSSS
};

namespace {

using Fields = const DateFields&;
using Names = const LanguageNames&;
using Reading = DateReading&;

// Midnight and noon both print 12: hour 0 gives 12, 13 gives 1.
int hour12(Fields f) { return f.d.hour % 12 == 0 ? 12 : f.d.hour % 12; }

std::string dayName(Fields f, Names n, bool fm) {
    const std::string name = n.days[f.weekday];
    return fm ? name : padName(name, n.days, 7);
}

std::string monthName(Fields f, Names n, bool fm) {
    const std::string name = n.months[f.d.month - 1];
    return fm ? name : padName(name, n.months, 12);
}

// The year in words as it is said: "NINETEEN EIGHTY-FOUR", "TWO THOUSAND FIVE".
std::string yearWords(Fields f, Names, bool) {
    // The year is split into century and remainder: 1984 reads 19 and 84, 1900 reads "NINETEEN
    // HUNDRED" and 2024 reads "TWENTY TWENTY-FOUR". Years such as 2005, with a round century and a
    // remainder below 10, and years before 100 are spelled as one number.
    const int hi = f.d.year / 100, lo = f.d.year % 100;
    return (hi % 10 == 0 && lo < 10) || hi == 0
               ? spell(f.d.year)
               : spell(hi) + " " + (lo == 0 ? "HUNDRED" : spell(lo));
}

std::string romanMonth(Fields f, Names, bool fm) {
    // Padded to 4 characters, the length of VIII, the longest numeral.
    const std::string r = roman(f.d.month);
    return fm ? r : r + std::string(4 - r.size(), ' ');
}

std::string meridian(Fields f, Names, bool) { return f.d.hour < 12 ? "AM" : "PM"; }

// A two-digit RR year: 00-49 are 2000-2049, 50-99 are 1950-1999.
int roundYear(int y) { return y + (y < 50 ? 2000 : 1900); }

// The month's full or short name, in any case.
void readMonthName(Reading r) {
    r.skipBlanks();
    // Upper-casing keeps the byte length, so a length matched here can be added to the position in
    // the original text.
    const std::string rest = letterCase(r.text.substr(r.i), true);
    int found = 0;
    for (int m = 0; m < 12 && !found; ++m) {
        // The full name is tried before the short one, so "MARCH" is consumed whole and does not
        // leave "CH" behind. MON and MONTH share this reader, and either accepts both forms.
        const std::string full = r.names.months[m], brief = r.names.shortMonths[m];
        if (rest.compare(0, full.size(), full) == 0) {
            found = m + 1;
            r.i += full.size();
        } else if (rest.compare(0, brief.size(), brief) == 0) {
            found = m + 1;
            r.i += brief.size();
        }
    }
    if (!found) dateError(1843, "not a valid month");
    r.d.month = found;
}

void readMeridian(Reading r) {
    r.skipBlanks();
    // Either word is accepted whichever of AM and PM the format names. The hour is adjusted in
    // parse() after the last element, as it may come after the marker.
    const std::string word = upper(r.text.substr(r.i, 2));
    if (word != "AM" && word != "PM") dateError(1855, "AM/A.M. or PM/P.M. required");
    r.pm = word == "PM";
    r.hasMeridian = true;
    r.i += 2;
}

// The elements the server prints but does not read.
void printOnly(Reading) { dateError(1820, "format code cannot appear in date input format"); }

using R = DateReading;
// The elements by the part they stand for. The format is matched against the longest name.
const DateElementRule kDateElements[] = {
    // name, digits, number printed, word printed, reading, the part a reading gives
    {"YYYY", 4, [](Fields f) { return f.d.year; }, nullptr,
     [](Reading r) { r.d.year = r.number(4); }, &R::hasYear},
    {"RRRR", 4, [](Fields f) { return f.d.year; }, nullptr,
     [](Reading r) { r.d.year = r.number(4); }, &R::hasYear},
    {"YYY", 3, [](Fields f) { return f.d.year % 1000; }},
    {"YY", 2, [](Fields f) { return f.d.year % 100; }, nullptr,
     [](Reading r) { r.d.year = r.now.year / 100 * 100 + r.number(2); }, &R::hasYear},
    {"RR", 2, [](Fields f) { return f.d.year % 100; }, nullptr,
     [](Reading r) { r.d.year = roundYear(r.number(2)); }, &R::hasYear},
    {"Y", 1, [](Fields f) { return f.d.year % 10; }},
    {"YEAR", 0, nullptr, yearWords, printOnly},
    {"CC", 2, [](Fields f) { return (f.d.year - 1) / 100 + 1; }, nullptr, printOnly},
    {"Q", 1, [](Fields f) { return (f.d.month - 1) / 3 + 1; }, nullptr, printOnly},
    {"MM", 2, [](Fields f) { return f.d.month; }, nullptr,
     [](Reading r) { r.d.month = r.number(2); }, &R::hasMonth},
    {"MON", 0, nullptr,
     [](Fields f, Names n, bool) { return std::string(n.shortMonths[f.d.month - 1]); },
     readMonthName, &R::hasMonth},
    {"MONTH", 0, nullptr, monthName, readMonthName, &R::hasMonth},
    {"RM", 0, nullptr, romanMonth},
    {"WW", 2, [](Fields f) { return (f.dayOfYear - 1) / 7 + 1; }, nullptr, printOnly},
    {"IW", 2, [](Fields f) { return isoWeek(f.d); }, nullptr, printOnly},
    {"IYYY", 4, [](Fields f) { return isoYear(f.d); }, nullptr, printOnly},
    {"IYY", 3, [](Fields f) { return isoYear(f.d) % 1000; }, nullptr, printOnly},
    {"IY", 2, [](Fields f) { return isoYear(f.d) % 100; }, nullptr, printOnly},
    {"I", 1, [](Fields f) { return isoYear(f.d) % 10; }, nullptr, printOnly},
    {"W", 1, [](Fields f) { return (f.d.day - 1) / 7 + 1; }, nullptr, printOnly},
    {"DDD", 3, [](Fields f) { return f.dayOfYear; }},
    {"DD", 2, [](Fields f) { return f.d.day; }, nullptr, [](Reading r) { r.d.day = r.number(2); },
     &R::hasDay},
    {"D", 1, [](Fields f) { return f.weekday + 1; }},
    {"DY", 0, nullptr, [](Fields f, Names n, bool) { return std::string(n.shortDays[f.weekday]); }},
    {"DAY", 0, nullptr, dayName},
    {"J", 7, [](Fields f) { return static_cast<int>(f.day) + kJulianOfDayZero; }, nullptr,
     [](Reading r) { r.julian = r.number(7); }},
    {"HH24", 2, [](Fields f) { return f.d.hour; }, nullptr,
     [](Reading r) { r.d.hour = r.number(2); }, &R::hasHour},
    {"HH12", 2, hour12, nullptr, [](Reading r) { r.d.hour = r.number(2); }, &R::hasHour},
    {"HH", 2, hour12, nullptr, [](Reading r) { r.d.hour = r.number(2); }, &R::hasHour},
    {"MI", 2, [](Fields f) { return f.d.minute; }, nullptr,
     [](Reading r) { r.d.minute = r.number(2); }, &R::hasMinute},
    {"SS", 2, [](Fields f) { return f.d.second; }, nullptr,
     [](Reading r) { r.d.second = r.number(2); }, &R::hasSecond},
    {"SSSSS", 5, [](Fields f) { return f.d.hour * 3600 + f.d.minute * 60 + f.d.second; }, nullptr,
     [](Reading r) { r.secondsOfDay = r.number(5); }},
    {"AM", 0, nullptr, meridian, readMeridian},
    {"PM", 0, nullptr, meridian, readMeridian},
    {"FM"},  // fill mode, switched on and off where it stands
};

// The suffixes a number element may carry, longest first.
const std::pair<const char*, DateFormat::Suffix> kSuffixes[] = {{"SPTH", DateFormat::Suffix::SpTh},
                                                                {"THSP", DateFormat::Suffix::SpTh},
                                                                {"SP", DateFormat::Suffix::Sp},
                                                                {"TH", DateFormat::Suffix::Th}};

// Builds an element that has text but no rule; format() copies such an element, and parse()
// matches it as punctuation.
DateFormat::Element literal(std::string text) {
    DateFormat::Element e;
    e.text = std::move(text);
    return e;
}

}  // namespace

// Splits the format into literals and rule elements. It does not throw on a format it cannot read:
// it stops, marks the format unknown and leaves the error to check(), so an unreadable format can
// be built and kept like any other.
DateFormat::DateFormat(const std::string& fmt) : text_(fmt) {
    bool fillMode = false;
    size_t i = 0;
    while (i < fmt.size()) {
        const char c = fmt[i];
        if (c == '"') {
            const size_t end = fmt.find('"', i + 1);
            if (end == std::string::npos) {
                known_ = false;
                return;
            }
            elements_.push_back(literal(fmt.substr(i + 1, end - i - 1)));
            i = end + 1;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            // Six characters are enough, as the longest names have five. All rules are tried and
            // the longest match wins: MONTH beats MON, HH24 beats HH, and SSSSS is not read as SS.
            const std::string rest = upper(fmt.substr(i, 6));
            const DateElementRule* rule = nullptr;
            for (const DateElementRule& r : kDateElements)
                if (rest.rfind(r.name, 0) == 0 &&
                    (!rule || std::strlen(r.name) > std::strlen(rule->name)))
                    rule = &r;
            if (!rule) {
                known_ = false;
                return;
            }
            // Keeps the letters as they were written, because their case decides the case of the
            // printed word.
            Element e = literal(fmt.substr(i, std::strlen(rule->name)));
            e.rule = rule;
            i += e.text.size();
            // The list runs from longest to shortest and the first match ends the search, so
            // "DDSPTH" is not taken as SP followed by a stray TH.
            for (const auto& [name, suffix] : kSuffixes) {
                const size_t n = std::strlen(name);
                if (upper(fmt.substr(i, n)) == name) {
                    e.suffixText = fmt.substr(i, n);
                    e.suffix = suffix;
                    i += n;
                    break;
                }
            }
            if (std::strcmp(rule->name, "FM") == 0) {
                // FM is not stored as an element: it flips the mode for the elements after it, and
                // a second FM turns it off again.
                fillMode = !fillMode;
                continue;
            }
            e.fillMode = fillMode;
            elements_.push_back(std::move(e));
        } else if (std::strchr(" /-,.;:", c) && c != '\0') {
            // Each punctuation character becomes its own literal. The test for a zero byte above
            // is needed because strchr also finds the terminator of its list.
            elements_.push_back(literal(std::string(1, c)));
            ++i;
        } else {
            known_ = false;
            return;
        }
    }
}

// Called by both format() and parse() after their day number has been converted, so a date out of
// range is reported before an unreadable format.
void DateFormat::check() const {
    if (!known_) dateError(1821, "date format not recognized");
}

std::string DateFormat::format(double dayNumber, const Nls& nls) const {
    DateFields f;
    f.d = toParts(dayNumber);
    check();
    // floor and not truncation, so that a time of day on a negative day number still belongs to
    // the right day.
    f.day = std::floor(dayNumber);
    f.weekday = static_cast<int>((static_cast<int64_t>(f.day) + 6) % 7);  // 30/12/1899: Saturday
    // The remainder of a negative day is negative and would index in front of the name lists.
    if (f.weekday < 0) f.weekday += 7;
    f.dayOfYear = static_cast<int>(f.day - fromParts({f.d.year, 1, 1})) + 1;
    const LanguageNames& names = namesOf(nls.dateLanguage);
    std::string out;
    for (const Element& e : elements_) {
        // A stored rule without a word function has a number function: FM is the one row with
        // neither, and the constructor does not store it. A new row must give one of the two.
        const DateElementRule* rule = e.rule;
        if (!rule) {
            out += e.text;
        } else if (rule->word) {
            out += caseLike(e.text, rule->word(f, names, e.fillMode));
        } else if (const int value = rule->number(f); value < 0) {
            // A negative number (a year or Julian day before Christ) prints the day's name, as
            // it always has here; what the server prints there is still to be settled.
            out += caseLike(e.text, dayName(f, names, e.fillMode));
        } else if (e.suffix == Suffix::Sp || e.suffix == Suffix::SpTh) {
            // The spelled number takes its case from the element, not the suffix: "Ddspth" on the
            // 21st prints "Twenty-First".
            out += caseLike(e.text, e.suffix == Suffix::Sp ? spell(value) : spellOrdinal(value));
        } else {
            appendNumber(out, value, rule->width, e.fillMode);
            // Here the suffix's own letters decide the case: "DDth" on the 21st prints "21st".
            if (e.suffix == Suffix::Th) out += caseLike(e.suffixText, ordinalSuffix(value));
        }
    }
    return out;
}

// Reads the text element by element into parts, then applies the meridian, the seconds of the day
// and the Julian day, in that order, and validates the result. The order matters because the later
// checks compare against an hour already turned into 24-hour form.
double DateFormat::parse(const std::string& text, double now, const Nls& nls) const {
    DateReading r(text, namesOf(nls.dateLanguage), toParts(now));
    check();
    DateParts& d = r.d;
    // Parts the format does not read keep these defaults: the current year and month, and the
    // first of the month, not today.
    d.year = r.now.year;
    d.month = r.now.month;
    d.day = 1;
    for (const Element& e : elements_) {
        if (r.i >= text.size()) break;  // a shorter text leaves the rest at its defaults
        if (!e.rule) {
            // Punctuation in the format matches any punctuation or blank in the text.
            r.skipBlanks();
            // Takes at most one character, and none when a letter or digit follows, so "20240131"
            // can be read by "YYYY-MM-DD". Runs of blanks were skipped before.
            if (r.i < text.size() && !std::isalnum(static_cast<unsigned char>(text[r.i]))) ++r.i;
        } else if (e.rule->read) {
            if (e.rule->gives) r.*e.rule->gives = true;
            e.rule->read(r);
        } else {
            // Elements that print but have no reader, such as DAY or DDD, end here; those with the
            // printOnly reader report 1820 instead.
            dateError(1821, "date format not recognized");
        }
    }
    r.skipBlanks();
    if (r.i < text.size())
        dateError(1830, "date format picture ends before converting entire input string");
    if (r.hasMeridian) {
        // With a meridian the hour must be on the 12-hour clock, whichever hour element gave it.
        // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
        if (d.hour < 1 || d.hour > 12) dateError(1849, "hour must be between 1 and 12");
        d.hour = d.hour % 12 + (r.pm ? 12 : 0);
    }
    if (r.secondsOfDay >= 0) {
        if (r.secondsOfDay > 86399) dateError(1853, "seconds in day must be between 0 and 86399");
        // 45296 seconds split into 12:34:56. Hour, minute and second elements that were also given
        // must match these figures; those not given are filled from them.
        const int hour = r.secondsOfDay / 3600, minute = r.secondsOfDay / 60 % 60,
                  second = r.secondsOfDay % 60;
        if (r.hasHour && d.hour != hour) dateError(1836, "hour conflicts with seconds in day");
        if (r.hasMinute && d.minute != minute)
            dateError(1837, "minutes of hour conflicts with seconds in day");
        if (r.hasSecond && d.second != second)
            dateError(1838, "seconds of minute conflicts with seconds in day");
        d.hour = hour, d.minute = minute, d.second = second;
    }
    if (r.julian >= 0) {
        // The Julian day fixes the whole date; a year, month or day also given must agree.
        if (r.julian < 1 || r.julian > 5373484)
            dateError(1854, "julian date must be between 1 and 5373484");
        // Julian day 2451545 is day number 36526, 2000-01-01. The upper limit of 5373484 is
        // 9999-12-31.
        const DateParts j = toParts(r.julian - kJulianOfDayZero);
        if (r.hasYear && d.year != j.year) dateError(1831, "year conflicts with Julian date");
        if (r.hasMonth && d.month != j.month) dateError(1833, "month conflicts with Julian date");
        if (r.hasDay && d.day != j.day) dateError(1834, "day of month conflicts with Julian date");
        d.year = j.year, d.month = j.month, d.day = j.day;
        // The date came from a valid day number, so just the time is left to check. Returning here
        // also bypasses the year check below, which would refuse the years before Christ that a
        // Julian day can reach.
        if (d.hour > 23) dateError(1850, "hour must be between 0 and 23");
        if (d.minute > 59) dateError(1851, "minutes must be between 0 and 59");
        if (d.second > 59) dateError(1852, "seconds must be between 0 and 59");
        return fromParts(d);
    }
    // The month is checked first because daysInMonth() indexes its table with it.
    if (d.month < 1 || d.month > 12) dateError(1843, "not a valid month");
    if (d.day < 1 || d.day > 31)
        dateError(1847, "day of month must be between 1 and last day of month");
    // Day 32 already failed above with 1847, while 30 February or 29 February 2023 fails here with
    // 1839. If the format gave no year, the current year decides whether 29 February exists.
    if (d.day > daysInMonth(d.year, d.month)) dateError(1839, "date not valid for month specified");
    if (d.hour > 23) dateError(1850, "hour must be between 0 and 23");
    if (d.minute > 59) dateError(1851, "minutes must be between 0 and 59");
    if (d.second > 59) dateError(1852, "seconds must be between 0 and 59");
    if (d.year < 1 || d.year > 9999)
        dateError(1841, "(full) year must be between -4713 and +9999, and not be 0");
    return fromParts(d);
}

namespace {

// The formats read last on this thread, for the callers that hand over a format's text with
// every value; the NLS settings are not part of a read format, so its text is the key.
const DateFormat& readFormat(const std::string& text) {
    // Eight slots per thread, replaced in turn, so no lock is needed. The reference returned stays
    // good until its slot is reused by a later miss on the same thread; the two callers use it at
    // once and do not keep it.
    thread_local std::array<std::optional<DateFormat>, 8> kept;
    thread_local size_t next = 0;
    for (const auto& format : kept)
        if (format && format->text() == text) return *format;
    auto& slot = kept[next++ % kept.size()];
    // Replaces the oldest entry. A format that could not be read is kept too and raises its error
    // on each use.
    slot.emplace(text);
    return *slot;
}

}  // namespace

// For callers that pass the format as text with each value; repeated calls with the same text skip
// the splitting.
std::string formatDate(double dayNumber, const std::string& format, const Nls& nls) {
    return readFormat(format).format(dayNumber, nls);
}

// The current time supplies the year and month a text leaves out, so the result of a partial
// format depends on it.
double parseDate(const std::string& text, const std::string& format, double now, const Nls& nls) {
    return readFormat(format).parse(text, now, nls);
}

}  // namespace platform::db::oracle::ora
