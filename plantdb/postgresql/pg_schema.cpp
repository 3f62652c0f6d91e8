#include "plantdb/postgresql/pg_schema.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

#include "plantdb/row_sink.h"
#include "plantdb/sqlite/sqlite_util.h"

namespace plantdb::pg {

namespace {

// The name goes in unchanged, so it must not contain a double quote. The quotes preserve upper
// case: PostgreSQL would fold a bare DUAL to dual.
std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }
std::string qualified(std::string_view table) { return "\"DRAXO\"." + quoted(table); }

// SQLite's internal tables, such as sqlite_sequence, are left out; the catalog's rowid order keeps
// the result the same from call to call.
std::vector<std::string> tableNames(sqlite3* db) {
    std::vector<std::string> names;
    Statement select(db,
                     "SELECT name FROM sqlite_master WHERE type = 'table' "
                     "AND name NOT LIKE 'sqlite%' ORDER BY rowid");
    while (select.step()) names.push_back(select.text(0));
    return names;
}

struct Column {
    std::string name;
    std::string type;
    bool notNull;
    std::optional<std::string> defaultValue;
    int keyPosition;  // 0: not in the primary key
};

std::vector<Column> columns(sqlite3* db, const std::string& table) {
    std::vector<Column> result;
    Statement info(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)");
    info.bind(1, std::string_view(table));
    while (info.step())
        result.push_back({info.text(0), info.text(1), info.int64(2) != 0, info.optionalText(3),
                          static_cast<int>(info.int64(4))});
    return result;
}

std::string columnList(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + quoted(name);
    return list;
}

void addKeysAndIndexes(sqlite3* db, const std::string& table, SchemaScript& script) {
    std::vector<std::pair<int, std::string>> key;
    for (const Column& column : columns(db, table))
        if (column.keyPosition) key.emplace_back(column.keyPosition, column.name);
    std::sort(key.begin(), key.end());
    if (!key.empty()) {
        std::vector<std::string> names;
        for (auto& [position, name] : key) names.push_back(name);
        script.constraints.push_back("ALTER TABLE " + qualified(table) + " ADD CONSTRAINT " +
                                     quoted(table + "_PK") + " PRIMARY KEY (" + columnList(names) +
                                     ")");
    }

    // Indexes the schema creates by name (origin 'c'); SQLite's own for keys are covered above.
    Statement indexes(db,
                      "SELECT name, \"unique\" FROM pragma_index_list(?1) WHERE origin = 'c' "
                      "ORDER BY name");
    indexes.bind(1, std::string_view(table));
    while (indexes.step()) {
        const std::string name = indexes.text(0);
        std::vector<std::string> names;
        Statement info(db, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
        info.bind(1, std::string_view(name));
        while (info.step()) names.push_back(info.text(0));
        script.constraints.push_back(std::string("CREATE ") + (indexes.int64(1) ? "UNIQUE " : "") +
                                     "INDEX " + quoted(name) + " ON " + qualified(table) + " (" +
                                     columnList(names) + ")");
    }
}

// A foreign key arrives as one row per column pair, and the rows of one key share an id. The pairs
// gather in from and to until the id changes, then the key is written. Ids start at 0, so ids 0
// and 1 on table T become T_FK1 and T_FK2.
void addForeignKeys(sqlite3* db, const std::string& table, SchemaScript& script) {
    Statement keys(db,
                   "SELECT id, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?1) "
                   "ORDER BY id, seq");
    keys.bind(1, std::string_view(table));
    std::int64_t current = -1;
    std::string target;
    std::vector<std::string> from, to;
    auto emit = [&] {
        // The first change of id, away from -1, has no key behind it; a table without foreign keys
        // also stops here.
        if (current < 0) return;
        script.constraints.push_back("ALTER TABLE " + qualified(table) + " ADD CONSTRAINT " +
                                     quoted(table + "_FK" + std::to_string(current + 1)) +
                                     " FOREIGN KEY (" + columnList(from) + ") REFERENCES " +
                                     qualified(target) + " (" + columnList(to) + ")");
    };
    while (keys.step()) {
        if (keys.int64(0) != current) {
            emit();
            current = keys.int64(0);
            target = keys.text(1);
            from.clear();
            to.clear();
        }
        from.push_back(keys.text(2));
        to.push_back(keys.text(3));
    }
    // The loop writes a key only when it meets the next one, so the last key is still pending.
    emit();
}

}  // namespace

// A pattern must match the whole type, and the bracketed part is carried over as written:
// NUMBER(10,2) gives NUMERIC(10,2), while plain NUMBER gives NUMERIC because the unmatched group
// is empty. VARCHAR2 or CHAR without a length matches nothing and ends in the exception.
std::string columnType(std::string_view oracleType) {
    static const std::regex number(R"(NUMBER(\(\s*\d+\s*(,\s*\d+\s*)?\))?)", std::regex::icase);
    static const std::regex text(R"((VARCHAR2|CHAR)(\(\s*\d+\s*\)))", std::regex::icase);
    const std::string type(oracleType);
    std::smatch match;
    if (std::regex_match(type, match, number)) return "NUMERIC" + match[1].str();
    if (std::regex_match(type, match, text))
        return (upperAscii(match[1].str()) == "CHAR" ? "CHAR" : "VARCHAR") + match[2].str();
    const std::string upper = upperAscii(type);
    if (upper == "DATE") return "TIMESTAMP(0)";
    if (upper == "BLOB") return "BYTEA";
    if (upper == "CLOB") return "TEXT";
    throw std::invalid_argument("no PostgreSQL type for the column type '" + type + "'");
}

SchemaScript schemaScript(sqlite3* db) {
    SchemaScript script;
    const std::vector<std::string> tables = tableNames(db);
    for (const std::string& table : tables) {
        std::string create = "CREATE TABLE " + qualified(table) + " (";
        bool first = true;
        for (const Column& column : columns(db, table)) {
            create += (first ? "\n    " : ",\n    ") + quoted(column.name) + " " +
                      columnType(column.type);
            // The default is the SQL text SQLite keeps for the column, pasted in unconverted, so
            // it must be an expression PostgreSQL accepts too.
            if (column.defaultValue) create += " DEFAULT " + *column.defaultValue;
            // SQLite reports a key column as nullable unless it was declared NOT NULL, whereas a
            // PostgreSQL primary key admits no NULL; stating it here holds the rule from the first
            // row loaded.
            if (column.notNull || column.keyPosition) create += " NOT NULL";
            first = false;
        }
        script.tables.push_back(create + "\n)");
        addKeysAndIndexes(db, table, script);
    }
    // Foreign keys last: every key they reference exists by then.
    for (const std::string& table : tables) addForeignKeys(db, table, script);
    return script;
}

void copySeedRows(sqlite3* db, PlantWriter& writer) {
    for (const std::string& table : tableNames(db)) {
        const std::vector<Column> list = columns(db, table);
        std::vector<std::string> names;
        std::string select = "SELECT ";
        for (const Column& column : list) {
            select += (names.empty() ? "" : ", ") + quoted(column.name);
            names.push_back(column.name);
        }
        // The select list, the sink's column names and the bind positions all follow the order of
        // list; changing one alone would put values into the wrong columns.
        Statement rows(db, select + " FROM " + quoted(table));
        std::unique_ptr<RowSink> sink;
        while (rows.step()) {
            // The sink is opened on the first row, so an empty table never asks the writer for
            // one. The views passed point into names, which is declared earlier and therefore
            // outlives the sink.
            if (!sink)
                sink =
                    writer.table(table, std::vector<std::string_view>(names.begin(), names.end()));
            for (int i = 0; i < static_cast<int>(list.size()); ++i) {
                sqlite3_stmt* stmt = rows.handle();
                // SQLite types each value, not the column, so the choice goes by what is stored in
                // this row. Result columns count from 0 and the sink's from 1, hence i + 1.
                switch (sqlite3_column_type(stmt, i)) {
                    case SQLITE_NULL:
                        // A NULL is left unbound for this row.
                        break;
                    case SQLITE_INTEGER:
                        sink->bind(i + 1, rows.int64(i));
                        break;
                    case SQLITE_FLOAT:
                        // A date held as a real number looks like any other float; only the
                        // declared column type tells them apart.
                        if (upperAscii(list[static_cast<std::size_t>(i)].type) == "DATE")
                            sink->bindDate(i + 1, rows.real(i));
                        else
                            sink->bind(i + 1, rows.real(i));
                        break;
                    case SQLITE_BLOB:
                        sink->bindBlob(i + 1, sqlite3_column_blob(stmt, i),
                                       sqlite3_column_bytes(stmt, i));
                        break;
                    default:
                        sink->bind(i + 1, std::string_view(rows.text(i)));
                }
            }
            sink->run();
        }
    }
}

}  // namespace plantdb::pg
