// The plant on a PostgreSQL server against the embedded plant of the same seed, and its
// routines, logons and roles on the server. Skipped without PALLET_PG_URI.
#include <sqlite3.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "plant_fixture.h"
#include "plantdb/postgresql/pg_copy.h"
#include "plantdb/postgresql/pg_schema.h"
#include "plantdb/postgresql/server_plant.h"
#include "plantdb/server_address.h"
#include "routine_cases.h"
#include "server_fixture.h"

namespace plantdb::test {
namespace {

TEST(ServerPlantTypes, OracleTypesMapToPostgres) {
    const std::pair<const char*, const char*> cases[] = {
        {"NUMBER", "NUMERIC"},
        {"NUMBER(1)", "NUMERIC(1)"},
        {"NUMBER(12,3)", "NUMERIC(12,3)"},
        {"VARCHAR2(100)", "VARCHAR(100)"},
        {"CHAR(1)", "CHAR(1)"},
        {"DATE", "TIMESTAMP(0)"},
        {"BLOB", "BYTEA"},
        {"CLOB", "TEXT"},
    };
    for (const auto& [oracle, postgres] : cases)
        EXPECT_EQ(pg::columnType(oracle), postgres) << oracle;
    for (const char* unknown : {"INTEGER", "NUMBER(", "VARCHAR2", "LONG RAW"})
        EXPECT_THROW(pg::columnType(unknown), std::invalid_argument) << unknown;
}

TEST(ServerPlantTypes, DayNumbersBecomeTimestamps) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {platform::core::dayNumber(2025, 3, 14) + 0.75, "2025-03-14 18:00:00"},
        {platform::core::dayNumber(2024, 2, 29) + 1439.0 / 1440, "2024-02-29 23:59:00"},
        {platform::core::dayNumber(2000, 1, 1) + 0.9999999,
         "2000-01-02 00:00:00"},  // rounds to the second
        {-1.5, "1899-12-28 12:00:00"},
    };
    for (const auto& [day, text] : cases) EXPECT_EQ(pg::timestampText(day), text) << day;
}

