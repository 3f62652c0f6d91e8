#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "platform/db/db_error.h"
#include "platform/db/oracle/formats.h"

namespace ora = platform::db::oracle::ora;

TEST(OracleFormat, NumberText) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{1.0, "1"},
                          {1.5, "1.5"},
                          {0.5, ".5"},
                          {-0.25, "-.25"},
                          {672.565, "672.565"},
                          {0.1 + 0.2, ".30000000000000004"},
                          {1e20, "100000000000000000000"},
                          {0, "0"},
                          {-12, "-12"},
                          {0.0001, ".0001"},
                          {1e70, "1.0E+70"},  // too wide for positional notation
                          {-1.5e-70, "-1.5E-70"},
                          {1e-131, "0"}};  // below NUMBER's range
    for (const Case& c : cases) EXPECT_EQ(ora::numberText(c.value), c.text) << c.value;
    EXPECT_THROW(ora::numberText(1e126), platform::db::DbError);  // ORA-01426
}

// numberText lays out the digits itself; they must be those of the decimal the double stands
// for, over doubles of every shape: random bits, short decimals, wide binary scales.
TEST(OracleFormat, NumberTextIsTheDecimalsText) {
    std::mt19937_64 random(7);
    for (int k = 0; k < 200000; ++k) {
        double v = 0;
        const std::uint64_t bits = random();
        switch (k % 3) {
            case 0:
                std::memcpy(&v, &bits, sizeof v);
                if (!std::isfinite(v)) continue;
                break;
            case 1:
                v = static_cast<double>(static_cast<std::int64_t>(bits % 2000000000) - 1000000000) /
                    std::pow(10.0, static_cast<int>(bits >> 40) % 16);
                break;
            default:
                v = std::ldexp(static_cast<double>(bits % 1000000),
                               static_cast<int>(bits >> 48) % 500 - 250);
        }
        std::string expected;
        try {
            expected = platform::db::oracle::Decimal::fromDouble(v).text();
        } catch (const platform::db::DbError& e) {
            expected = "ORA-" + std::to_string(e.code());
        }
        std::string text;
        try {
            text = ora::numberText(v);
        } catch (const platform::db::DbError& e) {
            text = "ORA-" + std::to_string(e.code());
        }
        ASSERT_EQ(text, expected) << std::hexfloat << v;
    }
}

TEST(OracleFormat, NumberFormatModels) {
    struct Case {
        double value;
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {5, "09", " 05"},  // sign position stays blank for positive numbers
        {-5, "09", "-05"},        {12, "09", " 12"},
        {123, "09", "###"},  // does not fit
        {0, "9", " 0"},           {1234.5, "9,999.99", " 1,234.50"},
        {0.5, "9.99", "  .50"},   {0.5, "0.99", " 0.50"},
        {1.5, "FM9.99", "1.5"},   {7, "FM09", "07"},
        {2.675, "9.99", " 2.68"},  // decimal rounding, not binary
    };
    for (const Case& c : cases) EXPECT_EQ(ora::formatNumber(c.value, c.format), c.text) << c.format;
    EXPECT_THROW(ora::formatNumber(1, "9X9"), platform::db::DbError);
}

TEST(OracleFormat, DecimalRounding) {
    EXPECT_DOUBLE_EQ(ora::roundDecimal(672.565, 2), 672.57);  // the double is just below
    EXPECT_DOUBLE_EQ(ora::roundDecimal(-2.5, 0), -3);
    EXPECT_DOUBLE_EQ(ora::roundDecimal(1234.5, -2), 1200);
    EXPECT_DOUBLE_EQ(ora::truncDecimal(1.999, 2), 1.99);
    EXPECT_DOUBLE_EQ(ora::roundDecimal(0.004, 2), 0);
}

