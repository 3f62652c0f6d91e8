/*
 * Computes exact decimals as a GMP integer coefficient times a power of ten. Parsing and
 * arithmetic build an unrounded result and pass it to make(), which rounds it once, strips
 * trailing zeros and checks the range. cut() does the rounding and normalises its own result,
 * since make() itself calls it. Operations that need a common scale multiply the operand with the
 * larger exponent up to the smaller one, and the conversions out rely on the coefficient having no
 * trailing zeros.
 */
#include "platform/db/oracle/decimal.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/db/db_error.h"

namespace platform::db::oracle {

namespace {

constexpr int kMaxPower = 126;   // 1e126 and above overflow
constexpr int kMinPower = -130;  // below 1e-130 is zero

// For n of 400 or more the reference points to one per-thread value that the next such call
// overwrites. plus() holds two powers in one expression, but one of them is 10^0 and comes from
// the cache.
const mpz_class& pow10(unsigned n) {
    // Cached up to the widths arithmetic needs; larger ones are rare and built on the fly.
    static const std::vector<mpz_class> cache = [] {
        std::vector<mpz_class> v(400);
        v[0] = 1;
        for (size_t k = 1; k < v.size(); ++k) v[k] = v[k - 1] * 10;
        return v;
    }();
    if (n < cache.size()) return cache[n];
    thread_local mpz_class big;
    mpz_ui_pow_ui(big.get_mpz_t(), 10, n);
    return big;
}

const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

int digitsOf(const mpz_class& c) {
    if (c == 0) return 1;
    mpz_class a = abs(c);
    int n = static_cast<int>(mpz_sizeinbase(a.get_mpz_t(), 10));
    // In base 10 mpz_sizeinbase may report one digit too many: were it 3 for 99, 99 < 10^2 brings
    // it back to 2.
    if (a < pow10(static_cast<unsigned>(n - 1))) --n;
    return n;
}

// Rounds towards minus infinity, so -1 gives -1 and -3 gives -2, where plain division would give 0
// and -1 and misplace the base-100 pairs below the decimal point.
int floorDiv2(int p) { return p >= 0 ? p / 2 : -((-p + 1) / 2); }

}  // namespace

Decimal Decimal::make(mpz_class coef, int exp) {
    if (coef == 0) return Decimal();
    // lead is the power of ten of the first digit. With lead 0 the last kept power is -38, which
    // leaves 39 digits; with lead 1 it is still -38, which leaves 40.
    int lead = exp + digitsOf(coef) - 1;
    // Twenty base-100 digits below the leading one's pair of decimal places.
    int keep = floorDiv2(lead) * 2 - 38;
    if (exp < keep) {
        Decimal r = Decimal(std::move(coef), exp).cut(keep, Cut::HalfAway);
        coef = std::move(r.coef_);
        exp = r.exp_;
        if (coef == 0) return Decimal();
        // Rounding can carry into a new first digit (99...9 becomes 1 with a higher exponent), so
        // lead is taken again before the range checks.
        lead = exp + digitsOf(coef) - 1;
    }
    // Needs a nonzero coefficient: zero is divisible by 10 forever. Moving zeros into the exponent
    // leaves lead as it was.
    while (mpz_divisible_ui_p(coef.get_mpz_t(), 10)) {
        mpz_divexact_ui(coef.get_mpz_t(), coef.get_mpz_t(), 10);
        ++exp;
    }
    if (lead >= kMaxPower) throw DbError::oracle(1426, "numeric overflow");
    if (lead < kMinPower) return Decimal();
    return Decimal(std::move(coef), exp);
}

Decimal Decimal::fromInt(int64_t v) {
    mpz_class c;
    mpz_set_si(c.get_mpz_t(), v);
    return make(std::move(c), 0);
}

// Malformed text gives nullopt, but a well-formed number that is too large throws. ".5" and "5."
// are accepted; "." and "1e" are not.
std::optional<Decimal> Decimal::parse(std::string_view t) {
    size_t b = t.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return std::nullopt;
    size_t e = t.find_last_not_of(" \t\r\n");
    t = t.substr(b, e - b + 1);
    size_t i = 0;
    bool negative = false;
    if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
    std::string digits;
    int fraction = 0;
    auto isDigit = [&](size_t k) { return k < t.size() && t[k] >= '0' && t[k] <= '9'; };
    while (isDigit(i)) digits += t[i++];
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (isDigit(i)) {
            digits += t[i++];
            ++fraction;
        }
    }
    if (digits.empty()) return std::nullopt;
    long long power = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negExp = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) negExp = t[i++] == '-';
        if (!isDigit(i)) return std::nullopt;
        while (isDigit(i)) {
            // Stops growing after six digits so that a long exponent cannot overflow, while the
            // remaining digits are still consumed.
            if (power < 100000) power = power * 10 + (t[i] - '0');
            ++i;
        }
        if (negExp) power = -power;
    }
    if (i != t.size()) return std::nullopt;
    size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return Decimal();
    mpz_class c(digits.substr(first), 10);
    if (negative) c = -c;
    long long exp = power - fraction;
    // The range is judged from digit counts before any big power is built. "1.50e3" has digits 150
    // and fraction 2, so exp is 1 and lead is 3.
    long long lead = exp + static_cast<long long>(digits.size() - first) - 1;
    if (lead >= kMaxPower) throw DbError::oracle(1426, "numeric overflow");
    if (lead < kMinPower) return Decimal();
    return make(std::move(c), static_cast<int>(exp));
}

