// NUMBER arithmetic, comparison and aggregates on decimals (see number_value.h for how a number
// travels through SQLite). Values of up to 15 significant digits take a path on 64/128-bit
// integers; anything else goes through Decimal, and the transcendental functions through MPFR.

#include <mpfr.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/db/db_error.h"
#include "platform/db/sqlite/function_impls.h"
#include "platform/db/sqlite/number_value.h"

namespace platform::db::sqlite::fn {

using oracle::Decimal;

namespace {

using i128 = __int128;

constexpr int64_t kPow10i[] = {1,
                               10,
                               100,
                               1000,
                               10000,
                               100000,
                               1000000,
                               10000000,
                               100000000,
                               1000000000,
                               10000000000,
                               100000000000,
                               1000000000000,
                               10000000000000,
                               100000000000000,
                               1000000000000000,
                               10000000000000000,
                               100000000000000000,
                               1000000000000000000};
const double kPow10d[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A short number: coef / 10^scale with |coef| < 10^15 (or any int64 at scale 0).
struct Short {
    int64_t coef;
    int scale;
};

bool shortOf(sqlite3_value* v, Short& out) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            out = {sqlite3_value_int64(v), 0};
            return true;
        case SQLITE_FLOAT:
            return scaledOf(sqlite3_value_double(v), out.coef, out.scale);
        default:
            return false;
    }
}

// Sets a scaled 128-bit result when it fits the short forms; false to take the long path.
bool resultScaled(sqlite3_context* ctx, i128 coef, int scale) {
    if (coef >= INT64_MIN && coef <= INT64_MAX) {
        // Trailing zeros with 64-bit division: a 128-bit one is a library call.
        int64_t c = static_cast<int64_t>(coef);
        while (scale > 0 && c % 10 == 0) {
            c /= 10;
            --scale;
        }
        coef = c;
    }
    while (scale > 0 && coef % 10 == 0) {
        coef /= 10;
        --scale;
    }
    if (scale == 0 && coef >= INT64_MIN && coef <= INT64_MAX) {
        sqlite3_result_int64(ctx, static_cast<int64_t>(coef));
        return true;
    }
    const i128 limit = static_cast<i128>(kPow10i[15]);
    if (scale > 0 && scale <= 22 && coef > -limit && coef < limit) {
        sqlite3_result_double(ctx,
                              static_cast<double>(static_cast<int64_t>(coef)) / kPow10d[scale]);
        return true;
    }
    return false;
}

// Both operands at the finer scale, or false when a rescale would overflow.
bool align(const Short& a, const Short& b, i128& x, i128& y, int& scale) {
    scale = std::max(a.scale, b.scale);
    x = static_cast<i128>(a.coef) * kPow10i[scale - a.scale];
    y = static_cast<i128>(b.coef) * kPow10i[scale - b.scale];
    return true;
}

// An operator over two operands, or over a left-deep chain of the same operator
// (a - b - c arrives as three arguments so that long chains do not nest calls): each step is
// rounded as the server rounds it.
template <typename Fast, typename Slow>
void binary(sqlite3_context* ctx, int argc, Args argv, Fast fast, Slow slow) {
    guarded(ctx, [&] {
        for (int k = 0; k < argc; ++k)
            if (sqlite3_value_type(argv[k]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        if (argc > 2) {
            auto acc = decimalOf(argv[0]);
            if (!acc) return sqlite3_result_null(ctx);
            for (int k = 1; k < argc; ++k) {
                auto next = decimalOf(argv[k]);
                if (!next) return sqlite3_result_null(ctx);
                acc = slow(*acc, *next);
            }
            return resultDecimal(ctx, *acc);
        }
        Short a, b;
        if (shortOf(argv[0], a) && shortOf(argv[1], b) && fast(a, b)) return;
        auto x = decimalOf(argv[0]);
        auto y = decimalOf(argv[1]);
        if (!x || !y) return sqlite3_result_null(ctx);
        resultDecimal(ctx, slow(*x, *y));
    });
}

template <typename F>
void unary(sqlite3_context* ctx, Args argv, F f) {
    guarded(ctx, [&] {
        auto x = decimalOf(argv[0]);
        if (!x) return sqlite3_result_null(ctx);
        resultDecimal(ctx, f(*x));
    });
}

// The places argument of ROUND/TRUNC: truncated to an integer, kept within what can matter.
std::optional<int> placesOf(int argc, Args argv) {
    if (argc < 2) return 0;
    // A whole number of places, as statements write them: clamped without a decimal.
    if (sqlite3_value_type(argv[1]) == SQLITE_INTEGER)
        return static_cast<int>(std::clamp<int64_t>(sqlite3_value_int64(argv[1]), -200, 200));
    auto p = decimalOf(argv[1]);
    if (!p) return std::nullopt;
    Decimal t = p->trunc(0);
    if (t.compare(Decimal::fromInt(200)) > 0) return 200;
    if (t.compare(Decimal::fromInt(-200)) < 0) return -200;
    return static_cast<int>(*t.toInt64());
}

}  // namespace

ORA_FN(add) {
    binary(
        ctx, argc, argv,
        [&](const Short& a, const Short& b) {
            i128 x, y;
            int s;
            align(a, b, x, y, s);
            return resultScaled(ctx, x + y, s);
        },
        [](const Decimal& x, const Decimal& y) { return x.plus(y); });
}

ORA_FN(subtract) {
    binary(
        ctx, argc, argv,
        [&](const Short& a, const Short& b) {
            i128 x, y;
            int s;
            align(a, b, x, y, s);
            return resultScaled(ctx, x - y, s);
        },
        [](const Decimal& x, const Decimal& y) { return x.minus(y); });
}

ORA_FN(multiply) {
    binary(
        ctx, argc, argv,
        [&](const Short& a, const Short& b) {
            return resultScaled(ctx, static_cast<i128>(a.coef) * b.coef, a.scale + b.scale);
        },
        [](const Decimal& x, const Decimal& y) { return x.times(y); });
}

ORA_FN(divide) {
    binary(
        ctx, argc, argv,
        [&](const Short& a, const Short& b) {
            // Exact when the divisor divides the scaled dividend.
            if (b.coef == 0) throw DbError::oracle(1476, "divisor is equal to zero");
            i128 x = static_cast<i128>(a.coef) * kPow10i[18];
            if (x % b.coef != 0) return false;
            return resultScaled(ctx, x / b.coef, a.scale - b.scale + 18);
        },
        [](const Decimal& x, const Decimal& y) { return x.divide(y); });
}

ORA_FN(mod) {
    binary(
        ctx, 2, argv,
        [&](const Short& a, const Short& b) {
            i128 x, y;
            int s;
            align(a, b, x, y, s);
            return resultScaled(ctx, y == 0 ? x : x % y, s);
        },
        [](const Decimal& x, const Decimal& y) { return x.mod(y); });
}

ORA_FN(negate) {
    (void)argc;
    guarded(ctx, [&] {
        Short a;
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        if (shortOf(argv[0], a) && resultScaled(ctx, -static_cast<i128>(a.coef), a.scale)) return;
        unary(ctx, argv, [](const Decimal& x) { return -x; });
    });
}

ORA_FN(floorFn) {
    (void)argc;
    unary(ctx, argv, [](const Decimal& x) { return x.cut(0, Decimal::Cut::Floor); });
}
ORA_FN(ceilFn) {
    (void)argc;
    unary(ctx, argv, [](const Decimal& x) { return x.cut(0, Decimal::Cut::Ceil); });
}
ORA_FN(absFn) {
    (void)argc;
    unary(ctx, argv, [](const Decimal& x) { return x.sign() < 0 ? -x : x; });
}
ORA_FN(sign) {
    (void)argc;
    unary(ctx, argv, [](const Decimal& x) { return Decimal::fromInt(x.sign()); });
}

void cutTo(sqlite3_context* ctx, int argc, Args argv, Decimal::Cut how) {
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        auto places = placesOf(argc, argv);
        if (!places) return sqlite3_result_null(ctx);
        Short a;
        if (shortOf(argv[0], a)) {
            if (a.scale <= *places) {
                if (a.scale == 0)
                    sqlite3_result_int64(ctx, a.coef);
                else
                    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
                return;
            }
            if (*places >= 0 &&
                (how == Decimal::Cut::HalfAway || how == Decimal::Cut::TowardZero)) {
                const int64_t unit = kPow10i[a.scale - *places];
                int64_t q = a.coef / unit;
                const int64_t r = a.coef % unit;
                if (how == Decimal::Cut::HalfAway && (r >= 0 ? r : -r) >= unit - (r >= 0 ? r : -r))
                    q += a.coef < 0 ? -1 : 1;
                if (resultScaled(ctx, q, *places)) return;
            }
        }
        auto x = decimalOf(argv[0]);
        resultDecimal(ctx, x->cut(-*places, how));
    });
}
ORA_FN(round) { cutTo(ctx, argc, argv, Decimal::Cut::HalfAway); }
ORA_FN(trunc) { cutTo(ctx, argc, argv, Decimal::Cut::TowardZero); }

