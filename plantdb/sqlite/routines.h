#pragma once
// Internal: the SQLite functions behind the plant's stored routines and what they share. Each
// function's user data is the connection's PlantSession.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "plantdb/sqlite/plant_server.h"

namespace plantdb::routines {

// An Oracle-style failure of a routine; becomes the SQL error "ORA-nnnnn: text".
struct RoutineError {
    int code;
    std::string text;
};

PlantSession& session(sqlite3_context* context);

// Sets the function's error result from the exception being handled.
void reportCurrentException(sqlite3_context* context);

// Runs a routine body and turns whatever it throws into the function's error result, so that no
// C++ exception crosses SQLite.
template <class Body>
void guarded(sqlite3_context* context, Body&& body) {
    try {
        body();
    } catch (...) {
        reportCurrentException(context);
    }
}

// A numeric argument: nullopt for NULL and for the empty text (which Oracle treats as NULL);
// ORA-06502 for text that is not a number.
std::optional<double> numberArgument(sqlite3_value* value);
// A number argument used as a whole-number key (a company or chamber code): nullopt when it is
// not whole or lies beyond a 64-bit integer, so that no such code matches any row.
std::optional<std::int64_t> wholeKey(double value);
// A text argument: nullopt for NULL and the empty text.
std::optional<std::string_view> textArgument(sqlite3_value* value);

void resultNumber(sqlite3_context* context, double value);
void resultText(sqlite3_context* context, std::string_view text);

// What PKG_CONTABIL_ONLINE.CONTABILIZA leaves pending for `company` today.
std::vector<PendingInconsistency> demoInconsistencies(std::int64_t company);

void setEmpresa(sqlite3_context* context, int argc, sqlite3_value** argv);
void getEmpresa(sqlite3_context* context, int argc, sqlite3_value** argv);
void setNlsParameters(sqlite3_context* context, int argc, sqlite3_value** argv);
void permissaoEmpresa(sqlite3_context* context, int argc, sqlite3_value** argv);
void dadosEndereco(sqlite3_context* context, int argc, sqlite3_value** argv);
void mensagemErro(sqlite3_context* context, int argc, sqlite3_value** argv);
void gravaInconsistencia(sqlite3_context* context, int argc, sqlite3_value** argv);
void zeraInconsistencia(sqlite3_context* context, int argc, sqlite3_value** argv);
void contabiliza(sqlite3_context* context, int argc, sqlite3_value** argv);

}  // namespace plantdb::routines
