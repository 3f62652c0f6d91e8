// Group functions that see all of a group's values, or its values in an order, before they
// answer: MEDIAN and the variances (exact decimals), LISTAGG (texts in the order of its keys)
// and an aggregate's KEEP (DENSE_RANK FIRST|LAST) (the rows ranked first by its keys). SQLite
// 3.40 orders no aggregate's input, so the order keys come as arguments and are compared here
// as the engine orders them: numbers by value (long ones too), then texts by their bytes.
#include <gmpxx.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/db/oracle/decimal.h"
#include "platform/db/sqlite/function_impls.h"
#include "platform/db/sqlite/number_value.h"

namespace platform::db::sqlite::fn {

namespace {

using oracle::Decimal;

// The state of one group lives on the heap; SQLite's aggregate memory holds its pointer and
// the final call (which SQLite makes for every group it started, even when a statement stops
// early) frees it.
template <typename State>
State* stateOf(sqlite3_context* ctx, bool create) {
    auto** slot = static_cast<State**>(sqlite3_aggregate_context(ctx, create ? sizeof(State*) : 0));
    if (!slot) return nullptr;
    if (!*slot && create) *slot = new State;
    return *slot;
}

template <typename State>
void release(sqlite3_context* ctx) {
    auto** slot = static_cast<State**>(sqlite3_aggregate_context(ctx, 0));
    if (slot) {
        delete *slot;
        *slot = nullptr;
    }
}

// ---- comparing order keys -------------------------------------------------------------------

bool isNumber(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return true;
        case SQLITE_BLOB:
            return isNumberCarrier(sqlite3_value_blob(v), sqlite3_value_bytes(v));
        default:
            return false;
    }
}

// SQLite's order of two values that are not NULL: numbers, then texts, then other blobs.
int compareValues(sqlite3_value* a, sqlite3_value* b) {
    const bool na = isNumber(a), nb = isNumber(b);
    if (na && nb) {
        if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER) {
            const auto x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
            return x < y ? -1 : x > y;
        }
        return decimalOf(a)->compare(*decimalOf(b));
    }
    if (na != nb) return na ? -1 : 1;
    const bool ta = sqlite3_value_type(a) == SQLITE_TEXT, tb = sqlite3_value_type(b) == SQLITE_TEXT;
    if (ta != tb) return ta ? -1 : 1;
    const int la = sqlite3_value_bytes(a), lb = sqlite3_value_bytes(b);
    const void* pa = ta ? static_cast<const void*>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
    const void* pb = tb ? static_cast<const void*>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
    const int c = std::memcmp(pa, pb, static_cast<size_t>(std::min(la, lb)));
    if (c) return c < 0 ? -1 : 1;
    return la < lb ? -1 : la > lb;
}

// How a call's keys order: one letter pair per key, A or D then F (NULLs first) or L.
struct KeyOrder {
    std::string flags;

    static KeyOrder read(sqlite3_value* v) {
        const auto* text = sqlite3_value_text(v);
        KeyOrder o{text ? reinterpret_cast<const char*>(text) : ""};
        if (o.flags.size() % 2)
            throw DbError::oracle(600, "internal error code, arguments: [ordered aggregate keys]");
        return o;
    }
    size_t count() const { return flags.size() / 2; }

    // Negative when row keys `a` come before `b`.
    int compare(const std::vector<sqlite3_value*>& a, const std::vector<sqlite3_value*>& b) const {
        for (size_t k = 0; k < count(); ++k) {
            const bool an = sqlite3_value_type(a[k]) == SQLITE_NULL;
            const bool bn = sqlite3_value_type(b[k]) == SQLITE_NULL;
            const bool nullsFirst = flags[2 * k + 1] == 'F';
            int c = 0;
            if (an || bn)
                c = an == bn ? 0 : (an == nullsFirst ? -1 : 1);
            else
                c = compareValues(a[k], b[k]) * (flags[2 * k] == 'D' ? -1 : 1);
            if (c) return c;
        }
        return 0;
    }
};

// A row's keys, copied out of the statement's registers.
struct Keys {
    std::vector<sqlite3_value*> values;

    Keys() = default;
    Keys(sqlite3_value** argv, size_t n) {
        for (size_t k = 0; k < n; ++k) values.push_back(sqlite3_value_dup(argv[k]));
    }
    Keys(Keys&& o) noexcept : values(std::move(o.values)) { o.values.clear(); }
    Keys& operator=(Keys&& o) noexcept {
        std::swap(values, o.values);
        return *this;
    }
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;
    ~Keys() {
        for (sqlite3_value* v : values) sqlite3_value_free(v);
    }
};

// ---- MEDIAN and the variances ---------------------------------------------------------------

enum class Statistic { Median, Variance, VarSamp, VarPop, Stddev, StddevSamp, StddevPop };

struct Values {
    std::vector<Decimal> values;
};

void valuesStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        auto x = decimalOf(argv[0]);
        if (!x) return;
        Values* s = stateOf<Values>(ctx, true);
        if (!s) return sqlite3_result_error_nomem(ctx);
        s->values.push_back(*x);
    });
}