TEST(OracleFormat, DatesRoundTrip) {
    double d = ora::fromParts({2024, 2, 29, 18, 0, 5});
    EXPECT_EQ(ora::formatDate(d, "DD/MM/YYYY HH24:MI:SS"), "29/02/2024 18:00:05");
    EXPECT_EQ(ora::formatDate(d, "dd-Mon-rr"), "29-Feb-24");
    EXPECT_EQ(ora::formatDate(ora::fromParts({1899, 12, 30}), "YYYY-MM-DD"), "1899-12-30");
    EXPECT_DOUBLE_EQ(ora::parseDate("29/02/2024 18:00:05", "DD/MM/YYYY HH24:MI:SS", 0), d);
    EXPECT_DOUBLE_EQ(ora::parseDate("29/02/2024", "DD/MM/YYYY HH24:MI:SS", 0),
                     ora::fromParts({2024, 2, 29}));
    EXPECT_DOUBLE_EQ(ora::parseDate("01-JAN-2025", "DD-MON-YYYY", 0), ora::fromParts({2025, 1, 1}));
    struct Bad {
        const char* text;
        int code;
    };
    for (Bad b : {Bad{"31/02/2024", 1839}, Bad{"32/01/2024", 1847}, Bad{"01/13/2024", 1843},
                  Bad{"aa/01/2024", 1858}, Bad{"01/01/2024 x", 1830}}) {
        try {
            ora::parseDate(b.text, "DD/MM/YYYY", 0);
            ADD_FAILURE() << b.text;
        } catch (const platform::db::DbError& e) {
            EXPECT_EQ(e.code(), b.code) << b.text;
        }
    }
}

// A format read once serves every value and language: the session's date language may change
// between two rows that share it.
TEST(OracleFormat, DateFormatReadOnce) {
    const ora::DateFormat format("fmDay DD \"de\" Month YYYY");
    const double d = ora::fromParts({2026, 3, 15, 9, 30, 0});
    ora::Nls portuguese;
    portuguese.dateLanguage = ora::DateLanguage::Portuguese;
    EXPECT_EQ(format.format(d), "Sunday 15 de March 2026");
    EXPECT_EQ(format.format(d, portuguese), "Domingo 15 de Março 2026");
    EXPECT_EQ(format.format(d + 1), ora::formatDate(d + 1, format.text()));
    const ora::DateFormat input("DD Month YYYY");
    EXPECT_DOUBLE_EQ(input.parse("15 março 2026", 0, portuguese), ora::fromParts({2026, 3, 15}));
    EXPECT_DOUBLE_EQ(input.parse("15 march 2026", 0), ora::fromParts({2026, 3, 15}));
}

// A format the server does not know is refused by each conversion, after the value's own checks.
TEST(OracleFormat, UnknownDateFormatRefusedWhereUsed) {
    const ora::DateFormat format("DD/XX/YYYY");
    auto code = [](auto&& convert) {
        try {
            convert();
        } catch (const platform::db::DbError& e) {
            return e.code();
        }
        return 0;
    };
    EXPECT_EQ(code([&] { format.check(); }), 1821);
    EXPECT_EQ(code([&] { format.format(45000); }), 1821);
    EXPECT_EQ(code([&] { format.format(1e9); }), 1841);  // no date at all comes first
    EXPECT_EQ(code([&] { format.parse("01/01/2024", 45000); }), 1821);
    EXPECT_EQ(code([&] { ora::DateFormat("\"open").format(45000); }), 1821);
}

// formatDate keeps the formats it read last by their text: a kept format prints in the language
// of each call, more formats than it keeps still print their own text, and an unknown one kept
// is refused every time.
TEST(OracleFormat, FormatsKeptByText) {
    const double d = ora::fromParts({2026, 3, 15, 9, 30, 0});
    ora::Nls spanish;
    spanish.dateLanguage = ora::DateLanguage::Spanish;
    EXPECT_EQ(ora::formatDate(d, "fmMonth"), "March");
    EXPECT_EQ(ora::formatDate(d, "fmMonth", spanish), "Marzo");
    EXPECT_EQ(ora::formatDate(d, "fmMonth"), "March");
    const char* const formats[] = {"DD", "MM", "YYYY", "HH24", "MI", "DD/MM", "MM/YYYY", "Q",
                                   "J",  "D",  "DDD",  "WW",   "IW", "SSSSS", "DY",      "CC"};
    for (int round = 0; round < 2; ++round)
        for (const char* format : formats)
            EXPECT_EQ(ora::formatDate(d, format), ora::DateFormat(format).format(d)) << format;
    for (int k = 0; k < 2; ++k) EXPECT_THROW(ora::formatDate(d, "DD/XX"), platform::db::DbError);
}