TEST(ServerAddress, ChoosesTheServerAndHidesPasswords) {
    struct Case {
        const char* value;
        bool server;
        const char* shown;
    };
    const Case cases[] = {
        {"/srv/plant.db", false, "/srv/plant.db"},
        {"plant.db", false, "plant.db"},
        {"postgresql://clerk@db1/plant", true, "postgresql://clerk@db1/plant"},
        {"postgres://clerk:s3cret@db1:5433/plant", true, "postgres://clerk:***@db1:5433/plant"},
        {"postgresql://db1/plant?user=clerk&password=s3cret&sslmode=require", true,
         "postgresql://db1/plant?user=clerk&password=***&sslmode=require"},
        {"host=/tmp/x port=5432 dbname=plant password=s3cret", true,
         "host=/tmp/x port=5432 dbname=plant password=***"},
        {"host=db1 password = 'it\\'s s3cret' dbname=plant", true,
         "host=db1 password = *** dbname=plant"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(isServerAddress(c.value), c.server);
        EXPECT_EQ(displayedAddress(c.value), c.shown);
    }
}

class ServerPlant : public ServerPlantTest {};

// The same query on both plants, in each one's SQL, must give the same text.
TEST_F(ServerPlant, HoldsTheRowsOfTheFilePlantOfTheSameSeed) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    Connection file(raw);
    createSchema(file.get());
    const GenerationSummary fileSummary = generate(file.get(), smallPlant());
    EXPECT_EQ(summary_.lots, fileSummary.lots);
    EXPECT_EQ(summary_.pallets, fileSummary.pallets);

    struct Case {
        const char* name;
        const char* onFile;
        const char* onServer;
    };
    const Case cases[] = {
        {"pallets by status",
         "SELECT group_concat(SITUACAO || ':' || n, ',') FROM (SELECT SITUACAO, COUNT(*) n "
         "FROM PALLET GROUP BY SITUACAO ORDER BY SITUACAO)",
         "SELECT string_agg(\"SITUACAO\" || ':' || n, ',' ORDER BY \"SITUACAO\") FROM (SELECT "
         "\"SITUACAO\", COUNT(*) n FROM \"DRAXO\".\"PALLET\" GROUP BY \"SITUACAO\") s"},
        {"pallets without address",
         "SELECT COUNT(*) FROM PALLET WHERE ID_ENDERECO_ALMOXARIFADO IS NULL",
         "SELECT COUNT(*) FROM \"DRAXO\".\"PALLET\" WHERE \"ID_ENDERECO_ALMOXARIFADO\" IS NULL"},
        {"weights to the gram", "SELECT printf('%.3f', SUM(PESO)) FROM LOTE_ENTRADA",
         "SELECT SUM(\"PESO\")::text FROM \"DRAXO\".\"LOTE_ENTRADA\""},
        {"tares to the gram", "SELECT printf('%.3f', SUM(TARA_TOTAL)) FROM LOTE_ENTRADA",
         "SELECT SUM(\"TARA_TOTAL\")::text FROM \"DRAXO\".\"LOTE_ENTRADA\""},
        {"weights of shipped lots per pallet id parity",
         "SELECT printf('%.3f', SUM(PESO)) FROM LOTE_ENTRADA WHERE EXPEDIDO = 1 AND ID_PALLET % 2 "
         "= 0",
         "SELECT SUM(\"PESO\")::text FROM \"DRAXO\".\"LOTE_ENTRADA\" WHERE \"EXPEDIDO\" = 1 "
         "AND \"ID_PALLET\" % 2 = 0"},
        {"quantities, NULLs left out",
         "SELECT SUM(QUANTIDADE) || '/' || COUNT(QUANTIDADE) FROM LOTE_ENTRADA",
         "SELECT SUM(\"QUANTIDADE\") || '/' || COUNT(\"QUANTIDADE\") FROM "
         "\"DRAXO\".\"LOTE_ENTRADA\""},
        {"first and last production",
         "SELECT strftime('%Y-%m-%d %H:%M:%S', MIN(DATA_PRODUCAO) + 2415018.5) || ' ' || "
         "strftime('%Y-%m-%d %H:%M:%S', MAX(DATA_VALIDADE) + 2415018.5) FROM LOTE_ENTRADA",
         "SELECT to_char(MIN(\"DATA_PRODUCAO\"), 'YYYY-MM-DD HH24:MI:SS') || ' ' || "
         "to_char(MAX(\"DATA_VALIDADE\"), 'YYYY-MM-DD HH24:MI:SS') FROM "
         "\"DRAXO\".\"LOTE_ENTRADA\""},
        {"distinct production times",
         "SELECT COUNT(DISTINCT CAST(ROUND(DATA_PRODUCAO * 1440) AS INTEGER)) FROM LOTE_ENTRADA",
         "SELECT COUNT(DISTINCT \"DATA_PRODUCAO\") FROM \"DRAXO\".\"LOTE_ENTRADA\""},
        {"addresses as written",
         "SELECT COUNT(*) || ' ' || SUM(LENGTH(DESCRICAO)) || ' ' || MAX(DESCRICAO) FROM "
         "ENDERECO_ALMOXARIFADO",
         "SELECT COUNT(*) || ' ' || SUM(LENGTH(\"DESCRICAO\")) || ' ' || MAX(\"DESCRICAO\" COLLATE "
         "\"C\") "
         "FROM \"DRAXO\".\"ENDERECO_ALMOXARIFADO\""},
        {"product names, accents included",
         "SELECT group_concat(DESCRICAO, '|') FROM (SELECT DESCRICAO FROM PRODUTO "
         "WHERE DESCRICAO IS NOT NULL ORDER BY SEQUENCIAL_PRODUTO)",
         "SELECT string_agg(\"DESCRICAO\", '|' ORDER BY \"SEQUENCIAL_PRODUTO\") FROM "
         "\"DRAXO\".\"PRODUTO\" WHERE \"DESCRICAO\" IS NOT NULL"},
        {"logo bytes",
         "SELECT LENGTH(LOGOTIPO) || ' ' || hex(substr(LOGOTIPO, 1, 4)) FROM EMPRESA "
         "WHERE CODIGO_EMPRESA = 1",
         "SELECT length(\"LOGOTIPO\") || ' ' || upper(encode(substring(\"LOGOTIPO\" FROM 1 FOR 4), "
         "'hex')) FROM \"DRAXO\".\"EMPRESA\" WHERE \"CODIGO_EMPRESA\" = 1"},
        {"error messages", "SELECT COUNT(*) || ' ' || SUM(LENGTH(MENSAGEM)) FROM MENSAGEM_ERRO",
         "SELECT COUNT(*) || ' ' || SUM(LENGTH(\"MENSAGEM\")) FROM \"DRAXO\".\"MENSAGEM_ERRO\""},
        {"company permissions",
         "SELECT group_concat(NOME_USUARIO || CODIGO_EMPRESA, ',') FROM "
         "(SELECT * FROM USUARIO_EMPRESA ORDER BY 1, 2)",
         "SELECT string_agg(\"NOME_USUARIO\" || \"CODIGO_EMPRESA\", ',' ORDER BY 1) FROM "
         "\"DRAXO\".\"USUARIO_EMPRESA\""},
    };
    ServerSession owner = logOnAsOwner();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto onFile = queryText(file.get(), c.onFile);
        ASSERT_TRUE(onFile.has_value());
        EXPECT_EQ(owner.text(c.onServer), onFile);
    }
}

