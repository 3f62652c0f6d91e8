#pragma once
// The front end's vocabulary of values: the static type of an expression, a result or table
// column, and a stored routine the statements may call. No engine is named here; each backend
// maps its own storage onto these.

#include <string>

namespace platform::db::oracle {

// Static type of a value as the dialect tracks it. Dates are day numbers (days since
// 1899-12-30, time of day as the fraction) on the embedded engine and TIMESTAMP(0) on the server.
enum class SqlType { Unknown, Number, Text, Date, Blob };

struct ColumnInfo {
    std::string name;
    SqlType type = SqlType::Unknown;
    bool longNumber = false;  // a NUMBER that may carry more than 15 significant digits
    int precision = 0;        // NUMBER(p,s) of a table column; 0 when not declared
    int scale = 0;
};

// One stored routine the dialect may call. `name` is the upper-case Oracle name without the
// schema: "PKG_DRAXO.GET_EMPRESA" for a package routine, "PERMISSAO_EMPRESA" for a standalone
// one. `sqlName` is what the engine calls it by; procedures are functions whose result is
// ignored.
struct Routine {
    std::string name;
    std::string sqlName;
    SqlType result = SqlType::Unknown;
    bool procedure = false;
    int minArgs = 0;
    int maxArgs = 0;
};

}  // namespace platform::db::oracle
