/*
 * Turns an SQLite failure into a DbError with an Oracle code, trying the most specific evidence
 * first: an Oracle code already in the message, the extended constraint code, the primary code,
 * known message texts, and last the general error 604. The operating system's error and the file
 * name are read from the connection itself, so the error should be built before the connection is
 * used again.
 */
#include "platform/db/sqlite/engine_errors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::db::sqlite {

namespace {

// The file the connection reads, for the messages that name it.
std::string fileOf(sqlite3* db) {
    // SQLite gives an empty name for an in-memory or temporary database, so both null and empty
    // fall back to the general wording.
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    return name && *name ? name : "the plant file";
}

}  // namespace

DbError engineError(sqlite3* db, const std::string& msg, int extended) {
    // Needs the prefix, five digits and at least one more character. atoi starts after the prefix
    // and stops at the first non-digit, so "ORA-01403: no data found" gives 1403.
    if (msg.rfind("ORA-", 0) == 0 && msg.size() > 9)
        return DbError(std::atoi(msg.c_str() + 4), msg);
    // The kinds of constraint differ only in the extended code; their low byte is the same. Kinds
    // without a case here, such as CHECK, match nothing in the next switch either and end as 604.
    switch (extended) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
            return DbError::oracle(1, "unique constraint violated (" + msg + ")");
        case SQLITE_CONSTRAINT_NOTNULL:
            return DbError::oracle(1400, "cannot insert NULL (" + msg + ")");
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return DbError::oracle(2291, "integrity constraint violated (" + msg + ")");
        default:
            break;
    }
    const int systemError = db ? sqlite3_system_errno(db) : 0;
    // The low byte is the primary code, so all variants of a failure share one case:
    // SQLITE_IOERR_WRITE is 778, and 778 & 0xFF is 10, SQLITE_IOERR.
    switch (extended & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DbError::oracle(54,
                                   "resource busy and acquire with NOWAIT specified (" + msg + ")");
        case SQLITE_AUTH:
            return DbError::oracle(1031, "insufficient privileges");
        case SQLITE_READONLY:
            return DbError::oracle(16000, "database open for read-only access");
        case SQLITE_CORRUPT:
            return DbError::oracle(
                1578, "ORACLE data block corrupted (the plant file " + fileOf(db) + " is damaged)");
        case SQLITE_NOTADB:
            return DbError::oracle(
                12154, "TNS:could not resolve the connect identifier specified (" + fileOf(db) +
                           " is not a plant database file)");
        case SQLITE_IOERR:
            // An I/O error caused by a full disk or an exhausted quota falls through to the
            // out-of-space answer. For the rest, the system's reason is added only when there is
            // one.
            if (systemError != ENOSPC && systemError != EDQUOT)
                return DbError::oracle(
                    1115, "IO error reading or writing the plant file " + fileOf(db) +
                              (systemError ? std::string(": ") + std::strerror(systemError)
                                           : std::string()));
            [[fallthrough]];
        case SQLITE_FULL:
            return DbError::oracle(
                1653, "unable to extend table: no space left on the device of " + fileOf(db));
        case SQLITE_CANTOPEN:
            return DbError::oracle(
                12154, "TNS:could not resolve the connect identifier specified (" + fileOf(db) +
                           " cannot be opened)");
        case SQLITE_NOMEM:
            return DbError::oracle(4030, "out of process memory");
        case SQLITE_INTERRUPT:
            return DbError::oracle(1013, "user requested cancel of current operation");
        default:
            break;
    }
    // A bound escape character is only seen by the engine.
    if (msg.find("ESCAPE expression must be a single character") != std::string::npos)
        return DbError::oracle(1425, "escape character must be character string of length 1");
    // The translation of a statement the parser accepted can still nest deeper than the
    // embedded engine's own parser allows.
    if (msg.find("parser stack overflow") != std::string::npos ||
        msg.find("Expression tree is too large") != std::string::npos)
        return DbError::oracle(
            3001, "unimplemented feature: statement nested deeper than the embedded engine allows");
    return DbError::oracle(604, "error occurred at recursive SQL level 1: " + msg);
}

}  // namespace platform::db::sqlite