TEST_F(ServerPlant, KeysAndIndexesAreThoseOfTheFilePlant) {
    ServerSession owner = logOnAsOwner();
    EXPECT_EQ(owner.text("SELECT string_agg(indexname, ',' ORDER BY indexname) FROM pg_indexes "
                         "WHERE schemaname = 'DRAXO' AND indexname NOT LIKE '%\\_PK'"),
              "CAMARA_CODIGO_UK,ENDERECO_CAMARA_UK,LOTE_ENTRADA_PALLET_IX,LOTE_ENTRADA_PRODUCAO_IX,"
              "LOTE_ENTRADA_VALIDADE_IX,PALLET_ENDERECO_IX,PALLET_PRODUTO_IX,PRODUTO_CODIGO_UK");
    EXPECT_EQ(owner.error("INSERT INTO \"DRAXO\".\"PALLET\" VALUES (1, 99999, NULL, 'C')")
                  .rfind("insert or update on table \"PALLET\" violates foreign key constraint", 0),
              0u);
    EXPECT_EQ(
        owner.text("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = "
                   "'\"DRAXO\".\"LOTE_ENTRADA\"'::regclass AND attname = 'DATA_PRODUCAO'"),
        "timestamp(0) without time zone");
}

TEST_F(ServerPlant, RefusesToBuildOverAPlant) {
    try {
        createServerPlant(plantAddress(), smallPlant(), {});
        FAIL() << "built a second plant over the first";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("already holds a plant"), std::string::npos)
            << error.what();
    }
    ServerSession manager = logOn("GERENTE");
    EXPECT_EQ(manager.text("SELECT COUNT(*) FROM \"DRAXO\".\"PALLET\""), "40") << "left as it was";
}

TEST_F(ServerPlant, RoutinesAnswerAsOnTheFilePlant) {
    ServerSession manager = logOn("GERENTE");
    for (const AddressCase& c : kAddressCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager.text(std::string("SELECT pkg_endereco_almoxarifado_dados_endereco(") +
                               c.arguments + ")"),
                  c.expected);
    }
    for (const ErrorTextCase& c : kErrorTextCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager.text("SELECT pkg_erro_mensagem_erro($1)", c.errorText, true), c.expected);
    }
    for (const PermissionCase& c : kPermissionCases) {
        SCOPED_TRACE(c.name);
        ServerSession user = logOn(c.user);
        EXPECT_EQ(user.text(std::string("SELECT permissao_empresa(") + c.company + ")"),
                  c.expected);
    }
}

