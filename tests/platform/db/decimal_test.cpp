// The server's NUMBER as a decimal: reading stored doubles back, rounding to its digits, cuts.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/db/db_error.h"
#include "platform/db/oracle/decimal.h"

using platform::db::oracle::Decimal;

namespace {

// For text that parse accepts: the result is dereferenced unchecked, so cases of malformed text
// call Decimal::parse themselves.
Decimal dec(const char* text) { return *Decimal::parse(text); }

}  // namespace

TEST(Decimal, DoublesReadBackAsTheDecimalTheyWereStoredFrom) {
    struct Case {
        double stored;
        const char* text;
    };
    // Fifteen digits are tried first because a decimal that short survives the trip through a
    // double. 0.1 + 0.2 does not read back from .3, so its text needs seventeen digits.
    const Case cases[] = {
        {0.1, ".1"},         // binary 0.1000000000000000055...
        {22.474, "22.474"},  // a weight of NUMBER(12,3)
        {-7565245.78, "-7565245.78"},
        {123456789012345.0, "123456789012345"},
        {0.1 + 0.2, ".30000000000000004"},  // not from a decimal of 15 digits: its shortest text
        {1e20, "100000000000000000000"},
        {-7.56524245000004e19, "-75652424500000400000"},  // beyond 64 bits: not the binary digits
        {1.5e-120, "1.5E-120"},                           // too wide for positional text
        {0.0, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Decimal::fromDouble(c.stored).text(), c.text) << c.stored;
}

TEST(Decimal, ResultsKeepTwentyBase100Digits) {
    struct Case {
        const char* name;
        Decimal value;
        const char* text;
    };
    // Base-100 digits are pairs aligned on the decimal point. 1/3 fills twenty pairs after it, 40
    // digits; in 10/3 the leading 3 takes a whole pair, leaving 19 pairs, so 1 + 38 = 39 digits.
    // The arithmetic runs while this table is built, so an operation that throws ends the test
    // before the first comparison.
    const Case cases[] = {
        {"odd leading power: 40 digits", dec("1").divide(dec("3")),
         ".3333333333333333333333333333333333333333"},
        {"even leading power: 39 digits", dec("10").divide(dec("3")),
         "3.33333333333333333333333333333333333333"},
        {"rounding carries into a new digit",
         dec("9.99999999999999999999999999999999999999").plus(dec("5e-39")), "10"},
        {"an exact product of 20 digits", dec("1234567891").times(dec("9876543211")),
         "12193263122374638001"},
        {"an exact sum across magnitudes", dec("1e20").plus(dec(".5")), "100000000000000000000.5"},
        {"below 1e-130 is zero", dec("1e-100").times(dec("1e-40")), "0"},
        {"MOD with the dividend's sign", dec("-11").mod(dec("4")), "-3"},
        {"MOD of decimals", dec("11.5").mod(dec("4")), "3.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.text(), c.text) << c.name;
    // Too large a result is an error, whereas one too small, such as 1e-140 above, becomes zero.
    EXPECT_THROW(dec("1e100").times(dec("1e30")), platform::db::DbError) << "1e130 overflows";
    EXPECT_THROW(dec("1").divide(Decimal()), platform::db::DbError);
}

TEST(Decimal, CutsInEachDirection) {
    using Cut = Decimal::Cut;
    // The power names the last decimal place kept: -2 keeps hundredths, 0 keeps units and 2 keeps
    // hundreds, so 1234.5 cut at 2 gives 1200.
    struct Case {
        const char* value;
        int power;
        Cut how;
        const char* text;
    };
    const Case cases[] = {
        {"2.675", -2, Cut::HalfAway, "2.68"},  // binary 2.67499999... would round down
        {"-2.5", 0, Cut::HalfAway, "-3"},
        {"1234.5", 2, Cut::HalfAway, "1200"},
        {"-2.57", -1, Cut::TowardZero, "-2.5"},
        {"-0.5", 0, Cut::Floor, "-1"},
        {"-0.5", 0, Cut::Ceil, "0"},
        {"0.0001", 0, Cut::Ceil, "1"},  // far below the kept digits, still rounds up
        {"0.0001", 3, Cut::HalfAway, "0"},
        {"70.00000000000001", 0, Cut::Floor, "70"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dec(c.value).cut(c.power, c.how).text(), c.text)
            << c.value << " at 10^" << c.power;
}

TEST(Decimal, ReadsTheServersNumberText) {
    EXPECT_EQ(dec("  -0012.50  ").text(), "-12.5");
    EXPECT_EQ(dec("1.5e3").text(), "1500");
    EXPECT_EQ(dec(".5").text(), ".5");
    // Malformed text gives an empty result, not an exception. Well-formed text out of range
    // behaves differently: 1e126 throws and 1e-131 reads as zero.
    for (const char* bad : {"", " ", "1..2", "e5", "1e", "12a", "--1"})
        EXPECT_FALSE(Decimal::parse(bad)) << bad;
    EXPECT_THROW(Decimal::parse("1e126"), platform::db::DbError);
    EXPECT_EQ(dec("1e-131").text(), "0");
}
