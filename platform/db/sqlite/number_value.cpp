/*
 * Converts between SQLite's stored values and decimals. decimalOf picks its reading by storage
 * class and resultDecimal picks the form to write, and both rely on the same two-byte tag to mark
 * decimal text held in a blob. scaledOf and scaledAt split a double into an integer coefficient
 * and a power of ten, and accept it only if dividing back gives the same double.
 */
#include "platform/db/sqlite/number_value.h"

#include <cmath>
#include <cstring>

#include "platform/db/db_error.h"

namespace platform::db::sqlite {

using oracle::Decimal;

namespace {

constexpr char kTag[] = "\x1BN";  // never the first bytes of text the plant stores
constexpr int kTagSize = 2;

const double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace

bool isNumberCarrier(const void* bytes, int size) {
    return size > kTagSize && std::memcmp(bytes, kTag, kTagSize) == 0;
}

std::string_view carrierText(const void* bytes, int size) {
    return std::string_view(static_cast<const char*>(bytes) + kTagSize,
                            static_cast<size_t>(size - kTagSize));
}

bool scaledOf(double v, int64_t& coef, int& scale) {
    // At 15 significant digits a decimal of up to 15 digits is an exact integer, and the
    // product below is within 0.5 of it: one rounding finds it, or shows there is none.
    const double a = std::fabs(v);
    // Written as a negated test so that NaN is refused too.
    if (!(a < 1e15)) return false;
    int before = 0;
    while (before < 15 && a >= kPow10[before]) ++before;
    // 12.5 has two digits before the point, so s is 13 and coef becomes 125000000000000.
    const int s = 15 - before;
    const long long r = std::llround(a * kPow10[s]);
    // 0.1 + 0.2 rounds to 0.3 here, which is a different double, so it is refused.
    if (static_cast<double>(r) / kPow10[s] != a) return false;
    coef = v < 0 ? -r : r;
    scale = s;
    return true;
}

bool scaledAt(double v, int scale, int64_t& coef) {
    if (scale < 0 || scale > 15) return false;
    const double a = std::fabs(v);
    const double m = a * kPow10[scale];
    if (!(m < 1e15)) return false;
    const long long r = std::llround(m);
    // Rounding can lift an m just under 10^15 to 10^15 itself, hence the second range test.
    if (r >= 1000000000000000LL || static_cast<double>(r) / kPow10[scale] != a) return false;
    coef = v < 0 ? -r : r;
    return true;
}

std::optional<Decimal> decimalOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            return Decimal::fromInt(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return Decimal::fromDouble(sqlite3_value_double(v));
        case SQLITE_BLOB: {
            const void* p = sqlite3_value_blob(v);
            int n = sqlite3_value_bytes(v);
            if (p && isNumberCarrier(p, n)) return Decimal::parse(carrierText(p, n));
            throw DbError::oracle(932, "inconsistent datatypes: expected NUMBER got BLOB");
        }
        default: {
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            // The length is read after sqlite3_value_text, which may convert the value and change
            // its byte count.
            std::string_view s(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v)));
            if (s.empty()) return std::nullopt;
            auto d = Decimal::parse(s);
            if (!d) throw DbError::oracle(1722, "invalid number");
            return d;
        }
    }
}

void resultDecimal(sqlite3_context* ctx, const Decimal& d) {
    if (auto i = d.toInt64()) return sqlite3_result_int64(ctx, *i);
    // An exponent above -300 keeps the value where a double still holds 15 digits.
    if (d.digitCount() <= 15 && d.exponent() > -300)
        return sqlite3_result_double(ctx, d.toDouble());
    std::string s = std::string(kTag, kTagSize) + d.text();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since s is gone on return.
    sqlite3_result_blob(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

}  // namespace platform::db::sqlite
