// The text of dates and numbers as query results print them, per value:
//   date/plain       DD/MM/YYYY HH24:MI:SS from std::chrono's calendar and std::to_chars (the
//                    floor: no code of ours)
//   date/read_once   a DateFormat read once, as TO_CHAR with a constant format and plantdb sql
//                    print a column
//   date/read_each   a DateFormat read for every value (what reading the format costs)
//   date/by_text     formatDate, given the format's text with every value
//   number/plain     std::to_chars's shortest text of the double (the floor)
//   number/text      numberText, the text the server prints for a NUMBER
//   number/decimal   the same text through the decimal NUMBER (Decimal::fromDouble(v).text())
// Run: bench_formats [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "platform/db/oracle/decimal.h"
#include "platform/db/oracle/formats.h"

namespace {

namespace ora = platform::db::oracle::ora;
constexpr const char* kFormat = "DD/MM/YYYY HH24:MI:SS";

// Production and expiry dates of a plant's lots: days of 2024-2026 at whole seconds.
const std::vector<double>& dates() {
    static const std::vector<double> values = [] {
        std::vector<double> v;
        for (int k = 0; k < 4096; ++k)
            v.push_back(45292 + (k * 7919 % 1096) + (k * 104729 % 86400) / 86400.0);
        return v;
    }();
    return values;
}

// Weights and tares as the plant stores them: three decimals, a few whole numbers.
const std::vector<double>& numbers() {
    static const std::vector<double> values = [] {
        std::vector<double> v;
        for (int k = 0; k < 4096; ++k)
            v.push_back(k % 10 == 0 ? k / 10 : (k * 7919 % 40000) / 1000.0 + 0.001 * (k % 7));
        return v;
    }();
    return values;
}

void put(std::string& out, int value, int width) {
    char buf[8];
    char* end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(static_cast<size_t>(width - (end - buf)), '0');
    out.append(buf, end);
}

// Day numbers count from 30/12/1899; std::chrono's days from 01/01/1970.
std::string plainDate(double dayNumber) {
    using namespace std::chrono;
    const double day = std::floor(dayNumber);
    const sys_days date{days{static_cast<int>(day) - 25569}};
    const year_month_day ymd{date};
    const int seconds = static_cast<int>(std::lround((dayNumber - day) * 86400));
    std::string out;
    out.reserve(19);
    put(out, static_cast<int>(static_cast<unsigned>(ymd.day())), 2);
    out += '/';
    put(out, static_cast<int>(static_cast<unsigned>(ymd.month())), 2);
    out += '/';
    put(out, static_cast<int>(ymd.year()), 4);
    out += ' ';
    put(out, seconds / 3600, 2);
    out += ':';
    put(out, seconds / 60 % 60, 2);
    out += ':';
    put(out, seconds % 60, 2);
    return out;
}

template <typename F>
void perValue(benchmark::State& state, const std::vector<double>& values, F&& text) {
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(text(values[k]));
        k = (k + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void datePlain(benchmark::State& state) { perValue(state, dates(), plainDate); }
void dateReadOnce(benchmark::State& state) {
    const ora::DateFormat format(kFormat);
    perValue(state, dates(), [&](double d) { return format.format(d); });
}
void dateReadEach(benchmark::State& state) {
    perValue(state, dates(), [](double d) { return ora::DateFormat(kFormat).format(d); });
}
void dateByText(benchmark::State& state) {
    const std::string format = kFormat;
    perValue(state, dates(), [&](double d) { return ora::formatDate(d, format); });
}

void numberPlain(benchmark::State& state) {
    perValue(state, numbers(), [](double v) {
        char buf[32];
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    });
}
void numberText(benchmark::State& state) { perValue(state, numbers(), ora::numberText); }
void numberDecimal(benchmark::State& state) {
    perValue(state, numbers(),
             [](double v) { return platform::db::oracle::Decimal::fromDouble(v).text(); });
}

}  // namespace

BENCHMARK(datePlain)->Name("date/plain");
BENCHMARK(dateReadOnce)->Name("date/read_once");
BENCHMARK(dateReadEach)->Name("date/read_each");
BENCHMARK(dateByText)->Name("date/by_text");
BENCHMARK(numberPlain)->Name("number/plain");
BENCHMARK(numberText)->Name("number/text");
BENCHMARK(numberDecimal)->Name("number/decimal");

BENCHMARK_MAIN();
