// Fuzz target: the number and date conversions behind TO_CHAR, TO_DATE, TO_NUMBER, ROUND and
// TRUNC. An Oracle error is an answer; anything else is a finding.
//
// Input: one byte choosing the conversion, eight bytes of a double (a NaN, which SQL cannot
// produce, becomes 0), then "text\nformat".
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/db/db_error.h"
#include "platform/db/oracle/formats.h"

namespace ora = platform::db::oracle::ora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    const int which = data[0] % 6;
    double value = 0;
    std::memcpy(&value, data + 1, sizeof value);
    if (std::isnan(value)) value = 0;
    const std::string rest(reinterpret_cast<const char*>(data + 9), size - 9);
    const std::size_t cut = rest.find('\n');
    const std::string text = rest.substr(0, cut);
    const std::string format = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    try {
        switch (which) {
            case 0:
                ora::formatNumber(value, format);
                break;
            case 1:
                ora::formatDate(value, format);
                break;
            case 2:
                ora::parseDate(text, format, 45730.5);
                break;
            case 3:
                ora::parseNumber(text);
                break;
            case 4:
                ora::numberText(value);
                break;
            case 5: {
                const int places =
                    static_cast<int>(static_cast<signed char>(text.empty() ? 0 : text[0]));
                ora::roundDecimal(value, places);
                ora::truncDecimal(value, places);
                break;
            }
        }
    } catch (const platform::db::DbError&) {
    }
    return 0;
}
