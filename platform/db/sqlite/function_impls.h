#pragma once
// The SQLite functions behind the server's built-in functions and operators, one line each.
// Each takes its arguments as SQLite hands them over and follows the server's NULL rules;
// errors come back as "ORA-nnnnn: text" through sqlite3_result_error.

#include <sqlite3.h>

#include <exception>

#include "platform/db/oracle/decimal.h"

namespace platform::db::sqlite::fn {

using Args = sqlite3_value**;
#define ORA_FN(name) void name(sqlite3_context* ctx, int argc, Args argv)

// Runs f, turning what it throws (a DbError's "ORA-nnnnn: text") into the call's error.
template <typename F>
void guarded(sqlite3_context* ctx, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Numbers (number_functions.cpp).
ORA_FN(add);
ORA_FN(subtract);
ORA_FN(multiply);
ORA_FN(divide);
ORA_FN(negate);
ORA_FN(mod);
ORA_FN(floorFn);
ORA_FN(ceilFn);
ORA_FN(absFn);
ORA_FN(sign);
ORA_FN(round);
ORA_FN(trunc);
ORA_FN(compare);
ORA_FN(number);
ORA_FN(sortKey);
ORA_FN(power);
ORA_FN(sqrtFn);
ORA_FN(expFn);
ORA_FN(ln);
ORA_FN(logFn);
void registerNumberAggregates(sqlite3* db);
// The square root as SQRT gives it (ORA-01428 below zero).
oracle::Decimal squareRoot(const oracle::Decimal& x);

// MEDIAN, the variances, LISTAGG and KEEP (ordered_aggregates.cpp).
void registerOrderedAggregates(sqlite3* db);

// Conversions, text and dates (oracle_functions.cpp).
ORA_FN(concat);
ORA_FN(numText);
ORA_FN(dateText);
ORA_FN(toCharNum);
ORA_FN(toCharDate);
ORA_FN(toDate);
ORA_FN(toNumber);
ORA_FN(truncDate);
ORA_FN(roundDate);
ORA_FN(substr);
ORA_FN(instr);
ORA_FN(length);
ORA_FN(upper);
ORA_FN(lower);
ORA_FN(initcap);
ORA_FN(trim);
ORA_FN(ltrim);
ORA_FN(rtrim);
ORA_FN(lpad);
ORA_FN(rpad);
ORA_FN(replace);
ORA_FN(translate);
ORA_FN(ascii);
ORA_FN(chr);
ORA_FN(greatest);
ORA_FN(least);
ORA_FN(addMonths);
ORA_FN(lastDay);
ORA_FN(monthsBetween);
ORA_FN(nextDay);
ORA_FN(extract);
ORA_FN(dateAdd);
ORA_FN(dateSubtract);
ORA_FN(dateDiff);
ORA_FN(sysdate);
ORA_FN(user);
ORA_FN(nlsSet);
ORA_FN(store);
ORA_FN(scalar);
ORA_FN(fail);  // fails with its argument as the message

// Regular expressions on Tcl's engine (regexp_functions.cpp).
ORA_FN(regexpLike);
ORA_FN(regexpSubstr);
ORA_FN(regexpInstr);
ORA_FN(regexpReplace);
ORA_FN(regexpCount);

}  // namespace platform::db::sqlite::fn
