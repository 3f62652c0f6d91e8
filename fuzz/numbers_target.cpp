// Fuzz target: NUMBER values and the SQLite functions behind arithmetic, comparison, sort keys,
// cuts and the transcendental functions, on a bare in-memory SQLite with the function table.
// An Oracle error is an answer. A crash, a sanitizer report, or a broken rule below is a
// finding (the rules are checked with __builtin_trap so that the fuzzer keeps the input):
// - a decimal's text reads back as the same decimal;
// - the sort key of two values orders them as ORA_CMP compares them;
// - a + b - b is a again whenever a + b keeps every digit of both.
//
// Input: one byte choosing the work, then "a\nb": two numbers as text, each turned into the
// form the layer stores (INTEGER, REAL or the long form) before the functions see it.
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "platform/db/db_error.h"
#include "platform/db/oracle/decimal.h"
#include "platform/db/sqlite/function_bindings.h"

namespace {

using platform::db::oracle::Decimal;

sqlite3* database() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        platform::db::sqlite::registerFunctionTable(d, nullptr);
        return d;
    }();
    return db;
}

// Runs `sql` over the two operands in their stored form; false when it ends in an error.
bool run(const char* sql, const std::string& a, const std::string& b,
         sqlite3_stmt** out = nullptr) {
    const std::string wrapped =
        std::string("SELECT ") + sql + " FROM (SELECT ora_num(?1) AS a, ora_num(?2) AS b)";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(database(), wrapped.c_str(), -1, &st, nullptr) != SQLITE_OK)
        __builtin_trap();
    sqlite3_bind_text(st, 1, a.data(), static_cast<int>(a.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    const bool row = sqlite3_step(st) == SQLITE_ROW;
    if (row && out) {
        *out = st;
        return true;
    }
    sqlite3_finalize(st);
    return row;
}

std::optional<Decimal> parsed(const std::string& text) {
    try {
        return Decimal::parse(text);
    } catch (const platform::db::DbError&) {
        return std::nullopt;
    }
}

void textReadsBack(const std::string& text) {
    const auto d = parsed(text);
    if (!d) return;
    const auto back = Decimal::parse(d->text());
    if (!back || back->compare(*d) != 0) __builtin_trap();
}

int signOf(int v) { return (v > 0) - (v < 0); }

void sortKeysOrderAsCompared(const std::string& a, const std::string& b) {
    sqlite3_stmt* st = nullptr;
    if (!run("ora_cmp(a, b), ora_sort_key(a), ora_sort_key(b)", a, b, &st)) return;
    if (sqlite3_column_type(st, 0) != SQLITE_NULL) {
        const int cmp = sqlite3_column_int(st, 0);
        const auto* ka = static_cast<const unsigned char*>(sqlite3_column_blob(st, 1));
        const int na = sqlite3_column_bytes(st, 1);
        const std::string keyA(reinterpret_cast<const char*>(ka), static_cast<size_t>(na));
        const auto* kb = static_cast<const unsigned char*>(sqlite3_column_blob(st, 2));
        const int nb = sqlite3_column_bytes(st, 2);
        const std::string keyB(reinterpret_cast<const char*>(kb), static_cast<size_t>(nb));
        if (signOf(keyA.compare(keyB)) != signOf(cmp)) __builtin_trap();
    }
    sqlite3_finalize(st);
}

void sumUndoes(const std::string& a, const std::string& b) {
    const auto x = parsed(a), y = parsed(b);
    if (!x || !y || x->isZero() || y->isZero()) return;
    // Exact when both fit in 38 digits at the finer of the two scales.
    const int low = std::min(x->exponent(), y->exponent());
    const int high = std::max(x->exponent() + x->digitCount(), y->exponent() + y->digitCount()) + 1;
    if (high - low > 38) return;
    sqlite3_stmt* st = nullptr;
    if (!run("ora_cmp(ora_sub(ora_add(a, b), b), a)", a, b, &st)) return;
    if (sqlite3_column_type(st, 0) != SQLITE_NULL && sqlite3_column_int(st, 0) != 0)
        __builtin_trap();
    sqlite3_finalize(st);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int which = data[0] % 4;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = rest.find('\n');
    const std::string a = rest.substr(0, cut);
    const std::string b = cut == std::string::npos ? std::string("1") : rest.substr(cut + 1);
    switch (which) {
        case 0:
            textReadsBack(a);
            sortKeysOrderAsCompared(a, b);
            sumUndoes(a, b);
            break;
        case 1:
            run("ora_add(a, b), ora_sub(a, b), ora_mul(a, b), ora_neg(a)", a, b);
            run("ora_div(a, b)", a, b);
            run("ora_mod(a, b), ora_floor(a), ora_ceil(a), ora_abs(a), ora_sign(a)", a, b);
            break;
        case 2:
            run("ora_round(a, b), ora_trunc(a, b)", a, b);
            run("ora_sqrt(a)", a, b);
            run("ora_ln(a)", a, b);
            break;
        case 3:
            run("ora_power(a, b)", a, b);
            run("ora_exp(a)", a, b);
            run("ora_log(a, b)", a, b);
            break;
    }
    return 0;
}
