// The server's number texts as cells: the kinds and values the embedded backend gives, whether
// a text takes the plain-decimal reading or the decimal library's. No server needed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/db/oracle/decimal.h"
#include "platform/db/postgresql/pg_connection.h"

using platform::db::CellKind;
using platform::db::RowCache;
using platform::db::oracle::Decimal;
using platform::db::postgresql::storeNumber;

namespace {

struct Cell {
    CellKind kind;
    double value;
    std::string exact;
};

Cell read(const std::string& text) {
    RowCache rows(1);
    rows.appendRow();
    storeNumber(text, rows, 0, 0);
    return {rows.kind(0, 0), rows.real(0, 0), std::string(rows.exactText(0, 0))};
}

TEST(ServerNumbers, CellsOfTheServersTexts) {
    struct Case {
        const char* text;
        CellKind kind;
        double value;
        const char* exact;
    };
    const Case cases[] = {
        {"0", CellKind::Integer, 0, ""},
        {"-0", CellKind::Integer, 0, ""},
        {"0.000", CellKind::Integer, 0, ""},
        {"1500.00", CellKind::Integer, 1500, ""},
        {"-42", CellKind::Integer, -42, ""},
        {"123456789012345678", CellKind::Integer, 123456789012345678.0, ""},
        {"-9223372036854775807", CellKind::Integer, -9223372036854775807.0, ""},
        {"0.125", CellKind::Real, 0.125, ""},
        {"-10.50", CellKind::Real, -10.5, ""},
        {"0.1", CellKind::Real, 0.1, ""},
        {"00012.5", CellKind::Real, 12.5, ""},
        {"999999999999999.9", CellKind::Real, 999999999999999.9, "999999999999999.9"},
        {"123456789012.345", CellKind::Real, 123456789012.345, ""},
        {"1234567890123.4567", CellKind::Real, 1234567890123.4567, "1234567890123.4567"},
        {"-0.30000000000000004", CellKind::Real, -0.30000000000000004, "-.30000000000000004"},
        {"12345678901234567890", CellKind::Real, 12345678901234567890.0, "12345678901234567890"},
        {"0.0000000000000000000000001", CellKind::Real, 1e-25, ""},
        {"1e+20", CellKind::Real, 1e20, ""},
        {"1.5e-3", CellKind::Real, 0.0015, ""},
        {"NaN", CellKind::Text, 0, ""},
        {"Infinity", CellKind::Text, 0, ""},
        {"1.2.3", CellKind::Text, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Cell got = read(c.text);
        EXPECT_EQ(got.kind, c.kind);
        if (c.kind != CellKind::Text) EXPECT_EQ(got.value, c.value);
        EXPECT_EQ(got.exact, c.exact);
    }
}

// Random plain decimals of up to 20 digits with the point anywhere: the cell must be what the
// decimal library makes of the text (an integer when it is one and fits, the correctly rounded
// double, the exact text past 15 significant digits).
TEST(ServerNumbers, PlainDecimalsReadAsTheDecimalLibraryReadsThem) {
    std::mt19937_64 random(20261215);
    for (int n = 0; n < 20000; ++n) {
        std::string text = random() % 3 == 0 ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 20);
        const int point = static_cast<int>(random() % (digits + 2));  // digits: no point
        for (int k = 0; k < digits; ++k) {
            if (k == point && k > 0) text += '.';
            // Zeros often, so leading and trailing runs of them come up.
            text += static_cast<char>('0' + (random() % 2 ? random() % 10 : 0));
        }
        SCOPED_TRACE(text);
        const Decimal d = *Decimal::parse(text);
        const Cell got = read(text);
        if (auto i = d.toInt64()) {
            ASSERT_EQ(got.kind, CellKind::Integer);
            ASSERT_EQ(got.value, static_cast<double>(*i));
            continue;
        }
        ASSERT_EQ(got.kind, CellKind::Real);
        ASSERT_EQ(got.value, std::strtod(text.c_str(), nullptr));
        ASSERT_EQ(got.exact, d.digitCount() > 15 ? d.text() : "");
    }
}

}  // namespace