Decimal Decimal::fromDouble(double v) {
    if (v == 0 || !std::isfinite(v)) return Decimal();
    const double a = std::fabs(v);
    if (a < 1e15) {
        // The 15-significant-digit integer scaled from it, when it maps back exactly.
        int before = 0;
        while (before < 15 && a >= kPow10[before]) ++before;
        // For 2.5, before is 1 and s is 14, so r is 250000000000000 and make() reduces it to 25 ×
        // 10^-1. Both r and the power are exact doubles, so the division below rounds only once. A
        // tiny value such as 1e-20 gives r = 0, fails the test and takes the text route.
        const int s = 15 - before;
        const long long r = std::llround(a * kPow10[s]);
        if (static_cast<double>(r) / kPow10[s] == a) {
            mpz_class c;
            mpz_set_si(c.get_mpz_t(), v < 0 ? -r : r);
            return make(std::move(c), -s);
        }
    }
    // Scientific: the plain shortest form of a large double spells out its binary digits
    // (7.56524245000004e19 as 75652424500000407552), not the shortest decimal that maps to it.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    // to_chars writes a form parse() accepts, so the optional is filled; a double of 1e126 or more
    // throws there.
    return *parse(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
}

int Decimal::compare(const Decimal& o) const {
    int sa = sign(), sb = o.sign();
    if (sa != sb || sa == 0) return (sa > sb) - (sa < sb);
    // With equal signs, the position of the first digit settles most cases without scaling: 120
    // reaches 3 places and 99 only 2. A larger magnitude means a smaller value when both are
    // negative, hence the factor sa.
    int la = exp_ + digitCount(), lb = o.exp_ + o.digitCount();
    if (la != lb) return (la > lb ? 1 : -1) * sa;
    int e = std::min(exp_, o.exp_);
    mpz_class x = coef_ * pow10(static_cast<unsigned>(exp_ - e));
    mpz_class y = o.coef_ * pow10(static_cast<unsigned>(o.exp_ - e));
    return cmp(x, y) > 0 ? 1 : cmp(x, y) < 0 ? -1 : 0;
}

Decimal Decimal::operator-() const { return Decimal(-coef_, exp_); }

Decimal Decimal::plus(const Decimal& o) const {
    if (isZero()) return o;
    if (o.isZero()) return *this;
    // 1.5 + 20 is aligned at 10^-1 as 15 + 200 = 215, giving 21.5. The sum is exact until make()
    // rounds it.
    int e = std::min(exp_, o.exp_);
    mpz_class sum = coef_ * pow10(static_cast<unsigned>(exp_ - e)) +
                    o.coef_ * pow10(static_cast<unsigned>(o.exp_ - e));
    return make(std::move(sum), e);
}

Decimal Decimal::minus(const Decimal& o) const { return plus(-o); }

Decimal Decimal::times(const Decimal& o) const {
    if (isZero() || o.isZero()) return Decimal();
    long long e = static_cast<long long>(exp_) + o.exp_;
    if (e + digitCount() + o.digitCount() - 2 < kMinPower) return Decimal();
    return make(coef_ * o.coef_, static_cast<int>(e));
}

Decimal Decimal::divide(const Decimal& o) const {
    if (o.isZero()) throw DbError::oracle(1476, "divisor is equal to zero");
    if (isZero()) return Decimal();
    // Enough quotient digits that truncating below them cannot change the rounded result.
    int k = std::max(0, 43 + o.digitCount() - digitCount());
    mpz_class q;
    // Scaling the dividend by 10^k leaves a quotient of 43 or 44 digits, more than the 40 make()
    // can keep. For 10 / 3, k is 43 and q is 43 threes with exponent -42.
    mpz_class n = coef_ * pow10(static_cast<unsigned>(k));
    mpz_tdiv_q(q.get_mpz_t(), n.get_mpz_t(), o.coef_.get_mpz_t());
    long long e = static_cast<long long>(exp_) - o.exp_ - k;
    if (e + digitsOf(q) - 1 < kMinPower) return Decimal();
    if (e + digitsOf(q) - 1 >= kMaxPower) throw DbError::oracle(1426, "numeric overflow");
    return make(std::move(q), static_cast<int>(e));
}

Decimal Decimal::mod(const Decimal& o) const {
    if (o.isZero()) return *this;
    int e = std::min(exp_, o.exp_);
    mpz_class x = coef_ * pow10(static_cast<unsigned>(exp_ - e));
    mpz_class y = o.coef_ * pow10(static_cast<unsigned>(o.exp_ - e));
    mpz_class r;
    // The truncating remainder takes the dividend's sign: -7.5 mod 2 becomes -75 and 20, leaving
    // -15, which is -1.5.
    mpz_tdiv_r(r.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
    return make(std::move(r), e);
}

Decimal Decimal::cut(int power, Cut how) const {
    if (exp_ >= power || isZero()) return *this;
    const int lead = exp_ + digitCount() - 1;
    const int s = sign();
    // Such a value is under a tenth of the unit kept, so it cannot round to nearest upwards. lead
    // == power - 1 must go on to the division: 0.5 cut at power 0 becomes 1, while 0.04 becomes 0.
    if (lead < power - 1) {
        // Every kept digit is zero; only the direction of the cut is left.
        bool up = (how == Cut::Floor && s < 0) || (how == Cut::Ceil && s > 0);
        if (!up || power >= kMaxPower) return Decimal();
        return Decimal(mpz_class(s), power);
    }
    const unsigned drop = static_cast<unsigned>(power - exp_);
    mpz_class q, r;
    // The quotient is truncated towards zero and the remainder has the coefficient's sign, so
    // Floor only has to adjust negatives and Ceil positives. For -2.5 at power 0, q is -2 and r is
    // -5: HalfAway and Floor give -3, Ceil gives -2.
    mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), coef_.get_mpz_t(), pow10(drop).get_mpz_t());
    if (r != 0) {
        switch (how) {
            case Cut::HalfAway: {
                mpz_class twice = abs(r) * 2;
                if (twice >= pow10(drop)) q += s;
                break;
            }
            case Cut::TowardZero:
                break;
            case Cut::Floor:
                if (s < 0) q -= 1;
                break;
            case Cut::Ceil:
                if (s > 0) q += 1;
                break;
        }
    }
    if (q == 0) return Decimal();
    int exp = power;
    // A carry can create trailing zeros: 9.95 cut at power -1 goes from 99 to 100, stored as 1 ×
    // 10^1.
    while (mpz_divisible_ui_p(q.get_mpz_t(), 10)) {
        mpz_divexact_ui(q.get_mpz_t(), q.get_mpz_t(), 10);
        ++exp;
    }
    if (exp + digitsOf(q) - 1 >= kMaxPower) throw DbError::oracle(1426, "numeric overflow");
    return Decimal(std::move(q), exp);
}

