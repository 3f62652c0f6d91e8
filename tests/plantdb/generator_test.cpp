/*
 * Checks the plant that the generator writes: that it is reproducible, that it holds the data
 * situations the report has to cope with, and that its schema serves the lookups. The
 * GeneratedPlant tests query the fixture's plant, mostly with tables of statements whose count
 * must be above zero. The digest test builds several in-memory plants of its own and compares
 * hashes of their rows. The last test writes a real file, because the journal mode and the refusal
 * to overwrite exist only there.
 */
#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QRegularExpression>

#include "plant_fixture.h"
#include "plantdb/database.h"
#include "plantdb/sqlite/schema.h"

namespace plantdb::test {
namespace {

// Digest of every row of the plant; the credential tables are left out because their salts
// are random by design.
QByteArray plantDigest(const GeneratorOptions& options) {
    // Each call builds its plant in a new in-memory database, so two digests share nothing but the
    // options.
    Connection db = openConnection(":memory:");
    createSchema(db.get());
    generate(db.get(), options);

    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* table :
         {"EMPRESA", "ALMOXARIFADO", "CAMARA", "ENDERECO_ALMOXARIFADO", "PRODUTO", "PALLET",
          "LOTE_ENTRADA", "USUARIO_EMPRESA", "PAPEL_CONCEDIDO", "MENSAGEM_ERRO"}) {
        sqlite3_stmt* stmt = nullptr;
        // SQL promises no order without ORDER BY, and the digest depends on the order in which
        // rows are hashed.
        const std::string sql = std::string("SELECT * FROM ") + table + " ORDER BY rowid";
        sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt, nullptr);
        // The table's name separates the tables in the stream, so a row that moved from one table
        // to the next would change the digest.
        hash.addData(QByteArrayView(table));
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // The type is read before the value, because fetching a number as a blob converts
                // it and SQLite leaves the type undefined after a conversion. It is hashed too,
                // since NULL and an empty text both add zero bytes: a NULL gives just "5",
                // SQLite's code for it, and the integer 35 gives "1" and then "35".
                const int type = sqlite3_column_type(stmt, c);
                hash.addData(QByteArray::number(type));
                const void* blob = sqlite3_column_blob(stmt, c);
                hash.addData(
                    QByteArrayView(static_cast<const char*>(blob), sqlite3_column_bytes(stmt, c)));
            }
        }
        sqlite3_finalize(stmt);
    }
    return hash.result();
}

TEST(Generator, SameSeedAndSizeGiveTheSamePlant) {
    const GeneratorOptions base = smallPlant();
    GeneratorOptions otherSeed = base;
    // Each variant changes one option by one, so a digest equal to the base would mean that this
    // option has no effect.
    otherSeed.seed = base.seed + 1;
    GeneratorOptions otherSize = base;
    otherSize.pallets = base.pallets + 1;

    const QByteArray digest = plantDigest(base);
    EXPECT_EQ(plantDigest(base), digest);
    EXPECT_NE(plantDigest(otherSeed), digest);
    EXPECT_NE(plantDigest(otherSize), digest);
}

class GeneratedPlant : public PlantTest {};

