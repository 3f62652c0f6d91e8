#pragma once
// Schema of the embedded plant database: one SQLite file standing in for the plant's Oracle
// server. Table names are unique across the Oracle schemas (DRAXO, DRAXO_FIS, DRAXO_MAT,
// DRAXO_PCP, DRAXO_VEN), so every table is created under its bare upper-case name and the
// dialect layer resolves "DRAXO_PCP.PALLET" to PALLET.
//
// Declared column types are Oracle's (NUMBER, NUMBER(p,s), VARCHAR2(n), CHAR(n), DATE, BLOB,
// CLOB): the dialect reads them with PRAGMA table_info to know each column's type. DATE values
// are REAL day numbers (see platform/core/day_number.h).
//
// Tables:
//   DUAL                           the one-row table, DUMMY = 'X'
//   DRAXO_SESSION                  session hand-over rows written by the host
//   EMPRESA                        companies, with an optional logo picture
//   PRODUTO                        products; DESCRICAO may be NULL
//   CAMARA                         cold chambers; FORMATO_ENDERECO says how their addresses read
//   ALMOXARIFADO                   warehouses; CODIGO_EMPRESA NULL for a shared warehouse
//   ENDERECO_ALMOXARIFADO          storage addresses of a chamber and warehouse
//   PALLET                         pallets; SITUACAO 'C' complete, 'I' incomplete, 'A' open
//   LOTE_ENTRADA                   lots (labels) on a pallet
//   INCONSISTENCIA_CONTABILIZACAO  recorded inconsistencies of the online accounting
//   MENSAGEM_ERRO                  Oracle error code -> message shown to the user
//   USUARIO_BANCO                  database users with salted password hashes
//   PAPEL_BANCO, PAPEL_CONCEDIDO   password-protected roles and their grants
//   USUARIO_EMPRESA                companies each user may see
//
// Address format (CAMARA.FORMATO_ENDERECO): the part names RUA, COLUNA and NIVEL joined by "-"
// in the order the chamber's address descriptions use, e.g. 'RUA-COLUNA-NIVEL' for "B-07-3" or
// 'RUA-NIVEL-COLUNA' for "B-3-07". A format may leave a part out ('RUA-NIVEL'). Parts of a
// description may carry blanks around them ("B - 3 - 07"); see address_format.h.

struct sqlite3;

namespace plantdb {

// Creates every table and index, the DUAL row and the error-message catalogue on an empty
// database. Throws SqliteError.
void createSchema(sqlite3* db);

// The indexes that the pallet report's plans rely on, on the large tables. createSchema()
// creates them; the generator drops them for its bulk load and builds them again afterwards.
void dropBulkIndexes(sqlite3* db);
void createBulkIndexes(sqlite3* db);

}  // namespace plantdb
