#include "platform/db/sqlite/sqlite_catalog.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform::db::sqlite {

using oracle::ColumnInfo;
using oracle::Routine;
using oracle::SqlType;
using oracle::TableInfo;

SqlType typeOfDeclared(const std::string& declared) {
    std::string d;
    for (char c : declared) d += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto starts = [&](const char* p) { return d.rfind(p, 0) == 0; };
    if (starts("DATE") || starts("TIMESTAMP")) return SqlType::Date;
    if (starts("NUMBER") || starts("INT") || starts("FLOAT") || starts("DECIMAL") ||
        starts("NUMERIC") || starts("REAL") || starts("DOUBLE") || starts("SMALLINT") ||
        starts("BIGINT"))
        return SqlType::Number;
    // LONG RAW has to be matched before the plain LONG prefix below, which would turn it into
    // Text.
    if (starts("BLOB") || starts("RAW") || starts("LONG RAW")) return SqlType::Blob;
    if (starts("VARCHAR") || starts("NVARCHAR") || starts("CHAR") || starts("NCHAR") ||
        starts("CLOB") || starts("NCLOB") || starts("TEXT") || starts("LONG"))
        return SqlType::Text;
    return SqlType::Unknown;
}

SqliteCatalog::SqliteCatalog(sqlite3* db, std::vector<Routine> routines)
    : db_(db), routines_(std::move(routines)) {}

long long SqliteCatalog::schemaVersion() {
    sqlite3_stmt* st = nullptr;
    long long v = 0;
    if (sqlite3_prepare_v2(db_, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

void SqliteCatalog::reloadIfChanged() {
    long long v = schemaVersion();
    if (v != version_) {
        tables_.clear();
        version_ = v;
    }
}

const TableInfo* SqliteCatalog::table(const std::string& name) {
    reloadIfChanged();
    auto it = tables_.find(name);
    if (it != tables_.end()) return it->second.get();
    // Table names are stored upper-case; the lookup is exact so that a quoted lower-case name
    // does not find an upper-case table, as on the server.
    sqlite3_stmt* st = nullptr;
    std::unique_ptr<TableInfo> info;
    if (sqlite3_prepare_v2(
            db_, "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ?1", -1,
            &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            info = std::make_unique<TableInfo>();
            info->name = name;
        }
    }
    sqlite3_finalize(st);
    if (!info) {
        // A miss is cached as a null entry, so asking again skips the query until the schema
        // version changes.
        tables_[name] = nullptr;
        return nullptr;
    }
    std::string pragma = "PRAGMA table_info(\"" + name + "\")";
    std::vector<std::pair<int, std::string>> key;  // (position in the key, column)
    bool keyNullable = false;  // SQLite lets a non-integer key hold NULLs unless declared NOT NULL
    if (sqlite3_prepare_v2(db_, pragma.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            ColumnInfo c;
            c.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const unsigned char* decl = sqlite3_column_text(st, 2);
            c.type = typeOfDeclared(decl ? reinterpret_cast<const char*>(decl) : "");
            if (int pk = sqlite3_column_int(st, 5); pk > 0) {
                key.emplace_back(pk, c.name);
                if (sqlite3_column_int(st, 3) == 0) keyNullable = true;
            }
            if (c.type == SqlType::Number && decl) {
                int p = 0, s = 0;
                const char* open = std::strchr(reinterpret_cast<const char*>(decl), '(');
                // NUMBER(12,3) gives precision 12 and scale 3; NUMBER(10) matches one field and
                // keeps scale 0. A bare NUMBER, or a precision outside 1 to 38, leaves both at
                // their defaults.
                if (open && std::sscanf(open, "(%d,%d", &p, &s) >= 1 && p > 0 && p <= 38) {
                    c.precision = p;
                    c.scale = s;
                }
            }
            info->columns.push_back(c);
        }
    }
    sqlite3_finalize(st);
    std::sort(key.begin(), key.end());
    // One key column not declared NOT NULL leaves primaryKey empty, even for a composite key.
    if (!keyNullable)
        for (auto& k : key) info->primaryKey.push_back(k.second);
    // Taken before the move, which leaves info null.
    auto* raw = info.get();
    tables_[name] = std::move(info);
    return raw;
}

const Routine* SqliteCatalog::routine(const std::string& name) const {
    for (const Routine& r : routines_)
        if (r.name == name) return &r;
    return nullptr;
}

}  // namespace platform::db::sqlite