// Every situation the pallet report and its filters must handle occurs in a small plant.
TEST_F(GeneratedPlant, HoldsEveryCaseTheReportMeets) {
    struct Case {
        const char* name;
        const char* countSql;
    };
    const Case cases[] = {
        {"complete pallets", "SELECT COUNT(*) FROM PALLET WHERE SITUACAO = 'C'"},
        {"incomplete pallets", "SELECT COUNT(*) FROM PALLET WHERE SITUACAO = 'I'"},
        {"open pallets", "SELECT COUNT(*) FROM PALLET WHERE SITUACAO = 'A'"},
        {"complete pallets are full",
         "SELECT COUNT(*) FROM PALLET P WHERE SITUACAO = 'C' AND "
         "(SELECT COUNT(*) FROM LOTE_ENTRADA L WHERE L.ID_PALLET = P.ID_PALLET) = 35"},
        {"pallets without address",
         "SELECT COUNT(*) FROM PALLET WHERE ID_ENDERECO_ALMOXARIFADO IS NULL"},
        {"pallets with address",
         "SELECT COUNT(*) FROM PALLET WHERE ID_ENDERECO_ALMOXARIFADO IS NOT NULL"},
        {"shipped lots", "SELECT COUNT(*) FROM LOTE_ENTRADA WHERE EXPEDIDO = 1"},
        {"cancelled lots", "SELECT COUNT(*) FROM LOTE_ENTRADA WHERE CANCELADO = 1"},
        {"active lots", "SELECT COUNT(*) FROM LOTE_ENTRADA WHERE EXPEDIDO = 0 AND CANCELADO = 0"},
        {"lots without quantity", "SELECT COUNT(*) FROM LOTE_ENTRADA WHERE QUANTIDADE IS NULL"},
        {"weights with three decimals",
         "SELECT COUNT(*) FROM LOTE_ENTRADA WHERE CAST(ROUND(PESO * 1000) AS INTEGER) % 10 <> 0"},
        {"production times of day",
         "SELECT COUNT(*) FROM LOTE_ENTRADA WHERE DATA_PRODUCAO > CAST(DATA_PRODUCAO AS INTEGER)"},
        {"pallets of several production dates",
         "SELECT COUNT(*) FROM (SELECT ID_PALLET FROM LOTE_ENTRADA GROUP BY ID_PALLET "
         "HAVING COUNT(DISTINCT DATA_PRODUCAO) > 1)"},
        {"products without description", "SELECT COUNT(*) FROM PRODUTO WHERE DESCRICAO IS NULL"},
        {"accented product names", "SELECT COUNT(*) FROM PRODUTO WHERE DESCRICAO = 'Coxão Mole'"},
        {"inactive chambers with addresses",
         "SELECT COUNT(*) FROM CAMARA C JOIN ENDERECO_ALMOXARIFADO E ON E.ID_CAMARA = C.ID_CAMARA "
         "WHERE C.ATIVO = 0"},
        {"chamber without description", "SELECT COUNT(*) FROM CAMARA WHERE DESCRICAO IS NULL"},
        {"chambers whose id is not their code",
         "SELECT COUNT(*) FROM CAMARA WHERE ID_CAMARA <> CODIGO_CAMARA"},
        {"at least three address formats",
         "SELECT COUNT(DISTINCT FORMATO_ENDERECO) - 2 FROM CAMARA"},
        {"addresses with blanks around parts",
         "SELECT COUNT(*) FROM ENDERECO_ALMOXARIFADO WHERE DESCRICAO LIKE '% - %'"},
        {"addresses in lower case",
         "SELECT COUNT(*) FROM ENDERECO_ALMOXARIFADO WHERE DESCRICAO <> UPPER(DESCRICAO)"},
        {"pallets in a warehouse without company",
         "SELECT COUNT(*) FROM PALLET P JOIN ENDERECO_ALMOXARIFADO E "
         "ON E.ID_ENDERECO_ALMOXARIFADO = P.ID_ENDERECO_ALMOXARIFADO JOIN ALMOXARIFADO A "
         "ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO WHERE A.CODIGO_EMPRESA IS NULL"},
        {"companies without logo", "SELECT COUNT(*) FROM EMPRESA WHERE LOGOTIPO IS NULL"},
        {"a company hidden from a user",
         "SELECT COUNT(*) FROM EMPRESA E WHERE NOT EXISTS (SELECT 1 FROM USUARIO_EMPRESA U "
         "WHERE U.NOME_USUARIO = 'OPERADOR' AND U.CODIGO_EMPRESA = E.CODIGO_EMPRESA)"},
    };
    // A case passes when its count is at least 1. The address formats subtract 2 first, so three
    // distinct formats give 1 and pass while two give 0 and fail. A weight of 12.345 becomes
    // 12345, whose remainder by 10 is 5, and so counts as one with three decimals.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GT(queryNumber(db.get(), c.countSql), 0);
    }
    // Here the count must be zero: a lot that expires at or before its production would be
    // counted.
    EXPECT_EQ(queryNumber(db.get(),
                          "SELECT COUNT(*) FROM LOTE_ENTRADA WHERE "
                          "DATA_VALIDADE <= DATA_PRODUCAO"),
              0);
    EXPECT_EQ(queryText(db.get(), "SELECT DUMMY FROM DUAL"), "X");
}

TEST_F(GeneratedPlant, LogosAreABitmapNothingAndBrokenBytes) {
    // Gives whether the logo is NULL together with its bytes. A company that does not exist also
    // reads as NULL.
    auto logo = [&](int company) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db.get(), "SELECT LOGOTIPO FROM EMPRESA WHERE CODIGO_EMPRESA = ?1", -1,
                           &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, company);
        QByteArray bytes;
        bool isNull = true;
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
            isNull = false;
            // The blob belongs to the statement and goes away with sqlite3_finalize, so the bytes
            // are copied first.
            bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                               sqlite3_column_bytes(stmt, 0));
        }
        sqlite3_finalize(stmt);
        return std::make_pair(isNull, bytes);
    };
    const QImage picture = QImage::fromData(logo(1).second, "BMP");
    EXPECT_EQ(picture.size(), QSize(96, 48));
    // For the 96 by 48 picture this compares pixel (1, 1) with pixel (86, 24).
    EXPECT_NE(picture.pixel(1, 1), picture.pixel(picture.width() - 10, picture.height() / 2))
        << "the logo is more than a plain field";
    EXPECT_TRUE(logo(2).first);
    // Company 3 has bytes, so the column is not NULL, yet no image can be decoded from them. A
    // reader has to handle this apart from company 2, which has no logo.
    EXPECT_FALSE(logo(3).first);
    EXPECT_TRUE(QImage::fromData(logo(3).second).isNull());
}

