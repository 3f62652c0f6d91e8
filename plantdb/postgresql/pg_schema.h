#pragma once
// The plant's schema for PostgreSQL, read off the embedded schema (schema.h) so that both hold
// the same tables, columns, keys and indexes: every table in the schema "DRAXO" under its
// quoted upper-case name, Oracle's declared types mapped to PostgreSQL's.

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace plantdb {
class PlantWriter;
}

namespace plantdb::pg {

// NUMBER(p,s) -> NUMERIC(p,s), NUMBER -> NUMERIC, VARCHAR2(n) -> VARCHAR(n), CHAR(n) -> CHAR(n),
// DATE -> TIMESTAMP(0), BLOB -> BYTEA, CLOB -> TEXT. Throws std::invalid_argument for any other.
std::string columnType(std::string_view oracleType);

struct SchemaScript {
    std::vector<std::string> tables;       // CREATE TABLE, without keys: the rows come first
    std::vector<std::string> constraints;  // primary keys, unique and plain indexes, foreign keys
};

// The script for the schema that createSchema() makes on `db` (an embedded database holding
// that schema and nothing else).
SchemaScript schemaScript(sqlite3* db);

// Writes the rows that createSchema() itself puts into `db` (DUAL, the error messages).
void copySeedRows(sqlite3* db, PlantWriter& writer);

}  // namespace plantdb::pg