std::string Decimal::digits() const {
    mpz_class a = abs(coef_);
    return a.get_str(10);
}

int Decimal::digitCount() const { return digitsOf(coef_); }

std::optional<int64_t> Decimal::toInt64() const {
    // With no trailing zeros stored, a negative exponent means a real fraction.
    if (exp_ < 0) return std::nullopt;
    if (isZero()) return 0;
    // An int64_t has at most 19 digits, so wider values are refused before multiplying; the GMP
    // check decides among those of 19.
    if (exp_ + digitCount() > 19) return std::nullopt;
    mpz_class v = coef_ * pow10(static_cast<unsigned>(exp_));
    if (!mpz_fits_slong_p(v.get_mpz_t())) return std::nullopt;
    return static_cast<int64_t>(mpz_get_si(v.get_mpz_t()));
}

double Decimal::toDouble() const {
    if (isZero()) return 0;
    if (mpz_fits_slong_p(coef_.get_mpz_t())) {
        long c = mpz_get_si(coef_.get_mpz_t());
        // Coefficient and power are both exact doubles here, so one multiplication or division
        // gives the nearest double. Other values go through strtod, with a text that holds no
        // decimal point and so does not depend on the locale's.
        if (c > -(1L << 53) && c < (1L << 53) && exp_ >= -22 && exp_ <= 22)
            return exp_ < 0 ? static_cast<double>(c) / kPow10[-exp_]
                            : static_cast<double>(c) * kPow10[exp_];
    }
    std::string s = (sign() < 0 ? "-" : "") + digits() + "e" + std::to_string(exp_);
    return std::strtod(s.c_str(), nullptr);
}

std::string Decimal::text() const {
    if (isZero()) return "0";
    const std::string d = digits();
    const int n = static_cast<int>(d.size());
    // Zero or less means the number starts after the point: 25 × 10^-2 has point 0 and prints
    // ".25", and 25 × 10^-3 has point -1 and prints ".025".
    const int point = n + exp_;  // digits before the decimal point
    std::string out = sign() < 0 ? "-" : "";
    if (exp_ >= 0) {
        // The sign counts towards the 64 characters. 1e63 is written out in full, while 1e64 would
        // need 65 and becomes "1.0E+64".
        if (point <= 64 - static_cast<int>(out.size()))
            return out + d + std::string(static_cast<size_t>(exp_), '0');
    } else if (point > 0) {
        return out + d.substr(0, static_cast<size_t>(point)) + "." +
               d.substr(static_cast<size_t>(point));
    } else if (1 - point + n <= 64 - static_cast<int>(out.size())) {
        return out + "." + std::string(static_cast<size_t>(-point), '0') + d;
    }
    // Too wide for positional notation: one digit before the point.
    std::string mant = d.substr(0, 1) + "." + (n > 1 ? d.substr(1) : "0");
    int e = point - 1;
    return out + mant + "E" + (e < 0 ? "-" : "+") + (std::abs(e) < 10 ? "0" : "") +
           std::to_string(std::abs(e));
}

}  // namespace platform::db::oracle