TEST_F(GeneratedPlant, ReportLookupsUseIndexesWithStatistics) {
    struct Case {
        const char* sql;
        const char* index;
    };
    const Case cases[] = {
        {"SELECT * FROM LOTE_ENTRADA WHERE ID_PALLET = 10001", "LOTE_ENTRADA_PALLET_IX"},
        {"SELECT * FROM LOTE_ENTRADA WHERE DATA_PRODUCAO BETWEEN 45700 AND 45701.99999",
         "LOTE_ENTRADA_PRODUCAO_IX"},
        {"SELECT * FROM LOTE_ENTRADA WHERE DATA_VALIDADE BETWEEN 45700 AND 45701.99999",
         "LOTE_ENTRADA_VALIDADE_IX"},
        {"SELECT * FROM PALLET WHERE ID_ENDERECO_ALMOXARIFADO = 1001", "PALLET_ENDERECO_IX"},
        {"SELECT * FROM PRODUTO WHERE CODIGO_PRODUTO = 1001", "PRODUTO_CODIGO_UK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.get(), (std::string("EXPLAIN QUERY PLAN ") + c.sql).c_str(),
                                     -1, &stmt, nullptr),
                  SQLITE_OK);
        std::string details;
        // Column 3 of EXPLAIN QUERY PLAN is the readable detail, which names the index chosen. A
        // plan may have several rows, so their texts are joined before the search.
        while (sqlite3_step(stmt) == SQLITE_ROW)
            details += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
        sqlite3_finalize(stmt);
        EXPECT_NE(details.find(c.index), std::string::npos) << details;
    }
    // ANALYZE fills sqlite_stat1 with a row for an index, so more than 3 means that the four named
    // here have statistics.
    EXPECT_GT(queryNumber(db.get(),
                          "SELECT COUNT(*) FROM sqlite_stat1 WHERE idx IN "
                          "('LOTE_ENTRADA_PALLET_IX', 'LOTE_ENTRADA_PRODUCAO_IX', "
                          "'LOTE_ENTRADA_VALIDADE_IX', 'PALLET_ENDERECO_IX')"),
              3);
}

// The dialect reads declared types to type its results: only Oracle's type names may appear.
TEST_F(GeneratedPlant, EveryColumnHasAnOracleType) {
    // The anchors make the whole declared type match: NUMBER, NUMBER(12,3) and VARCHAR2(40) pass,
    // while INTEGER, TEXT and an empty type fail.
    const QRegularExpression oracleType(
        R"(^(NUMBER(\(\d+(,\d+)?\))?|VARCHAR2\(\d+\)|CHAR\(\d+\)|DATE|BLOB|CLOB)$)");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.get(),
                       "SELECT m.name, p.name, p.type FROM sqlite_schema m, "
                       "pragma_table_info(m.name) p WHERE m.type = 'table' "
                       "AND m.name NOT LIKE 'sqlite_%'",
                       -1, &stmt, nullptr);
    int columns = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++columns;
        const QString type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        EXPECT_TRUE(oracleType.match(type).hasMatch())
            << sqlite3_column_text(stmt, 0) << "." << sqlite3_column_text(stmt, 1) << " is "
            << type.toStdString();
    }
    sqlite3_finalize(stmt);
    // Without a lower bound, a query that returned no rows would pass the loop above unnoticed.
    EXPECT_GT(columns, 50);
    EXPECT_EQ(queryText(db.get(),
                        "SELECT type FROM pragma_table_info('LOTE_ENTRADA') "
                        "WHERE name = 'DATA_PRODUCAO'"),
              "DATE");
}

TEST(CreateDatabase, WritesAWalFileAndNeverOverwrites) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("plant.db").toStdString();
    GeneratorOptions options = smallPlant();
    options.pallets = 3;
    const GenerationSummary summary = createDatabase(path, options);
    EXPECT_EQ(summary.pallets, 3);

    // The second call asks for the size of smallPlant(), not for 3 pallets, so the count of 3 read
    // below also shows that the refused call left the file as it was.
    EXPECT_THROW(createDatabase(path, smallPlant()), std::runtime_error);
    Connection db = openConnection(path);
    // WAL mode is recorded in the database file, so a newly opened connection reports it.
    EXPECT_EQ(queryText(db.get(), "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(queryNumber(db.get(), "SELECT COUNT(*) FROM PALLET"), 3);
    EXPECT_EQ(queryNumber(db.get(), "SELECT COUNT(*) FROM LOTE_ENTRADA"), summary.lots);
}

}  // namespace
}  // namespace plantdb::test