ORA_FN(compare) {
    (void)argc;
    guarded(ctx, [&] {
        int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
        if (ta == SQLITE_NULL || tb == SQLITE_NULL) return sqlite3_result_null(ctx);
        Short a, b;
        if (shortOf(argv[0], a) && shortOf(argv[1], b)) {
            i128 x, y;
            int s;
            align(a, b, x, y, s);
            return sqlite3_result_int(ctx, (x > y) - (x < y));
        }
        auto x = decimalOf(argv[0]);
        auto y = decimalOf(argv[1]);
        if (!x || !y) return sqlite3_result_null(ctx);
        sqlite3_result_int(ctx, x->compare(*y));
    });
}

ORA_FN(number) {
    (void)argc;
    unary(ctx, argv, [](const Decimal& x) { return x; });
}

namespace {

// The sort key of ±digits × 10^(lead - digits + 1), digits without trailing zeros: byte order
// equals numeric order. Class, then the leading digit's power, then the digits; a negative
// complements all of it and ends high so that a longer one sorts first.
void resultSortKey(sqlite3_context* ctx, int sign, int lead, std::string_view digits) {
    char key[80];
    size_t n = 0;
    key[n++] = static_cast<char>(sign + 1);
    if (sign != 0) {
        const size_t body = n;
        const int biased = lead + 1000;
        key[n++] = static_cast<char>(biased >> 8);
        key[n++] = static_cast<char>(biased & 0xFF);
        for (char d : digits.substr(0, sizeof key - 5)) key[n++] = d;
        if (sign < 0) {
            for (size_t k = body; k < n; ++k)
                key[k] = static_cast<char>(~static_cast<unsigned char>(key[k]));
            key[n++] = '\xFF';
        }
    }
    sqlite3_result_blob(ctx, key, static_cast<int>(n), SQLITE_TRANSIENT);
}

// A short value's key straight from its 64-bit coefficient: no decimal is built for the
// common row.
void resultShortKey(sqlite3_context* ctx, const Short& v) {
    if (v.coef == 0) return resultSortKey(ctx, 0, 0, {});
    uint64_t mag = v.coef < 0 ? 0 - static_cast<uint64_t>(v.coef) : static_cast<uint64_t>(v.coef);
    while (mag % 10 == 0) mag /= 10;
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, mag).ptr;
    const int count = static_cast<int>(end - digits);
    int power = -v.scale;  // of the last digit before the zeros were dropped
    for (int64_t c = v.coef; c % 10 == 0; c /= 10) ++power;
    resultSortKey(ctx, v.coef < 0 ? -1 : 1, power + count - 1,
                  std::string_view(digits, static_cast<size_t>(count)));
}

}  // namespace

