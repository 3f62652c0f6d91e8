#pragma once
// How a NUMBER travels through SQLite: INTEGER when it is an integer that fits 64 bits, REAL when
// it has at most 15 significant digits (a double maps back to exactly that decimal), and a
// tagged BLOB holding the decimal's text only when it needs more digits. Each value has one
// form, so SQLite's own equality (GROUP BY, DISTINCT, UNION) stays exact.

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/db/oracle/decimal.h"

namespace platform::db::sqlite {

// The long form: the tag then the decimal's text.
bool isNumberCarrier(const void* bytes, int size);
std::string_view carrierText(const void* bytes, int size);

// A value as a NUMBER, converting text as the server does implicitly (ORA-01722); nullopt for
// NULL and the empty text.
std::optional<oracle::Decimal> decimalOf(sqlite3_value* v);

// Sets the function result to `d` in its one form.
void resultDecimal(sqlite3_context* ctx, const oracle::Decimal& d);

// A double column value or bound number as its decimal, without allocating: value =
// coef / 10^scale. False when it has more than 15 significant digits or is out of range.
bool scaledOf(double v, int64_t& coef, int& scale);
// The same decimal written at a given scale (0 to 15): coef / 10^scale with |coef| < 10^15 that
// maps to `v` exactly. That decimal has at most 15 significant digits, so it is the one scaledOf
// finds (with trailing zeros); false when there is none at this scale.
bool scaledAt(double v, int scale, int64_t& coef);

}  // namespace platform::db::sqlite