// The backend finds each routine by the embedded plant's function name and argument count.
TEST_F(ServerPlant, EveryRoutineOfTheFilePlantExistsUnderItsName) {
    ServerSession owner = logOnAsOwner();
    const auto routines = PlantServer().routines();
    ASSERT_FALSE(routines.empty());
    for (const auto& routine : routines) {
        SCOPED_TRACE(routine.name);
        const std::string found =
            "SELECT string_agg(DISTINCT format_type(p.prorettype, NULL), ',') "
            "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
            "WHERE n.nspname = 'DRAXO' AND p.proname = '" +
            routine.sqlName + "' AND p.pronargs = " + std::to_string(routine.maxArgs);
        EXPECT_EQ(owner.text(found), routine.procedure ? "void"
                                     : routine.result == platform::db::oracle::SqlType::Text
                                         ? "text"
                                         : "numeric");
    }
}

TEST_F(ServerPlant, EveryGeneratedAddressFitsItsChamber) {
    ServerSession manager = logOn("GERENTE");
    EXPECT_EQ(manager.text("SELECT COUNT(*) FROM \"ENDERECO_ALMOXARIFADO\" e WHERE "
                           "NULLIF(btrim(pkg_endereco_almoxarifado_dados_endereco(e.\"ID_CAMARA\", "
                           "upper(e.\"DESCRICAO\"), 'RUA')), '') IS NULL"),
              "0");
}

TEST_F(ServerPlant, SessionsKeepTheirOwnCompany) {
    ServerSession first = logOn("GERENTE");
    ServerSession second = logOn("OPERADOR");
    const std::string get = "SELECT pkg_draxo_get_empresa()";
    EXPECT_EQ(first.text(get), "0");
    EXPECT_EQ(first.error("SELECT pkg_draxo_set_empresa(2.0)"), "");
    EXPECT_EQ(first.text(get), "2");
    EXPECT_EQ(second.text(get), "0");
    EXPECT_EQ(second.error("SELECT pkg_draxo_set_empresa('10')"), "");
    EXPECT_EQ(second.text(get), "10");
    EXPECT_EQ(first.text(get), "2");
    EXPECT_EQ(first.error("SELECT pkg_draxo_set_empresa('um')").rfind("ORA-06502: ", 0), 0u);
    EXPECT_EQ(first.text(get), "2");
    EXPECT_EQ(first.error("SELECT pkg_draxo_set_empresa(NULL)"), "");
    EXPECT_EQ(first.text(get), std::nullopt);
    EXPECT_EQ(first.error("SELECT set_nls_parameters()"), "");
    EXPECT_EQ(first.text("SELECT current_setting('orafce.nls_date_format')"),
              "DD/MM/YYYY HH24:MI:SS");
}

TEST_F(ServerPlant, FailedAccountingIsRecordedOncePerSessionAndReset) {
    ServerSession first = logOn("GERENTE");
    ServerSession second = logOn("GERENTE");
    const std::string count = "SELECT COUNT(*) FROM \"INCONSISTENCIA_CONTABILIZACAO\"";
    const char* grava = "SELECT pkg_inconsistencia_contabil_grava_inconsistencia()";
    const char* zera = "SELECT pkg_inconsistencia_contabil_zera_inconsistencia()";
    EXPECT_EQ(first.error("SELECT pkg_contabil_online_contabiliza(NULL)"),
              "ORA-20101: Empresa não informada.");
    EXPECT_EQ(first.error("SELECT pkg_contabil_online_contabiliza(99)"),
              "ORA-20101: Empresa 99 não cadastrada.");
    EXPECT_EQ(first.error("SELECT pkg_contabil_online_contabiliza(1)"),
              "ORA-20100: CTB_ONLINE: Inconsistências na contabilização on-line da empresa 1.");
    EXPECT_EQ(second.error(grava), "");
    EXPECT_EQ(second.text(count), "0") << "another session has nothing pending";

    EXPECT_EQ(first.error(grava), "");
    EXPECT_EQ(first.text(count), "3");
    EXPECT_EQ(first.text("SELECT COUNT(DISTINCT \"DATA\") || ' ' || MIN(\"CHAVE\") || ' ' || "
                         "COUNT(*) FILTER (WHERE length(\"DESCRICAO_ERRO\") > 250 AND "
                         "strpos(\"DESCRICAO_ERRO\", E'\\n\\n') > 0) "
                         "FROM \"INCONSISTENCIA_CONTABILIZACAO\""),
              "2 100001 1")
        << "two dates; one long description with an empty line";
    EXPECT_EQ(first.error(zera), "");
    EXPECT_EQ(first.error("DELETE FROM \"INCONSISTENCIA_CONTABILIZACAO\""), "");
    EXPECT_EQ(first.error(grava), "");
    EXPECT_EQ(first.text(count), "0") << "nothing pending after the reset";

    EXPECT_NE(first.error("SELECT pkg_contabil_online_contabiliza(3)"), "");
    EXPECT_EQ(first.error(grava), "");
    EXPECT_EQ(first.text(count), "0") << "company 3 fails without inconsistencies";
}

