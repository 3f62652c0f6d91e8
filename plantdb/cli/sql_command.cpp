// plantdb sql FILE STATEMENT [--text NAME=VALUE] [--num NAME=VALUE] [--date NAME=dd/mm/yyyy]
// Runs one statement of the Oracle dialect on a plant database, logged on with the default
// login of the settings file, and prints the rows tab-separated under a header of column names.
// A statement that changes data is committed.
#include <QDateTime>
#include <QString>
#include <cstdio>
#include <exception>

#include "plantdb/cli/commands.h"
#include "plantdb/logon_settings.h"
#include "plantdb/sqlite/plant_server.h"
#include "platform/core/day_number.h"
#include "platform/db/connection.h"
#include "platform/db/oracle/formats.h"
#include "platform/db/param_text.h"
#include "platform/db/query.h"
#include "platform/db/sqlite/server_extension.h"

namespace plantdb::cli {

const char* const kSqlUsage =
    "sql FILE STATEMENT [--text NAME=VALUE] [--num NAME=VALUE] [--date NAME=dd/mm/yyyy[ hh:mm:ss]]";

namespace {

using platform::db::CellKind;
using platform::db::FieldType;
using platform::db::ParamValue;
namespace ora = platform::db::oracle::ora;

// Fills `out` from one NAME=VALUE. A kind other than --text and --num is read as a date, so the
// caller has to check the kind first. On false `error` holds the message and `out` may be partly
// filled.
bool parseParam(const std::string& kind, const std::string& spec, ParamValue& out,
                std::string& error) {
    // The first '=' separates, so a value may contain more of them: "A=B=C" gives the name A and
    // the value "B=C". An empty name is refused, an empty --text value is not.
    size_t eq = spec.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "expected NAME=VALUE after " + kind + ", got '" + spec + "'";
        return false;
    }
    // Names are folded to upper case: "lot=1" and "LOT=1" give the same parameter name.
    out.name = QString::fromStdString(spec.substr(0, eq)).toUpper().toStdString();
    std::string value = spec.substr(eq + 1);
    if (kind == "--text") {
        out.type = FieldType::String;
        out.value = QString::fromStdString(value);
    } else if (kind == "--num") {
        auto n = ora::parseNumber(value);
        if (!n) {
            error = "'" + value + "' is not a number (use a full stop for decimals)";
            return false;
        }
        out.type = FieldType::Float;
        out.value = *n;
    } else {
        QString v = QString::fromStdString(value).trimmed();
        QDateTime dt = QDateTime::fromString(v, "dd/MM/yyyy hh:mm:ss");
        // Without a time the value means midnight of that day. An impossible day such as 31/02
        // leaves the QDate invalid, which makes the QDateTime invalid too and is caught by the
        // next check.
        if (!dt.isValid()) dt = QDateTime(QDate::fromString(v, "dd/MM/yyyy"), QTime(0, 0));
        if (!dt.isValid()) {
            error = "'" + value + "' is not a date dd/mm/yyyy [hh:mm:ss]";
            return false;
        }
        out.type = FieldType::DateTime;
        out.value = platform::core::toDayNumber(dt);
    }
    return true;
}

// The kind of the stored cell picks the form; the column's type matters only for numbers. A null
// prints as nothing, just like an empty text.
std::string printedCell(const platform::db::RowCache& rows, int row, int col, FieldType type,
                        const ora::DateFormat& dateFormat) {
    switch (rows.kind(row, col)) {
        case CellKind::Null:
            return "";
        case CellKind::Integer:
        case CellKind::Real:
            // Exact text wins over both conversions below, even in a date column.
            if (!rows.exactText(row, col).empty()) return std::string(rows.exactText(row, col));
            // Dates are held as day numbers, so only the column type tells a date from a plain
            // number.
            return type == FieldType::DateTime ? dateFormat.format(rows.real(row, col))
                                               : ora::numberText(rows.real(row, col));
        case CellKind::Blob:
            return "<" + std::to_string(rows.text(row, col).size()) + " bytes>";
        case CellKind::Text:
            return std::string(rows.text(row, col));
    }
    return "";
}

}  // namespace

// Returns 2 for wrong arguments and 1 for anything thrown once the work has begun. Rows and the
// row count go to stdout, messages to stderr.
int runSql(const Arguments& args) {
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: plantdb %s\n", kSqlUsage);
        return 2;
    }
    std::vector<ParamValue> params;
    // Options come in pairs, hence the step of two; the check of i + 1 guards the read of the
    // value below. All of them are parsed before the database is opened, so a bad one ends the run
    // without touching it.
    for (size_t i = 2; i < args.size(); i += 2) {
        const std::string& kind = args[i];
        if ((kind != "--text" && kind != "--num" && kind != "--date") || i + 1 >= args.size()) {
            std::fprintf(stderr, "plantdb sql: unexpected argument '%s'\nusage: plantdb %s\n",
                         kind.c_str(), kSqlUsage);
            return 2;
        }
        ParamValue p;
        std::string error;
        if (!parseParam(kind, args[i + 1], p, error)) {
            std::fprintf(stderr, "plantdb sql: %s\n", error.c_str());
            return 2;
        }
        params.push_back(p);
    }
    try {
        // Declared before the connection, so that it is destroyed after it on every way out of the
        // block, exceptions included.
        PlantServer server;
        platform::db::sqlite::setServerExtension(&server);
        // Only `create` writes the settings file; here a missing one is an error that says how
        // to make it.
        const QString settingsPath = logonSettingsPath();
        const LogonSettings logon = loadLogonSettings(settingsPath);
        // A warning goes to stderr and does not stop the statement.
        if (const std::string warning = exposureWarning(settingsPath); !warning.empty())
            std::fprintf(stderr, "plantdb sql: warning: %s\n", warning.c_str());
        auto conn = platform::db::openConnection(
            {"ORACLE", args[0], logon.defaultUser, logon.defaultPassword});
        // The statement follows the parameter rule of the query component: "::" is one colon.
        std::string text = platform::db::parseParameters(args[1]).serverText;
        platform::db::RowCache rows;
        platform::db::ExecResult r = conn->execute(text, params, &rows);
        // A query prints its header even when it has no rows, and is not committed.
        if (r.isQuery) {
            for (size_t c = 0; c < r.columns.size(); ++c)
                std::printf("%s%s", c ? "\t" : "", r.columns[c].name.c_str());
            std::printf("\n");
            const ora::DateFormat dateFormat("DD/MM/YYYY HH24:MI:SS");
            for (int row = 0; row < rows.rowCount(); ++row) {
                for (int c = 0; c < rows.columnCount(); ++c)
                    std::printf("%s%s", c ? "\t" : "",
                                printedCell(rows, row, c, r.columns[static_cast<size_t>(c)].type,
                                            dateFormat)
                                    .c_str());
                std::printf("\n");
            }
        } else {
            // Reached only when execute has not thrown, so a failed statement is not committed.
            conn->commit();
            std::printf("%lld row(s) processed\n", static_cast<long long>(r.rowsAffected));
        }
        // The order matters: the connection closes while the extension is still registered, and
        // the registration is cleared before `server`, a local object, goes out of scope.
        conn.reset();
        platform::db::sqlite::setServerExtension(nullptr);
        return 0;
    } catch (const std::exception& e) {
        // Unwinding has already destroyed the connection and `server`, so the registered pointer
        // must not stay behind. Clearing it also covers a failure before the connection was
        // opened.
        platform::db::sqlite::setServerExtension(nullptr);
        std::fprintf(stderr, "plantdb sql: %s\n", e.what());
        return 1;
    }
}

}  // namespace plantdb::cli