ORA_FN(sortKey) {
    (void)argc;
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        Short s;
        if (shortOf(argv[0], s)) return resultShortKey(ctx, s);
        auto x = decimalOf(argv[0]);
        if (!x) return sqlite3_result_null(ctx);
        resultSortKey(ctx, x->sign(), x->exponent() + x->digitCount() - 1, x->digits());
    });
}

// ---- aggregates ---------------------------------------------------------------------------
namespace {

// A running sum: a 128-bit integer at one scale while every value is short, a Decimal after.
// SQLite hands over zeroed memory, which is the empty sum; the final function frees `big`.
struct Sum {
    // The 128-bit sum as bytes: SQLite's aggregate memory is aligned for 8 bytes, not 16.
    unsigned char coefBytes[16];
    int scale;
    bool any;
    int64_t count;
    Decimal* big;

    static Decimal decimalOf128(i128 c, int scale) {
        bool neg = c < 0;
        auto u = static_cast<unsigned __int128>(neg ? -c : c);
        std::string digits;
        do {
            digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
            u /= 10;
        } while (u);
        return *Decimal::parse((neg ? "-" : "") + digits + "e-" + std::to_string(scale));
    }

    i128 coef() const {
        i128 v;
        std::memcpy(&v, coefBytes, sizeof v);
        return v;
    }
    void setCoef(i128 v) { std::memcpy(coefBytes, &v, sizeof v); }

