// Statements the windows send, verbatim, on a small generated plant.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "plantdb/database.h"
#include "plantdb/sqlite/plant_server.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/sqlite/server_extension.h"

using namespace platform::db;

namespace {

// Queries in these tests are given only the name Data_Base. They reach the plant because SetUp
// publishes the connection under a handle and a Database component of that name adopts it.
class PlantStatements : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    plantdb::PlantServer server;
    std::shared_ptr<Connection> conn;
    Handle handle = 0;
    std::unique_ptr<Database> db;

    void SetUp() override {
        // The extension is registered by address before the plant is created and opened. It points
        // to a member of this fixture, so TearDown has to clear it before the member is destroyed.
        sqlite::setServerExtension(&server);
        plantdb::GeneratorOptions o;
        o.users = {{"CLERK", "pw", {}}};
        o.rolePassword = "ROLEPASSWORD00000000000000001";
        o.passwordIterations = 2;
        std::string path = dir.filePath("plant.db").toStdString();
        plantdb::createDatabase(path, o);
        conn = openConnection({"ORACLE", path, "clerk", "pw"});
        handle = publishConnection(conn);
        db = std::make_unique<Database>("Data_Base");
        db->adoptHandle(handle);
    }
    // Undoes SetUp in reverse. The extension is cleared last, once the fixture has given up its
    // reference to the connection.
    void TearDown() override {
        db.reset();
        withdrawHandle(handle);
        conn.reset();
        sqlite::setServerExtension(nullptr);
    }

    // Rewinds before reading, so it can be called at any position, but leaves the query at its
    // end. Call first() before reading the current row again.
    QStringList column(Query& q, const char* name) {
        QStringList out;
        for (q.first(); !q.eof(); q.next()) out << q.fieldByName(name).asString();
        return out;
    }
};

}  // namespace

TEST_F(PlantStatements, ErrorTranslation) {
    Query q{"Data_Base"};
    q.setSql({"select draxo.pkg_erro.mensagem_erro(:1) mensagem from dual"});
    q.paramByName("1").setAsString("ORA-00001: unique constraint (X) violated");
    q.open();
    // The check for a non-empty text matters: an empty message would also contain no "ORA-" and
    // would pass the next check.
    EXPECT_FALSE(q.fieldByName("mensagem").asString().isEmpty());
    EXPECT_EQ(q.fieldByName("mensagem").asString().indexOf("ORA-"), -1)
        << "a user message, not the raw error";
}

