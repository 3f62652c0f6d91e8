#pragma once
// Oracle's built-in functions as SQLite functions ("ora_*"), with Oracle's semantics: the empty
// string is NULL, numbers print as Oracle prints them, SUBSTR counts characters from 1 (0 counts
// as 1), UPPER/LOWER know accented letters, dates are day numbers.

#include <optional>
#include <string>

#include "platform/db/oracle/formats.h"

struct sqlite3;

namespace platform::db::sqlite {

// Per-connection settings the functions read. Owned by the connection; outlives the functions.
struct OracleSession {
    std::string user;  // USER
    // NLS_DATE_FORMAT, read once; changed with ora_nls_set('NLS_DATE_FORMAT', ...)
    oracle::ora::DateFormat nlsDateFormat{"DD-MON-RR"};
    oracle::ora::Nls nls;            // NLS_NUMERIC_CHARACTERS, NLS_DATE_LANGUAGE
    double clockSkewDays = 0;        // SYSDATE offset from the local clock (tests)
    std::optional<double> fixedNow;  // a stopped server clock (tests)
};

void registerOracleFunctions(sqlite3* db, OracleSession* session);

// The local clock as a day number, to whole seconds.
double localNow();

}  // namespace platform::db::sqlite