    bool addShort(const Short& s) {
        static const i128 kLimit = static_cast<i128>(kPow10i[18]) * kPow10i[18];
        i128 coef = this->coef();
        if (s.scale > scale) {
            const i128 f = kPow10i[s.scale - scale];
            if (coef >= kLimit / f || coef <= -kLimit / f) return false;
            coef *= f;
            setCoef(coef);
            scale = s.scale;
        }
        const i128 next = coef + static_cast<i128>(s.coef) * kPow10i[scale - s.scale];
        if (next >= kLimit || next <= -kLimit) return false;
        setCoef(next);
        return true;
    }

    // A value as a short number, tried first at the sum's own scale: a column's values share
    // their scale, and one multiplication and its check back then find the decimal. Otherwise
    // the general conversion, its trailing zeros dropped so that the scale stays the column's.
    bool shortAtScale(sqlite3_value* v, Short& out) const {
        if (sqlite3_value_type(v) == SQLITE_FLOAT &&
            scaledAt(sqlite3_value_double(v), scale, out.coef)) {
            out.scale = scale;
            return true;
        }
        if (!shortOf(v, out)) return false;
        while (out.scale > 0 && out.coef % 10 == 0) {
            out.coef /= 10;
            --out.scale;
        }
        return true;
    }

    void add(sqlite3_value* v) {
        if (sqlite3_value_type(v) == SQLITE_NULL) return;
        Short s;
        if (!big && shortAtScale(v, s) && addShort(s)) {
            any = true;
            ++count;
            return;
        }
        auto d = sqlite::decimalOf(v);
        if (!d) return;  // an empty text is NULL
        if (!big) big = new Decimal(decimalOf128(coef(), scale));
        *big = big->plus(*d);
        any = true;
        ++count;
    }

    // Takes back a value added before (a window's frame moving on).
    void remove(sqlite3_value* v) {
        if (sqlite3_value_type(v) == SQLITE_NULL) return;
        Short s;
        if (!big && shortOf(v, s) && s.coef != INT64_MIN) {
            s.coef = -s.coef;
            if (addShort(s)) {
                any = --count > 0;
                return;
            }
        }
        auto d = sqlite::decimalOf(v);
        if (!d) return;
        if (!big) big = new Decimal(decimalOf128(coef(), scale));
        *big = big->minus(*d);
        any = --count > 0;
    }

