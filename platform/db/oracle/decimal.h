#pragma once
// The server's NUMBER: a decimal of at most 20 base-100 digits (39 or 40 significant decimal
// digits, by where the leading digit falls), rounded half away from zero after every operation.
// Magnitudes from 1e-130 up to (not including) 1e126; a smaller result is zero, a larger one
// ORA-01426. Qt-free; values are immutable and cheap to copy when short.
//
//   Decimal a = *Decimal::parse("10"), b = Decimal::fromInt(3);
//   std::string s = a.divide(b).text();   // "3.33333333333333333333333333333333333333"

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::db::oracle {

class Decimal {
  public:
    Decimal() = default;  // zero

    static Decimal fromInt(int64_t v);
    // Text as TO_NUMBER reads it: blanks around, sign, digits with one point, exponent.
    static std::optional<Decimal> parse(std::string_view text);
    // The decimal a stored double stands for: the one with the fewest fraction digits that maps
    // to it (every decimal of up to 15 significant digits comes back exactly), else the
    // shortest text that reads back as the same double.
    static Decimal fromDouble(double v);

    int sign() const { return sgn(coef_); }
    bool isZero() const { return sign() == 0; }
    int compare(const Decimal& other) const;

    Decimal operator-() const;
    Decimal plus(const Decimal& o) const;
    Decimal minus(const Decimal& o) const;
    Decimal times(const Decimal& o) const;
    Decimal divide(const Decimal& o) const;  // ORA-01476 for a zero divisor
    Decimal mod(const Decimal& o) const;     // sign of the dividend; MOD(m, 0) = m

    enum class Cut { HalfAway, TowardZero, Floor, Ceil };
    // Keeps the digits at 10^power and above.
    Decimal cut(int power, Cut how) const;
    Decimal round(int places) const { return cut(-places, Cut::HalfAway); }
    Decimal trunc(int places) const { return cut(-places, Cut::TowardZero); }

    // Significant digits of the coefficient and the power of ten of the last one:
    // value = ±digits × 10^exponent. Zero: "0" and 0.
    std::string digits() const;
    int exponent() const { return exp_; }
    int digitCount() const;

    bool isInteger() const { return exp_ >= 0; }
    std::optional<int64_t> toInt64() const;  // integers that fit
    double toDouble() const;                 // nearest double
    // As TO_CHAR(n) prints it: "1", "-.25", "3.5"; scientific beyond 64 characters.
    std::string text() const;

  private:
    Decimal(mpz_class coef, int exp) : coef_(std::move(coef)), exp_(exp) {}
    // Rounds to the server's precision, drops trailing zeros, checks the range.
    static Decimal make(mpz_class coef, int exp);

    mpz_class coef_;  // no trailing zero digits; 0 for zero
    int exp_ = 0;     // value = coef_ × 10^exp_
};

}  // namespace platform::db::oracle