TEST_F(ServerPlant, UsersLogOnWithScramAndWrongPasswordsAreRefused) {
    ServerSession manager = logOn("gerente");
    ASSERT_TRUE(manager.connected()) << manager.connectionError();
    EXPECT_EQ(manager.text("SELECT session_user"), "GERENTE");

    ServerSession wrong = logOn("GERENTE", "not-the-password");
    EXPECT_FALSE(wrong.connected());
    EXPECT_NE(wrong.connectionError().find("password authentication failed"), std::string::npos)
        << wrong.connectionError();

    ServerSession owner = logOnAsOwner();
    EXPECT_EQ(owner.text("SELECT string_agg(left(rolpassword, 14), ',') FROM pg_authid "
                         "WHERE rolname IN ('GERENTE', 'OPERADOR')"),
              "SCRAM-SHA-256$,SCRAM-SHA-256$");
    EXPECT_EQ(owner.text("SELECT rolcanlogin::text FROM pg_roles WHERE rolname = 'DRAXO_USER'"),
              "false");
}

TEST_F(ServerPlant, RolePasswordIsCheckedByTheServer) {
    ServerSession manager = logOn("GERENTE");
    struct Case {
        const char* name;
        std::string call;
        std::string error;
    };
    const Case cases[] = {
        {"right password",
         std::string("SELECT check_role_password('DRAXO_USER', '") + kRolePassword + "')", ""},
        {"role in lower case",
         std::string("SELECT check_role_password('draxo_user', '") + kRolePassword + "')", ""},
        {"wrong password",
         "SELECT check_role_password('DRAXO_USER', 'K7Q2M9X4B8N1R5T3W6Y0Z2C4V7H9E')",
         "ORA-01979: missing or invalid password for role 'DRAXO_USER'"},
        {"no password", "SELECT check_role_password('DRAXO_USER', NULL)",
         "ORA-01979: missing or invalid password for role 'DRAXO_USER'"},
        {"unknown role", "SELECT check_role_password('DBA', 'x')",
         "ORA-01924: role 'DBA' not granted or does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager.error(c.call), c.error);
    }
    EXPECT_EQ(manager.error("SET ROLE \"DRAXO_USER\""), "");
    EXPECT_EQ(manager.text("SELECT COUNT(*) FROM \"PALLET\""), "40");
    for (const char* table : {"\"PAPEL_BANCO\"", "\"USUARIO_BANCO\""}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(
            manager.error(std::string("SELECT * FROM ") + table).rfind("permission denied", 0), 0u);
        EXPECT_EQ(manager.error(std::string("DELETE FROM ") + table).rfind("permission denied", 0),
                  0u);
    }
    EXPECT_EQ(manager.error("INSERT INTO \"USUARIO_EMPRESA\" VALUES ('OPERADOR', 3)")
                  .rfind("permission denied", 0),
              0u)
        << "users do not grant themselves companies";
}

TEST(ServerPlantAddress, NeedsADatabaseOfThePlantsOwn) {
    const auto address = serverAddress();
    if (!address)
        GTEST_SKIP() << "the PostgreSQL suites need PALLET_PG_URI (scripts/test.sh sets it)";
    try {
        createServerPlant(*address, smallPlant(), {});  // the maintenance database
        FAIL() << "built a plant in the maintenance database";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("name a database of the plant's own"),
                  std::string::npos)
            << error.what();
    }
}

