#pragma once
// Oracle's conversions between numbers, dates and text, as plain functions. Dates are day
// numbers: days since 1899-12-30 with the time of day as the fraction, kept to whole seconds.
// A number stored as a double stands for the decimal it came from (Decimal::fromDouble).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/day_number.h"
#include "platform/db/oracle/decimal.h"

namespace platform::db::oracle::ora {

// The NLS settings the conversions follow: the session's, or a function's own argument.
enum class DateLanguage { American, Portuguese, Spanish };
struct Nls {
    char decimal = '.';  // D in number formats
    char group = ',';    // G in number formats
    DateLanguage dateLanguage = DateLanguage::American;
};
// Applies "NLS_NUMERIC_CHARACTERS = ',.' NLS_DATE_LANGUAGE = SPANISH" (any of them, any case)
// over `base`. ORA-12702 for a parameter or value it does not know.
Nls parseNlsParams(const std::string& text, Nls base);
// Applies one parameter by name (the session's ALTER SESSION); false for an unknown name.
bool setNlsParam(Nls& nls, const std::string& name, const std::string& value);

// Month and day names of a date language, upper case, UTF-8, Sunday first; the short forms the
// server uses. The server backend installs its own copy of them from here.
struct LanguageNames {
    const char* months[12];
    const char* shortMonths[12];
    const char* days[7];
    const char* shortDays[7];
};
const LanguageNames& languageNames(DateLanguage language);
// English words of 0..9999 ("TWENTY-SIX"), as the SP suffix spells a number.
std::string spelledNumber(int n);

using core::DateParts;
using core::fromParts;
// The parts of a stored date; ORA-01841 for a value far outside the server's calendar.
DateParts toParts(double dayNumber);
int daysInMonth(int year, int month);
// Day of the week of a day name (full or three letters, any case): 0 Sunday .. 6 Saturday; -1.
int weekdayOf(const std::string& name, const Nls& nls = {});

// Text of a number as TO_CHAR(n) without a format gives it: "1", "1.5", ".5", "-.25".
std::string numberText(double value);

// TO_CHAR(n, format) for the models 9 0 , . G D FM, a leading or trailing S, a trailing MI
// or PR; G and D print the NLS group and decimal characters. Throws DbError ORA-01481 for a
// format it does not know. "#" characters fill the width when the number does not fit.
std::string formatNumber(const Decimal& value, const std::string& format, const Nls& nls = {});
inline std::string formatNumber(double value, const std::string& format) {
    return formatNumber(Decimal::fromDouble(value), format);
}
// TO_NUMBER(text, format): the text read by the same models. ORA-01722 when it does not fit.
Decimal parseNumber(const std::string& text, const std::string& format, const Nls& nls = {});

// TO_CHAR(date, format) and TO_DATE(text, format), names in the NLS date language; TO_CHAR
// knows YYYY YYY YY Y RR RRRR CC Q MM MON MONTH RM WW IW W DDD DD D DY DAY J HH HH12 HH24 MI SS
// SSSSS AM PM YEAR FM and the TH, SP, SPTH suffixes. TO_DATE reads YYYY RRRR YY RR MM MON MONTH
// DD HH HH12 HH24 MI SS AM PM, the Julian day J and the seconds of the day SSSSS (each checked
// against the other elements that name the same part, as the server checks them), and refuses
// the elements the server only prints (Q CC WW IW W YEAR) with ORA-01820. Throw DbError
// (ORA-01821 unknown format, ORA-01843 bad month, ORA-01847 bad day, ORA-01858 non-numeric,
// ORA-01830 text left over, ORA-01854 Julian day out of range, ...).
std::string formatDate(double dayNumber, const std::string& format, const Nls& nls = {});
double parseDate(const std::string& text, const std::string& format, double now,
                 const Nls& nls = {});

struct DateElementRule;
// A date format read once into its elements, for a caller that applies one format to many
// values (a column of TO_CHAR, the rows a statement prints); formatDate and parseDate are these
// two conversions through the formats the thread read last, kept by their text. The NLS
// settings are not part of a read format: each conversion takes the ones in force. A format the
// server does not know is kept too, and every conversion through it refuses with ORA-01821
// after the checks of the value itself.
class DateFormat {
  public:
    explicit DateFormat(const std::string& format);
    const std::string& text() const { return text_; }
    // ORA-01821 for a format the server does not know.
    void check() const;
    std::string format(double dayNumber, const Nls& nls = {}) const;
    double parse(const std::string& text, double now, const Nls& nls = {}) const;

    enum class Suffix : std::uint8_t { None, Th, Sp, SpTh };
    struct Element {
        const DateElementRule* rule = nullptr;  // nullptr for literal text
        std::string text;                       // the element as written, or the literal text
        std::string suffixText;                 // TH, SP, SPTH or THSP as written
        Suffix suffix = Suffix::None;
        bool fillMode = false;  // FM in force: numbers unpadded, names not blank-filled
    };

  private:
    std::string text_;
    std::vector<Element> elements_;
    bool known_ = true;
};

// ROUND and TRUNC of numbers on their decimal value, half away from zero.
double roundDecimal(double value, int places);
double truncDecimal(double value, int places);

// TO_NUMBER of a text: blanks around allowed; nullopt when the text is not a number.
std::optional<double> parseNumber(const std::string& text);

}  // namespace platform::db::oracle::ora
