/*
 * Checks how numbers and dates become text from a picture or pattern. Two tables of cases feed
 * parameterised suites, and caseName turns each row's description into a test name. The number
 * tables pass their separators explicitly, so the default locale cannot change their results.
 * Separate tests cover the default locale, plain numbers without a picture, custom date separators
 * and an invalid date.
 */
#include "platform/report/display_format.h"

#include <gtest/gtest.h>

#include <QLocale>

using platform::report::DateSeparators;
using platform::report::formatDateTime;
using platform::report::formatFloat;
using platform::report::NumberSeparators;

namespace {

// The decimal separator comes first, the thousands separator second: 1234.5 gives "1,234.50" with
// kDot and "1.234,50" with kComma.
const NumberSeparators kDot{".", ","};
const NumberSeparators kComma{",", "."};

struct NumberCase {
    const char* name;
    double value;
    const char* picture;
    NumberSeparators separators;
    const char* want;
};

// A picture has up to three sections split by semicolons: positive, negative and zero. The sign is
// judged after rounding: -0.4 without decimals becomes "0", and -0.001 with two becomes "0.00",
// not "(0.00)". Rounding works on the decimal digits as written: 1.005 is stored slightly below
// that value, yet has to give 1.01. A carry may also add a separator, as 999999.995 does on
// becoming 1,000,000.00.
const NumberCase kNumberCases[] = {
    {"whole number grouped", 1234567, "#,0;-#,0", kDot, "1,234,567"},
    {"negative section supplies the minus", -1234, "#,0;-#,0", kDot, "-1,234"},
    {"below a thousand has no separator", 999, "#,0;-#,0", kDot, "999"},
    {"zero shows the mandatory digit", 0, "#,0;-#,0", kDot, "0"},
    {"half rounds away from zero", 2.5, "#,0;-#,0", kDot, "3"},
    {"negative half rounds away from zero", -2.5, "#,0;-#,0", kDot, "-3"},
    {"small negative rounding to zero loses its sign", -0.4, "#,0;-#,0", kDot, "0"},
    {"two decimals padded", 1234.5, "#,0.00;(#,0.00)", kDot, "1,234.50"},
    {"negative in parentheses without minus", -1234.5, "#,0.00;(#,0.00)", kDot, "(1,234.50)"},
    {"decimal half rounds up", 0.125, "#,0.00;(#,0.00)", kDot, "0.13"},
    {"decimal half of a negative rounds away", -0.125, "#,0.00;(#,0.00)", kDot, "(0.13)"},
    {"decimal value rounds as written, not as stored", 1.005, "#,0.00;(#,0.00)", kDot, "1.01"},
    {"carry through all nines", 999999.995, "#,0.00;(#,0.00)", kDot, "1,000,000.00"},
    {"tiny negative is zero, not (0.00)", -0.001, "#,0.00;(#,0.00)", kDot, "0.00"},
    {"zero with two decimals", 0, "#,0.00;(#,0.00)", kDot, "0.00"},
    {"large number beyond 32 bits", 123456789012.34, "#,0.00;(#,0.00)", kDot, "123,456,789,012.34"},
    {"huge number keeps its places", 1e20, "#,0", kDot, "100,000,000,000,000,000,000"},
    {"locale separators swap", -1234567.891, "#,0.00;(#,0.00)", kComma, "(1.234.567,89)"},
    {"no negative section prefixes a minus", -5.5, "0.0", kDot, "-5.5"},
    {"empty negative section means the first", -5, "0;;zero", kDot, "-5"},
    {"zero section", 0, "0;-0;\"nil\"", kDot, "nil"},
    {"optional decimals dropped", 2.5, "0.##", kDot, "2.5"},
    {"hash alone shows nothing for zero", 0, "#", kDot, ""},
    {"leading zeros", 7, "000", kDot, "007"},
    {"quoted and plain literals", 12, "\"R$ \"#,0 kg", kDot, "R$ 12 kg"},
};

class FormatFloatCases : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FormatFloatCases, MatchesPicture) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(formatFloat(c.value, QString::fromUtf8(c.picture), c.separators).toStdString(),
              c.want);
}