TEST_F(PlantStatements, AccountingBlocksAndListing) {
    EXPECT_THROW(
        conn->execute("BEGIN DRAXO_FIS.PKG_CONTABIL_ONLINE.CONTABILIZA(1); END;", {}, nullptr),
        DbError);
    Query block{"Data_Base"};
    // The literals have no commas between them, so they join into one line of SQL. The two leading
    // spaces are what keep BEGIN apart from the package name.
    block.setSql(
        {"BEGIN"
         "  DRAXO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"
         "END;"});
    block.execSql();
    Query listing{"Data_Base"};
    listing.setSql({"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
                    "  from draxo_fis.inconsistencia_contabilizacao i", "order by i.data,",
                    "         i.especie", " "});
    listing.open();
    ASSERT_GT(listing.recordCount(), 0);
    for (const char* f :
         {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO", "DESCRICAO"})
        EXPECT_NE(listing.findField(f), nullptr) << f;
    // The column must arrive as a date and not as text, though the plant is kept in an SQLite
    // file.
    EXPECT_EQ(listing.fieldByName("DATA").dataType(), FieldType::DateTime);
    for (const QString& d : column(listing, "DESCRICAO")) EXPECT_LE(d.size(), 250);
    listing.close();
    block.setSql(
        {"BEGIN"
         "  DRAXO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
         "  DELETE DRAXO_FIS.INCONSISTENCIA_CONTABILIZACAO;"
         "END;"});
    block.execSql();
    // The listing keeps its text while closed, so opening it again runs the same select and sees
    // the emptied table.
    listing.open();
    EXPECT_EQ(listing.recordCount(), 0);
}

TEST_F(PlantStatements, LookupWrappings) {
    const QString products =
        "SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM DRAXO_VEN.PRODUTO";
    const QString chambers =
        "SELECT E.CODIGO_CAMARA \"Código\", E.DESCRICAO \"Descrição\" , ATIVO   FROM "
        "DRAXO_MAT.CAMARA E";
    Query all{"Data_Base"};
    all.setSql({products});
    all.open();
    // The unfiltered count is the yardstick for the wrapped forms below: fewer rows, the same
    // number, or the same number again with ROWID.
    const int total = all.recordCount();
    ASSERT_GT(total, 3);

    Query q{"Data_Base"};  // the word-search dialogs: a sub-query without alias, markers, a
                           // condition line
    q.setSql({"SELECT * FROM (", products, ")", "/* Clausula WHERE */",
              "WHERE Upper(\"Descrição\") LIKE '%%' ", "/* Clausula ORDER BY */",
              "ORDER BY \"Código\""});
    q.open();
    // '%%' matches any string, even an empty one, but NULL LIKE anything is not true. The plant
    // therefore needs at least one product with a null description.
    EXPECT_LT(q.recordCount(), total) << "products without description do not match '%%'";
    QStringList codes = column(q, "Código");
    QStringList sorted = codes;
    // Compares as numbers because a text sort would put '10' before '9'. The expected order is
    // that of the numeric column.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.toDouble() < b.toDouble(); });
    EXPECT_EQ(codes, sorted);

    // SQLite ranks any number below any text, so a plain comparison of a numeric code with '0'
    // would drop every row. The count shows that the literal is converted first.
    q.setSql({"SELECT * FROM (", products, ")", "/* Clausula WHERE */", "WHERE \"Código\" >= '0' ",
              "/* Clausula ORDER BY */"});
    q.open();
    EXPECT_EQ(q.recordCount(), total) << "a quoted number compares as a number";

    q.setSql({"SELECT * FROM (", products, ")", "/* Clausula WHERE */",
              "WHERE \"Descrição\" LIKE '%Pic%' ", "/* Clausula ORDER BY */"});
    q.open();
    // This contains() is case-sensitive, while SQLite's own LIKE ignores case for ASCII letters. A
    // description matched only through "pic" would fail here.
    for (const QString& d : column(q, "Descrição")) EXPECT_TRUE(d.contains("Pic")) << qPrintable(d);

    // The multi-select dialog: the situation line follows the ORDER BY marker.
    q.setSql({"SELECT T.*  FROM (", chambers, ") T ", "/* Clausula WHERE */",
              "WHERE Upper(\"Descrição\") LIKE '%%' ", "/* Clausula ORDER BY */",
              " AND ATIVO = 1 "});
    q.open();
    // The marker is only a comment, so the AND line after it still continues the WHERE condition.
    // Requiring rows first keeps the loop below from passing on an empty result.
    ASSERT_GT(q.recordCount(), 0);
    for (const QString& a : column(q, "ATIVO")) EXPECT_EQ(a, "1");

    // The global dialog's own parameter and its title-click sort.
    q.setSql(
        {"select codigo_produto, descricao from draxo_ven.produto where upper(descricao) like "
         ":WordSearch "
         "order by \"CODIGO_PRODUTO\" DESC /* ORDER DESC */"});
    // The statement compares upper(descricao), so the pattern has to be in upper case to match.
    q.paramByName("WordSearch").setAsString("%A%");
    q.open();
    EXPECT_GT(q.recordCount(), 0);

    // ROWID travels through the wrapping under its own name.
    q.setSql({"SELECT * FROM (", "SELECT ROWID, CODIGO_PRODUTO, DESCRICAO FROM DRAXO_VEN.PRODUTO",
              ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
              "ORDER BY \"CODIGO_PRODUTO\""});
    q.open();
    EXPECT_EQ(q.field(0).fieldName(), "ROWID");
    EXPECT_EQ(q.recordCount(), total);
}