    Decimal value() const { return big ? *big : decimalOf128(coef(), scale); }
    void release() {
        delete big;
        big = nullptr;
    }
};

template <typename F>
void aggStep(sqlite3_context* ctx, F f) {
    try {
        f();
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void sumStep(sqlite3_context* ctx, int, Args argv) {
    auto* s = static_cast<Sum*>(sqlite3_aggregate_context(ctx, sizeof(Sum)));
    if (!s) return sqlite3_result_error_nomem(ctx);
    aggStep(ctx, [&] { s->add(argv[0]); });
}

Sum* finalSum(sqlite3_context* ctx) { return static_cast<Sum*>(sqlite3_aggregate_context(ctx, 0)); }

void sumFinal(sqlite3_context* ctx) {
    Sum* s = finalSum(ctx);
    if (!s || !s->any) {
        if (s) s->release();
        return sqlite3_result_null(ctx);
    }
    aggStep(ctx, [&] {
        if (!s->big && resultScaled(ctx, s->coef(), s->scale)) return;
        resultDecimal(ctx, s->value());
    });
    s->release();
}

// A window's running sum and mean: the value so far, kept for the rows to come.
void sumInverse(sqlite3_context* ctx, int, Args argv) {
    auto* s = static_cast<Sum*>(sqlite3_aggregate_context(ctx, sizeof(Sum)));
    if (!s) return sqlite3_result_error_nomem(ctx);
    aggStep(ctx, [&] { s->remove(argv[0]); });
}
void sumValue(sqlite3_context* ctx) {
    Sum* s = finalSum(ctx);
    if (!s || !s->any) return sqlite3_result_null(ctx);
    aggStep(ctx, [&] {
        if (!s->big && resultScaled(ctx, s->coef(), s->scale)) return;
        resultDecimal(ctx, s->value());
    });
}
void avgValue(sqlite3_context* ctx) {
    Sum* s = finalSum(ctx);
    if (!s || !s->any) return sqlite3_result_null(ctx);
    aggStep(ctx, [&] { resultDecimal(ctx, s->value().divide(Decimal::fromInt(s->count))); });
}

void avgFinal(sqlite3_context* ctx) {
    Sum* s = finalSum(ctx);
    if (!s || !s->any) {
        if (s) s->release();
        return sqlite3_result_null(ctx);
    }
    aggStep(ctx, [&] { resultDecimal(ctx, s->value().divide(Decimal::fromInt(s->count))); });
    s->release();
}

// MIN / MAX over values that may be long: compares as decimals, returns the value as stored.
struct Extreme {
    sqlite3_value* best;
};

void extremeStep(sqlite3_context* ctx, Args argv, int want) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    auto* e = static_cast<Extreme*>(sqlite3_aggregate_context(ctx, sizeof(Extreme)));
    if (!e) return sqlite3_result_error_nomem(ctx);
    aggStep(ctx, [&] {
        if (e->best) {
            auto a = decimalOf(argv[0]);
            auto b = decimalOf(e->best);
            if (a->compare(*b) != want) return;
            sqlite3_value_free(e->best);
        }
        e->best = sqlite3_value_dup(argv[0]);
    });
}
void minStep(sqlite3_context* ctx, int, Args argv) { extremeStep(ctx, argv, -1); }
void maxStep(sqlite3_context* ctx, int, Args argv) { extremeStep(ctx, argv, 1); }
void extremeFinal(sqlite3_context* ctx) {
    auto* e = static_cast<Extreme*>(sqlite3_aggregate_context(ctx, 0));
    if (!e || !e->best) return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, e->best);
    sqlite3_value_free(e->best);
}

}  // namespace

void registerNumberAggregates(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_window_function(db, "ora_sum", 1, flags, nullptr, sumStep, sumFinal, sumValue,
                                   sumInverse, nullptr);
    sqlite3_create_window_function(db, "ora_avg", 1, flags, nullptr, sumStep, avgFinal, avgValue,
                                   sumInverse, nullptr);
    sqlite3_create_function_v2(db, "ora_min", 1, flags, nullptr, nullptr, minStep, extremeFinal,
                               nullptr);
    sqlite3_create_function_v2(db, "ora_max", 1, flags, nullptr, nullptr, maxStep, extremeFinal,
                               nullptr);
}

}  // namespace platform::db::sqlite::fn