// An exact decimal, coef × 10^exp, of as many digits as it takes.
struct Exact {
    mpz_class coef;
    int exp = 0;

    static Exact of(const Decimal& d) {
        Exact x{mpz_class(d.digits(), 10), d.exponent()};
        if (d.sign() < 0) x.coef = -x.coef;
        return x;
    }
    static Exact of(int64_t v) { return {mpz_class(std::to_string(v), 10), 0}; }

    Exact plus(Exact o) const {
        Exact a = *this;
        if (a.exp > o.exp) std::swap(a, o);
        mpz_class scale;
        mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned>(o.exp - a.exp));
        return {a.coef + o.coef * scale, a.exp};
    }
    Exact minus(const Exact& o) const { return plus({-o.coef, o.exp}); }
    Exact times(const Exact& o) const { return {coef * o.coef, exp + o.exp}; }

    // this / d as NUMBER keeps a quotient: the exact one rounded once. The quotient is cut
    // toward zero past 45 digits first, which cannot move a rounding half away from zero.
    Decimal over(const Exact& d) const {
        if (coef == 0) return Decimal();
        const mpz_class a = abs(coef), b = abs(d.coef);
        const int k = std::max<int>(0, 45 + static_cast<int>(mpz_sizeinbase(b.get_mpz_t(), 10)) -
                                           static_cast<int>(mpz_sizeinbase(a.get_mpz_t(), 10)));
        mpz_class scale;
        mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned>(k));
        const mpz_class q = a * scale / b;
        const bool negative = (coef < 0) != (d.coef < 0);
        return *Decimal::parse((negative ? "-" : "") + q.get_str(10) + "e" +
                               std::to_string(exp - d.exp - k));
    }
};

// The variance exactly, (n·Σx² − (Σx)²) / (n·(n − 1)) for a sample (n² for the population),
// rounded once to NUMBER's digits: the same answer whatever order the rows come in.
Decimal variance(const std::vector<Decimal>& xs, bool sample) {
    Exact sum, squares;
    for (const Decimal& d : xs) {
        const Exact x = Exact::of(d);
        sum = sum.plus(x);
        squares = squares.plus(x.times(x));
    }
    const int64_t count = static_cast<int64_t>(xs.size());
    const Exact n = Exact::of(count);
    return n.times(squares)
        .minus(sum.times(sum))
        .over(n.times(Exact::of(sample ? count - 1 : count)));
}

std::optional<Decimal> statistic(Statistic kind, std::vector<Decimal>& xs) {
    const size_t n = xs.size();
    if (n == 0) return std::nullopt;
    switch (kind) {
        case Statistic::Median: {
            // The middle values picked, not the whole group sorted.
            auto less = [](const Decimal& a, const Decimal& b) { return a.compare(b) < 0; };
            const auto middle = xs.begin() + static_cast<std::ptrdiff_t>(n / 2);
            std::nth_element(xs.begin(), middle, xs.end(), less);
            if (n % 2) return *middle;
            const Decimal below = *std::max_element(xs.begin(), middle, less);
            return below.plus(*middle).divide(Decimal::fromInt(2));
        }
        case Statistic::Variance:
        case Statistic::Stddev:
            // One row: 0, where the sample's variance has no value.
            if (n == 1) return Decimal();
            return variance(xs, true);
        case Statistic::VarSamp:
        case Statistic::StddevSamp:
            if (n == 1) return std::nullopt;
            return variance(xs, true);
        case Statistic::VarPop:
        case Statistic::StddevPop:
            return variance(xs, false);
    }
    return std::nullopt;
}

void statisticFinal(sqlite3_context* ctx) {
    const auto kind = static_cast<Statistic>(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
    guarded(ctx, [&] {
        Values* s = stateOf<Values>(ctx, false);
        std::vector<Decimal> none;
        auto v = statistic(kind, s ? s->values : none);
        if (!v) return sqlite3_result_null(ctx);
        if (kind == Statistic::Stddev || kind == Statistic::StddevSamp ||
            kind == Statistic::StddevPop)
            *v = squareRoot(*v);
        resultDecimal(ctx, *v);
    });
    release<Values>(ctx);
}

// ---- LISTAGG(value, delimiter, key order, keys...) -------------------------------------------

struct ListItem {
    std::string text;
    Keys keys;
};

struct List {
    KeyOrder order;
    std::string delimiter;
    bool started = false;
    std::vector<ListItem> items;
};

void listaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        List* s = stateOf<List>(ctx, true);
        if (!s) return sqlite3_result_error_nomem(ctx);
        if (!s->started) {
            // The delimiter is a constant: the first row's is every row's.
            s->order = KeyOrder::read(argv[2]);
            const auto* d = sqlite3_value_text(argv[1]);
            if (d) s->delimiter = reinterpret_cast<const char*>(d);
            s->started = true;
        }
        if (static_cast<size_t>(argc) != 3 + s->order.count())
            throw DbError::oracle(600, "internal error code, arguments: [LISTAGG keys]");
        const auto* text = sqlite3_value_text(argv[0]);
        if (!text || !*text) return;  // NULLs (and the empty text, NULL too) are left out
        s->items.push_back({reinterpret_cast<const char*>(text), Keys(argv + 3, s->order.count())});
    });
}