// GoogleTest accepts letters, digits and underscores in a parameter's name, so "zero section"
// becomes "zero_section". Names must stay unique within a suite, so two descriptions that differ
// just in punctuation would collide.
std::string caseName(const char* name) {
    std::string id;
    // The cast matters because std::isalnum is undefined for a negative char.
    for (const char* p = name; *p; ++p)
        id += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return id;
}

INSTANTIATE_TEST_SUITE_P(Pictures, FormatFloatCases, ::testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST(FormatFloat, UsesDefaultLocaleSeparatorsAtTheTimeOfTheCall) {
    // A default-constructed QLocale is a copy of the current default, so this has to come before
    // setDefault.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QString brazil = formatFloat(-1234.5, u"#,0.00;(#,0.00)");
    QLocale::setDefault(saved);
    EXPECT_EQ(brazil, "(1.234,50)");
    // The same call after restoring shows that the separators are not kept from the first one. It
    // expects the process to start with a locale that has a decimal point and a grouping comma.
    EXPECT_EQ(formatFloat(-1234.5, u"#,0.00;(#,0.00)"), "(1,234.50)");
}

// Whole numbers take a shorter path than the 15 significant digits of the rest; both print
// what 'g' with 15 digits prints.
TEST(FormatPlainNumber, WholeAndFractionalNumbers) {
    // 1e15 needs sixteen digits and so turns to exponent form. 0.1 + 0.2 is stored as
    // 0.30000000000000004, which fifteen digits bring back to 0.3. The grouping separator of
    // kComma is not used here: 123456 stays unbroken.
    const struct {
        double value;
        const char* want;
    } cases[] = {
        {123456, "123456"},
        {-42, "-42"},
        {999999999999999, "999999999999999"},  // the largest that prints all its digits
        {1e15, "1e+15"},
        {0.0, "0"},
        {-0.0, "0"},
        {1234.5, "1234,5"},  // the separator of the caller
        {0.1 + 0.2, "0,3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(platform::report::formatPlainNumber(c.value, kComma).toStdString(), c.want);
    }
}

struct DateCase {
    const char* name;
    QDateTime value;
    const char* pattern;
    const char* want;
};

// Day, month, hour, minute and second all have one digit, so a missing or unwanted leading zero
// shows. kEvening has two-digit parts and an hour past noon for the twelve-hour clock.
const QDateTime kMorning(QDate(2025, 3, 4), QTime(7, 5, 9));
const QDateTime kEvening(QDate(2024, 11, 23), QTime(18, 40, 0));

// The meaning of mm depends on its place: in "d/mm/yyyy" it is the month, while in "hh:mm:ss" it
// follows an hour and gives the minutes, 05 for kMorning. nn means minutes in either place.
const DateCase kDateCases[] = {
    {"single d and h without leading zero, nn minutes", kMorning, "d/mm/yyyy h:nn",
     "4/03/2025 7:05"},
    {"two-digit day and hour", kEvening, "d/mm/yyyy h:nn", "23/11/2024 18:40"},
    {"upper-case tokens", kMorning, "DD/MM/YYYY", "04/03/2025"},
    {"lower-case tokens", kEvening, "dd/mm/yyyy", "23/11/2024"},
    {"single m is the month without zero", kMorning, "d/m/yy", "4/3/25"},
    {"mm after an hour means minutes", kMorning, "hh:mm:ss", "07:05:09"},
    {"twelve-hour clock", kEvening, "h:nn am/pm", "6:40 pm"},
    {"quoted text is copied", kMorning, "yyyy 'at' hh", "2025 at 07"},
};

class FormatDateTimeCases : public ::testing::TestWithParam<DateCase> {};

TEST_P(FormatDateTimeCases, MatchesPattern) {
    const DateCase& c = GetParam();
    EXPECT_EQ(formatDateTime(c.value, QString::fromUtf8(c.pattern)).toStdString(), c.want);
}

INSTANTIATE_TEST_SUITE_P(Patterns, FormatDateTimeCases, ::testing::ValuesIn(kDateCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST(FormatDateTime, SeparatorsAndInvalidValues) {
    // The first separator replaces each slash of the pattern and the second each colon.
    EXPECT_EQ(formatDateTime(kMorning, u"dd/mm/yyyy hh:nn", DateSeparators{u'-', u'.'}),
              "04-03-2025 07.05");
    EXPECT_EQ(formatDateTime(QDateTime(), u"dd/mm/yyyy"), "");
}

}  // namespace