namespace platform::db::sqlite::fn {

namespace {

[[noreturn]] void outOfRange(const Decimal& x) {
    throw DbError::oracle(1428, "argument '" + x.text() + "' is out of range");
}

// A binary float of 300 bits (about 90 decimal digits) for the transcendental functions: the
// server's 40 digits come out correctly rounded after a few operations on it.
class Real {
  public:
    Real() { mpfr_init2(v_, 300); }
    explicit Real(const Decimal& d) : Real() {
        const std::string text =
            (d.sign() < 0 ? "-" : "") + d.digits() + "e" + std::to_string(d.exponent());
        mpfr_set_str(v_, text.c_str(), 10, MPFR_RNDN);
    }
    ~Real() { mpfr_clear(v_); }
    Real(const Real&) = delete;
    Real& operator=(const Real&) = delete;
    mpfr_ptr get() { return v_; }

    // The nearest NUMBER: ORA-01426 beyond its range, zero below it.
    Decimal decimal() const {
        if (mpfr_nan_p(v_) || mpfr_inf_p(v_)) throw DbError::oracle(1426, "numeric overflow");
        if (mpfr_zero_p(v_)) return Decimal();
        mpfr_exp_t point = 0;
        char* digits = mpfr_get_str(nullptr, &point, 10, 60, v_, MPFR_RNDN);
        std::string text(digits);
        mpfr_free_str(digits);
        const long long count = static_cast<long long>(text.size()) - (text[0] == '-');
        // 0.d1d2...d60 × 10^point
        return *Decimal::parse(text + "e" + std::to_string(static_cast<long long>(point) - count));
    }

  private:
    mpfr_t v_;
};

void resultReal(sqlite3_context* ctx, const Real& r) { resultDecimal(ctx, r.decimal()); }

// e^x, zero far below the NUMBER range and ORA-01426 far above it, before MPFR works on it.
void expInto(Real& out, const Decimal& x) {
    if (x.compare(Decimal::fromInt(1000)) > 0) throw DbError::oracle(1426, "numeric overflow");
    if (x.compare(Decimal::fromInt(-1000)) < 0) return mpfr_set_zero(out.get(), 1);
    Real in(x);
    mpfr_exp(out.get(), in.get(), MPFR_RNDN);
}

}  // namespace

ORA_FN(power) {
    (void)argc;
    guarded(ctx, [&] {
        auto m = decimalOf(argv[0]);
        auto n = decimalOf(argv[1]);
        if (!m || !n) return sqlite3_result_null(ctx);
        if (n->isInteger() && n->compare(Decimal::fromInt(100000)) <= 0 &&
            n->compare(Decimal::fromInt(-100000)) >= 0) {
            // Integer powers exactly, by squaring, each product rounded as the server rounds.
            int64_t e = *n->toInt64();
            if (m->isZero() && e < 0) outOfRange(*m);
            Decimal result = Decimal::fromInt(1), base = *m;
            for (int64_t k = e < 0 ? -e : e; k; k >>= 1) {
                if (k & 1) result = result.times(base);
                if (k > 1) base = base.times(base);
            }
            return resultDecimal(ctx, e < 0 ? Decimal::fromInt(1).divide(result) : result);
        }
        if (m->sign() < 0) outOfRange(*m);
        if (m->isZero()) {
            if (n->sign() < 0) outOfRange(*m);
            return sqlite3_result_int(ctx, 0);
        }
        // m^n = e^(n ln m), the exponent checked against the range before it is raised.
        Real base(*m), exponent(*n), r;
        mpfr_log(r.get(), base.get(), MPFR_RNDN);
        mpfr_mul(r.get(), r.get(), exponent.get(), MPFR_RNDN);
        if (mpfr_cmp_si(r.get(), 1000) > 0) throw DbError::oracle(1426, "numeric overflow");
        if (mpfr_cmp_si(r.get(), -1000) < 0) return sqlite3_result_int(ctx, 0);
        mpfr_pow(r.get(), base.get(), exponent.get(), MPFR_RNDN);
        resultReal(ctx, r);
    });
}

Decimal squareRoot(const Decimal& x) {
    if (x.sign() < 0) outOfRange(x);
    if (x.isZero()) return x;
    // isqrt of the coefficient widened to 84+ digits, at an even power of ten.
    int exp = x.exponent();
    int widen = std::max(0, 86 - x.digitCount());
    if ((exp - widen) % 2 != 0) ++widen;
    mpz_class c(x.digits(), 10), r;
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned>(widen));
    c *= scale;
    mpz_sqrt(r.get_mpz_t(), c.get_mpz_t());
    return *Decimal::parse(r.get_str(10) + "e" + std::to_string((exp - widen) / 2));
}

