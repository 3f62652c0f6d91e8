// The embedded engine's ROUND, TRUNC and SUM take short numbers (64-bit coefficients) on a path
// of their own; their answers must be the exact decimal ones, digit for digit. Random values of
// the plant's kinds (NUMBER(p,s) with s up to 6, both signs, integers too), stored as the engine
// stores them, are cut and summed there and through Decimal, and the two texts compared.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/db/oracle/decimal.h"
#include "platform/db/sqlite/number_value.h"
#include "platform/db/sqlite/oracle_functions.h"

namespace {

using platform::db::oracle::Decimal;

class NumberPaths : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        platform::db::sqlite::registerOracleFunctions(db_, &session_);
    }
    void TearDown() override { sqlite3_close(db_); }

    // A random NUMBER of up to `digits` digits at a random scale of 0 to 6, as its text.
    std::string randomNumber(int digits) {
        std::uniform_int_distribution<int> scale(0, 6), length(1, digits);
        std::uniform_int_distribution<int> digit(0, 9);
        std::string t = gen_() % 2 ? "-" : "";
        const int n = length(gen_), s = std::min(scale(gen_), n);
        std::string ds;
        for (int k = 0; k < n; ++k) ds += static_cast<char>('0' + digit(gen_));
        if (s == 0) return t + ds;
        return t + ds.substr(0, static_cast<size_t>(n - s)) + "." +
               ds.substr(static_cast<size_t>(n - s));
    }

    // Binds a number as the engine stores it (INTEGER, REAL, or the long form).
    void bindNumber(sqlite3_stmt* st, int slot, const std::string& text) {
        const Decimal d = *Decimal::parse(text);
        if (auto i = d.toInt64())
            sqlite3_bind_int64(st, slot, *i);
        else
            sqlite3_bind_double(st, slot, std::strtod(text.c_str(), nullptr));
    }

    // The decimal text of a result column.
    static std::string resultText(sqlite3_stmt* st, int col) {
        auto d = platform::db::sqlite::decimalOf(sqlite3_column_value(st, col));
        return d ? d->text() : "NULL";
    }

    sqlite3* db_ = nullptr;
    platform::db::sqlite::OracleSession session_;
    std::mt19937_64 gen_{20261218};
};

TEST_F(NumberPaths, RoundAndTruncAreTheDecimalOnes) {
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db_, "SELECT ora_round(?1, ?2), ora_trunc(?1, ?2)", -1, &st, nullptr),
        SQLITE_OK);
    const long long places[] = {-250, -4, -1, 0, 1, 2, 3, 5, 8, 250, 1000000000000LL};
    int checked = 0;
    for (int k = 0; k < 20000; ++k) {
        const std::string x = randomNumber(15);
        for (long long p : places) {
            bindNumber(st, 1, x);
            sqlite3_bind_int64(st, 2, p);
            ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
            const Decimal d = Decimal::fromDouble(std::strtod(x.c_str(), nullptr));
            const Decimal exact = *Decimal::parse(x);
            const int q = static_cast<int>(std::clamp(p, -200LL, 200LL));
            ASSERT_EQ(d.text(), exact.text()) << x;
            EXPECT_EQ(resultText(st, 0), exact.round(q).text())
                << "ROUND(" << x << ", " << p << ")";
            EXPECT_EQ(resultText(st, 1), exact.trunc(q).text())
                << "TRUNC(" << x << ", " << p << ")";
            sqlite3_reset(st);
            ++checked;
        }
    }
    sqlite3_finalize(st);
    EXPECT_EQ(checked, 220000);
}

TEST_F(NumberPaths, SumsAreExactAcrossScalesAndOverflow) {
    ASSERT_EQ(sqlite3_exec(db_, "CREATE TABLE V (G INTEGER, X)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, "INSERT INTO V VALUES (?1, ?2)", -1, &insert, nullptr),
              SQLITE_OK);
    // Groups of short values of mixed scales, every tenth with 18-digit integers and a value of
    // 15 places; the last group's running sum leaves the 128-bit path (150 integers of 19
    // digits, then 10^-15) for the exact one.
    const int groups = 3000;
    std::vector<Decimal> want(groups + 1);
    auto add = [&](int g, const std::string& x) {
        want[static_cast<size_t>(g)] = want[static_cast<size_t>(g)].plus(*Decimal::parse(x));
        sqlite3_bind_int(insert, 1, g);
        bindNumber(insert, 2, x);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    };
    std::uniform_int_distribution<int> size(1, 40);
    int values = 0;
    for (int g = 0; g < groups; ++g) {
        const bool wide = g % 10 == 0;
        for (int k = size(gen_); k > 0; --k, ++values) {
            std::string x = randomNumber(12);
            if (wide && k % 3 == 0) x = std::to_string(gen_() % 1000000000000000000ULL);
            add(g, x);
        }
        if (wide) add(g, "-0.000000000000001");
    }
    for (int k = 0; k < 150; ++k) add(groups, "9000000000000000000");
    add(groups, "0.000000000000001");
    sqlite3_finalize(insert);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, "SELECT G, ora_sum(X) FROM V GROUP BY G ORDER BY G", -1, &st,
                                 nullptr),
              SQLITE_OK);
    int seen = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int g = sqlite3_column_int(st, 0);
        EXPECT_EQ(resultText(st, 1), want[static_cast<size_t>(g)].text()) << "group " << g;
        ++seen;
    }
    sqlite3_finalize(st);
    EXPECT_EQ(seen, groups + 1);
    EXPECT_GT(values, 50000);
}

}  // namespace