void listaggFinal(sqlite3_context* ctx) {
    guarded(ctx, [&] {
        List* s = stateOf<List>(ctx, false);
        if (!s || s->items.empty()) return sqlite3_result_null(ctx);
        std::stable_sort(s->items.begin(), s->items.end(),
                         [&](const ListItem& a, const ListItem& b) {
                             return s->order.compare(a.keys.values, b.keys.values) < 0;
                         });
        std::string out;
        for (size_t k = 0; k < s->items.size(); ++k) {
            if (k) out += s->delimiter;
            out += s->items[k].text;
            if (out.size() > 4000)
                throw DbError::oracle(1489, "result of string concatenation is too long");
        }
        sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
    });
    release<List>(ctx);
}

// ---- agg(value) KEEP (DENSE_RANK FIRST|LAST ORDER BY keys) -----------------------------------
// ora_keep(function, key order, value, keys...): the rows whose keys rank first (the key order
// of LAST comes reversed) feed the function; the others are passed over as they come.

struct Kept {
    KeyOrder order;
    std::string function;  // MIN, MAX, SUM, AVG, COUNT
    bool started = false;
    bool any = false;  // a row of the best keys so far
    Keys best;
    sqlite3_value* extreme = nullptr;  // MIN, MAX
    Decimal sum;
    int64_t count = 0;  // values that are not NULL

    ~Kept() { sqlite3_value_free(extreme); }

    void restart(sqlite3_value** keys) {
        best = Keys(keys, order.count());
        any = true;
        sqlite3_value_free(extreme);
        extreme = nullptr;
        sum = Decimal();
        count = 0;
    }

    void add(sqlite3_value* v) {
        if (sqlite3_value_type(v) == SQLITE_NULL) return;
        if (function == "MIN" || function == "MAX") {
            const int want = function == "MIN" ? -1 : 1;
            if (extreme && compareValues(v, extreme) != want) return;
            sqlite3_value_free(extreme);
            extreme = sqlite3_value_dup(v);
        } else if (function == "SUM" || function == "AVG") {
            auto d = decimalOf(v);
            if (!d) return;
            sum = sum.plus(*d);
        }
        ++count;
    }
};

void keepStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        Kept* s = stateOf<Kept>(ctx, true);
        if (!s) return sqlite3_result_error_nomem(ctx);
        if (!s->started) {
            s->function = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
            s->order = KeyOrder::read(argv[1]);
            s->started = true;
        }
        if (static_cast<size_t>(argc) != 3 + s->order.count())
            throw DbError::oracle(600, "internal error code, arguments: [KEEP keys]");
        sqlite3_value** keys = argv + 3;
        if (!s->any) {
            s->restart(keys);
        } else {
            const std::vector<sqlite3_value*> row(keys, keys + s->order.count());
            const int c = s->order.compare(row, s->best.values);
            if (c > 0) return;
            if (c < 0) s->restart(keys);
        }
        s->add(argv[2]);
    });
}

void keepFinal(sqlite3_context* ctx) {
    guarded(ctx, [&] {
        Kept* s = stateOf<Kept>(ctx, false);
        const std::string function = s ? s->function : "";
        if (function == "COUNT") return sqlite3_result_int64(ctx, s->count);
        if (!s || s->count == 0) return sqlite3_result_null(ctx);
        if (function == "MIN" || function == "MAX") return sqlite3_result_value(ctx, s->extreme);
        if (function == "SUM") return resultDecimal(ctx, s->sum);
        resultDecimal(ctx, s->sum.divide(Decimal::fromInt(s->count)));
    });
    release<Kept>(ctx);
}

}  // namespace

void registerOrderedAggregates(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    const std::pair<const char*, Statistic> statistics[] = {
        {"ora_median", Statistic::Median},        {"ora_variance", Statistic::Variance},
        {"ora_var_samp", Statistic::VarSamp},     {"ora_var_pop", Statistic::VarPop},
        {"ora_stddev", Statistic::Stddev},        {"ora_stddev_samp", Statistic::StddevSamp},
        {"ora_stddev_pop", Statistic::StddevPop},
    };
    for (const auto& [name, kind] : statistics)
        sqlite3_create_function_v2(db, name, 1, flags,
                                   reinterpret_cast<void*>(static_cast<intptr_t>(kind)), nullptr,
                                   valuesStep, statisticFinal, nullptr);
    // The session's NLS settings are read by the texts given, not here.
    sqlite3_create_function_v2(db, "ora_listagg", -1, flags, nullptr, nullptr, listaggStep,
                               listaggFinal, nullptr);
    sqlite3_create_function_v2(db, "ora_keep", -1, flags, nullptr, nullptr, keepStep, keepFinal,
                               nullptr);
}

}  // namespace platform::db::sqlite::fn