ORA_FN(sqrtFn) {
    (void)argc;
    guarded(ctx, [&] {
        auto x = decimalOf(argv[0]);
        if (!x) return sqlite3_result_null(ctx);
        if (x->sign() >= 0 && x->isZero()) return sqlite3_result_int(ctx, 0);
        resultDecimal(ctx, squareRoot(*x));
    });
}

ORA_FN(expFn) {
    (void)argc;
    guarded(ctx, [&] {
        auto x = decimalOf(argv[0]);
        if (!x) return sqlite3_result_null(ctx);
        Real r;
        expInto(r, *x);
        resultReal(ctx, r);
    });
}

ORA_FN(ln) {
    (void)argc;
    guarded(ctx, [&] {
        auto x = decimalOf(argv[0]);
        if (!x) return sqlite3_result_null(ctx);
        if (x->sign() <= 0) outOfRange(*x);
        Real in(*x), r;
        mpfr_log(r.get(), in.get(), MPFR_RNDN);
        resultReal(ctx, r);
    });
}

ORA_FN(logFn) {
    (void)argc;
    guarded(ctx, [&] {
        auto base = decimalOf(argv[0]);
        auto x = decimalOf(argv[1]);
        if (!base || !x) return sqlite3_result_null(ctx);
        if (base->sign() <= 0 || base->compare(Decimal::fromInt(1)) == 0) outOfRange(*base);
        if (x->sign() <= 0) outOfRange(*x);
        // An exact power comes out exact: the quotient is within 1e-80 of the integer.
        Real b(*base), in(*x), lnBase, r;
        mpfr_log(lnBase.get(), b.get(), MPFR_RNDN);
        mpfr_log(r.get(), in.get(), MPFR_RNDN);
        mpfr_div(r.get(), r.get(), lnBase.get(), MPFR_RNDN);
        resultReal(ctx, r);
    });
}

ORA_FN(store) {
    (void)argc;
    guarded(ctx, [&] {
        auto x = decimalOf(argv[0]);
        if (!x) return sqlite3_result_null(ctx);
        const int precision = sqlite3_value_int(argv[1]), scale = sqlite3_value_int(argv[2]);
        Decimal r = x->round(scale);
        if (!r.isZero() && r.exponent() + r.digitCount() > precision - scale)
            throw DbError::oracle(1438,
                                  "value larger than specified precision allowed for this column");
        resultDecimal(ctx, r);
    });
}

ORA_FN(fail) {
    (void)argc;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    sqlite3_result_error(ctx, text ? text : "ORA-00600: internal error code", -1);
}

ORA_FN(scalar) {
    (void)argc;
    if (sqlite3_value_int64(argv[1]) > 1)
        return sqlite3_result_error(ctx, "ORA-01427: single-row subquery returns more than one row",
                                    -1);
    sqlite3_result_value(ctx, argv[0]);
}

}  // namespace platform::db::sqlite::fn
