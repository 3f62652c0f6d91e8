/*
 * Looks up tables and routines in the server's system catalogue and keeps the answers in maps. The
 * constructor reads the routines in one query, while a table costs two queries the first time its
 * name is asked for. Both lookups hand out pointers into the catalog's own maps, so the callers
 * own nothing and the pointers last as long as the catalog. A failed query is thrown as Oracle's
 * error 604.
 */
#include "platform/db/postgresql/pg_catalog.h"

#include <algorithm>
#include <cctype>

#include "platform/db/db_error.h"

namespace platform::db::postgresql {

namespace {

using oracle::ColumnInfo;
using oracle::SqlType;

struct Result {
    PGresult* r;
    ~Result() { PQclear(r); }
};

// Sorts by the server's internal type names, so int4 and bpchar rather than integer and char. A
// type outside these lists, such as bool, gives Unknown and no error.
SqlType typeOfServer(const std::string& typname) {
    if (typname == "numeric" || typname == "int2" || typname == "int4" || typname == "int8" ||
        typname == "float4" || typname == "float8")
        return SqlType::Number;
    if (typname == "timestamp" || typname == "timestamptz" || typname == "date")
        return SqlType::Date;
    if (typname == "bytea") return SqlType::Blob;
    if (typname == "varchar" || typname == "bpchar" || typname == "text" || typname == "name")
        return SqlType::Text;
    return SqlType::Unknown;
}

Result query(PGconn* c, const char* sql, const std::string& arg) {
    const char* values[] = {arg.c_str()};
    Result r{PQexecParams(c, sql, 1, nullptr, values, nullptr, nullptr, 0)};
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK)
        throw DbError::oracle(604, std::string("error occurred at recursive SQL level 1: ") +
                                       PQresultErrorField(r.r, PG_DIAG_MESSAGE_PRIMARY));
    return r;
}

}  // namespace

PgCatalog::PgCatalog(PGconn* connection) : conn_(connection) { loadRoutines(); }

const TableInfo* PgCatalog::table(const std::string& name) {
    auto it = tables_.find(name);
    if (it != tables_.end()) return it->second.get();
    // The first schema of the search path that has the table, as the server resolves it.
    Result cols = query(
        conn_,
        "SELECT a.attname, t.typname, "
        "  CASE WHEN a.atttypid = 1700 AND a.atttypmod > 0 THEN ((a.atttypmod - 4) >> 16) & 65535 "
        "ELSE 0 END, "
        "  CASE WHEN a.atttypid = 1700 AND a.atttypmod > 0 THEN (a.atttypmod - 4) & 65535 ELSE 0 "
        "END, "
        "  c.oid "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
        "JOIN pg_type t ON t.oid = a.atttypid "
        "WHERE c.relname = $1 AND c.relkind IN ('r', 'v', 'm', 'p', 'f') "
        "  AND c.relnamespace = (SELECT c2.relnamespace FROM pg_class c2 JOIN pg_namespace n2 "
        "    ON n2.oid = c2.relnamespace WHERE c2.relname = $1 AND c2.relkind IN ('r', 'v', 'm', "
        "'p', 'f') "
        "    AND n2.nspname = ANY (current_schemas(false)) "
        "    ORDER BY array_position(current_schemas(false), n2.nspname) LIMIT 1) "
        "ORDER BY a.attnum",
        name);
    // A name that is not found is kept as a null entry, so asking again costs no query. A table
    // created later in the session therefore stays unknown here.
    if (PQntuples(cols.r) == 0) {
        tables_[name] = nullptr;
        return nullptr;
    }
    auto info = std::make_unique<TableInfo>();
    info->name = name;
    for (int k = 0; k < PQntuples(cols.r); ++k) {
        ColumnInfo c;
        c.name = PQgetvalue(cols.r, k, 0);
        c.type = typeOfServer(PQgetvalue(cols.r, k, 1));
        // A NUMERIC's type modifier is (precision << 16 | scale) + 4. NUMERIC(10,2) is stored as
        // 655366: less 4 and shifted by 16 it gives 10, and its low 16 bits give 2. A NUMERIC
        // declared without precision, like any other type, gives 0 and 0.
        c.precision = std::atoi(PQgetvalue(cols.r, k, 2));
        c.scale = std::atoi(PQgetvalue(cols.r, k, 3));
        info->columns.push_back(c);
    }
    // The query settles on one schema, so each row carries the same oid and the first will do.
    const std::string oid = PQgetvalue(cols.r, 0, 4);
    Result key = query(conn_,
                       "SELECT a.attname FROM pg_constraint k "
                       "CROSS JOIN LATERAL unnest(k.conkey) WITH ORDINALITY AS u(attnum, pos) "
                       "JOIN pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = u.attnum "
                       "WHERE k.conrelid = CAST($1 AS oid) AND k.contype = 'p' ORDER BY u.pos",
                       oid);
    // The columns come in the order of the key, which can differ from their order in the table.
    // Without a primary key the list stays empty.
    for (int k = 0; k < PQntuples(key.r); ++k) info->primaryKey.push_back(PQgetvalue(key.r, k, 0));
    // Taken before the move empties `info`. The table enters the map only after both queries have
    // succeeded, so an error leaves nothing half read behind.
    auto* raw = info.get();
    tables_[name] = std::move(info);
    return raw;
}

// Reads plain functions only (prokind 'f'), not procedures or aggregates. An Oracle procedure is
// recognised as a function returning void.
void PgCatalog::loadRoutines() {
    Result r = query(
        conn_,
        "SELECT p.proname, p.pronargs, p.pronargdefaults, t.typname FROM pg_proc p "
        "JOIN pg_namespace n ON n.oid = p.pronamespace JOIN pg_type t ON t.oid = p.prorettype "
        "WHERE n.nspname = $1 AND p.prokind = 'f'",
        "DRAXO");
    for (int k = 0; k < PQntuples(r.r); ++k) {
        Routine routine;
        const std::string proname = PQgetvalue(r.r, k, 0);
        // The role check belongs to SET ROLE; it is no routine the statements call.
        if (proname == "check_role_password") continue;
        routine.sqlName = "\"DRAXO\"." + proname;
        routine.maxArgs = std::atoi(PQgetvalue(r.r, k, 1));
        // Defaults belong to the last arguments: 3 arguments with 1 default accept 2 or 3.
        routine.minArgs = routine.maxArgs - std::atoi(PQgetvalue(r.r, k, 2));
        const std::string ret = PQgetvalue(r.r, k, 3);
        routine.procedure = ret == "void";
        routine.result = routine.procedure ? SqlType::Unknown : typeOfServer(ret);
        functions_[proname] = routine;
    }
}

// PKG.ROUTINE is looked up as pkg_routine. The copy kept under the dotted name carries the name as
// the caller wrote it, so two spellings of one function get an entry each. A miss returns null and
// is not remembered.
const Routine* PgCatalog::routine(const std::string& name) const {
    auto found = byOracleName_.find(name);
    if (found != byOracleName_.end()) return &found->second;
    std::string fn;
    for (char c : name)
        fn += c == '.' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = functions_.find(fn);
    if (it == functions_.end()) return nullptr;
    Routine r = it->second;
    r.name = name;
    return &byOracleName_.emplace(name, std::move(r)).first->second;
}

}  // namespace platform::db::postgresql