// A build that fails after it made its database drops it again; a database that was there
// before is left, empty as it was.
TEST(ServerPlantCleanup, AFailedBuildDropsOnlyTheDatabaseItMade) {
    const auto address = serverAddress();
    if (!address)
        GTEST_SKIP() << "the PostgreSQL suites need PALLET_PG_URI (scripts/test.sh sets it)";
    pg::Connection admin = pg::connect(pg::parseAddress(*address));
    auto exists = [&](const std::string& database) {
        return PQntuples(pg::query(admin.get(), "SELECT 1 FROM pg_database WHERE datname = $1",
                                   {database})
                             .get()) == 1;
    };
    // A user without a name is refused when the roles are made, after the database.
    GeneratorOptions options = smallPlant();
    options.users.push_back({"", "x", {}});
    auto build = [&](const std::string& database) {
        try {
            createServerPlant(databaseAddress(*address, database), options, {});
            ADD_FAILURE() << "built a plant with a user without a name";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find("must not be empty"), std::string::npos)
                << error.what();
        }
    };

    const std::string made = uniqueDatabaseName("failed_build");
    build(made);
    EXPECT_FALSE(exists(made)) << "the database the build made is left behind";
    dropDatabase(*address, made);  // should the build have succeeded after all

    const std::string existing = uniqueDatabaseName("existing");
    pg::exec(admin.get(), "CREATE DATABASE " + pg::identifier(admin.get(), existing));
    build(existing);
    EXPECT_TRUE(exists(existing)) << "a database the build did not make was dropped";
    dropDatabase(*address, existing);
}

// plantdb create on a server, interrupted while it loads, drops the database it made.
TEST(ServerPlantCleanup, AnInterruptedCreateDropsItsDatabase) {
    const auto address = serverAddress();
    if (!address)
        GTEST_SKIP() << "the PostgreSQL suites need PALLET_PG_URI (scripts/test.sh sets it)";
    QTemporaryDir dir;
    const std::string database = uniqueDatabaseName("interrupted");
    QProcess create;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PALLETREPORT_CONFIG", dir.filePath("palletreport.ini"));
    create.setProcessEnvironment(environment);
    create.setProcessChannelMode(QProcess::MergedChannels);
    // Far more pallets than can load before the signal comes.
    create.start(PLANTDB_CLI,
                 {"create", QString::fromStdString(databaseAddress(*address, database)),
                  "--pallets", "1000000", "--seed", "3"});
    ASSERT_TRUE(create.waitForStarted());

    pg::Connection admin = pg::connect(pg::parseAddress(*address));
    auto databaseExists = [&] {
        return PQntuples(pg::query(admin.get(), "SELECT 1 FROM pg_database WHERE datname = $1",
                                   {database})
                             .get()) == 1;
    };
    for (int k = 0; k < 3000 && !databaseExists(); ++k) QThread::msleep(10);
    ASSERT_TRUE(databaseExists()) << create.readAll().toStdString();
    QThread::msleep(500);  // into the load
    ASSERT_EQ(create.state(), QProcess::Running) << "the plant was built before the signal";
    create.terminate();  // SIGTERM
    ASSERT_TRUE(create.waitForFinished(60000));
    const std::string output = create.readAll().toStdString();
    EXPECT_EQ(create.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(create.exitCode(), 128 + SIGTERM) << output;
    EXPECT_NE(output.find("interrupted"), std::string::npos) << output;
    EXPECT_FALSE(databaseExists()) << "the interrupted build left its database";
    dropDatabase(*address, database);
}

}  // namespace
}  // namespace plantdb::test
