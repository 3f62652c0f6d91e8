// The database and query components on a published connection, as host and module use them.
#include <gtest/gtest.h>

#include <QLocale>

#include "backends.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"

using namespace platform::db;

namespace {

using fixture::Backend;

// The same components on the embedded file and on the server.
class Components : public ::testing::TestWithParam<Backend> {
  protected:
    // Only one of file and server is set, according to the test's parameter; the other stays null.
    std::unique_ptr<fixture::SmallDb> file;
    std::unique_ptr<fixture::PgDatabase> server;
    std::string serverName;  // the SERVER NAME of either
    std::string clerk = "clerk";
    std::shared_ptr<Connection> hostConnection;
    Handle handle = 0;
    Database db{"Data_Base"};

    void SetUp() override {
        if (GetParam() == Backend::File) {
            file = std::make_unique<fixture::SmallDb>();
            serverName = file->path();
            hostConnection = openConnection({"ORACLE", serverName, "host", ""});
        } else {
            server = std::make_unique<fixture::PgDatabase>(fixture::smallSchemaSql());
            // Skipping here leaves handle at 0 and hostConnection empty, which is why TearDown
            // tests the handle and the server before using them.
            if (!server->available()) GTEST_SKIP() << fixture::PgDatabase::skipReason();
            serverName = server->uri();
            // A login of its own: roles belong to the whole server, shared by parallel suites.
            clerk = "clerk_" + server->name();
            // The role's name is quoted in upper case because the logon folds the user name. The
            // password 'x' is the one OwnConnectionRunsAfterConnect logs on with, and the grants
            // allow reading but no changes.
            server->sql("CREATE ROLE \"" + upper(clerk) +
                        "\" LOGIN PASSWORD 'x'; GRANT USAGE ON SCHEMA \"DRAXO\" TO \"" +
                        upper(clerk) + "\"; GRANT SELECT ON ALL TABLES IN SCHEMA \"DRAXO\" TO \"" +
                        upper(clerk) + "\"");
            hostConnection = openConnection({"ORACLE", serverName, "", ""});
        }
        handle = publishConnection(hostConnection);
        db.adoptHandle(handle);
    }
    void TearDown() override {
        if (handle) withdrawHandle(handle);
        db.close();
        hostConnection.reset();
        // The role is dropped only after the sessions are closed. DROP OWNED goes first because
        // its grants would otherwise block DROP ROLE.
        if (server && server->available())
            server->sql("DROP OWNED BY \"" + upper(clerk) + "\"; DROP ROLE \"" + upper(clerk) +
                        "\"");
    }
    static std::string upper(std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
};

// Gives the DbError's text, or an empty string when nothing is thrown, so a search for words in
// the result also fails when the expected error never came.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DbError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST_P(Components, ParametersFollowTheText) {
    Query q("data_base");  // the alias is matched without regard to case
    q.setSql({"select id from t where id = :A or id = :b"});
    q.paramByName("a").setAsFloat(1);
    q.paramByName("B").setAsFloat(2);
    // The new text keeps A, drops b and brings in C. A's value of 1 must survive, C must start as
    // null, and asking for B must now fail with an error that names it.
    q.setSql({"select id from t where id = :a or id = :C order by id"});
    ASSERT_EQ(q.paramCount(), 2);
    EXPECT_EQ(q.paramByName("A").value().toDouble(), 1.0) << "a name that stays keeps its value";
    EXPECT_TRUE(q.paramByName("C").isNull());
    EXPECT_NE(errorOf([&] { q.paramByName("B"); }).find("'B'"), std::string::npos);
    // A string value against a numeric column: with a = 1 and C = '3', rows 1 and 3 are found.
    q.paramByName("C").setAsString("3");
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    q.setSql(q.sql());
    EXPECT_FALSE(q.active()) << "setting the text closes the query";
}

TEST_P(Components, EveryOccurrenceSharesOneValue) {
    Query q{"Data_Base"};
    q.setSql({"select count(*) c from t", "where id = :x or id = :X + 1"});
    // One assignment fills both :x and :X, so the condition reads id = 1 or id = 2 and counts 2.
    // If the second were left null, the count would be 1.
    q.paramByName("x").setAsFloat(1);
    q.open();
    EXPECT_EQ(q.fieldByName("C").asInteger(), 2);
}

TEST_P(Components, NavigationFieldsAndLocalEdits) {
    // asString formats by Qt's default locale, hence the decimal comma and day-first date below.
    // The setting holds for the whole process, so the last line of the test puts it back.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Query q{"Data_Base"};
    q.setSql({"select 0 sel, id, name, d, amount from t order by id"});
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldByName("AMOUNT").asString(), "1,5");
    EXPECT_EQ(q.fieldByName("D").asString(), "05/01/2024 10:00:00");
    EXPECT_EQ(q.fieldByName("D").dataType(), FieldType::DateTime);
    q.last();
    EXPECT_TRUE(q.fieldByName("NAME").isNull());
    EXPECT_EQ(q.recNo(), 3);
    // Moving past the last row is what sets eof; standing on row 3 does not.
    q.next();
    EXPECT_TRUE(q.eof());
    q.first();
    EXPECT_THROW(q.edit(), DbError) << "a query is read-only without cached updates";
    q.close();
    q.setCachedUpdates(true);
    q.open();
    q.setRecNo(2);
    q.edit();
    // SEL is a constant in the select and belongs to no table column, so the edit can live only in
    // the query's local rows. Moving away and back shows that post() kept it.
    q.fieldByName("SEL").setAsFloat(1);
    q.post();
    q.first();
    q.next();
    EXPECT_EQ(q.fieldByName("SEL").asInteger(), 1);
    q.close();
    q.open();
    q.setRecNo(2);
    EXPECT_EQ(q.fieldByName("SEL").asInteger(), 0) << "closing discards local edits";
    QLocale::setDefault(QLocale::c());
}

TEST_P(Components, HandlesAdoptionAndParameters) {
    // Parameters can be changed only while disconnected, which is why the handle is released
    // before the next setParams.
    EXPECT_NE(errorOf([&] { db.setParams({"LANGUAGE=2"}); }).find("connected"), std::string::npos);
    Query q{"Data_Base"};
    q.setSql({"select * from u"});
    q.open();
    db.closeDatasets();
    EXPECT_FALSE(q.active());
    db.releaseHandle();
    EXPECT_FALSE(db.connected());
    // Both entries match "Language", since names are compared without regard to case.
    db.setParams({"LANGUAGE=2", "language=3"});
    EXPECT_EQ(db.paramValue("Language"), "2") << "first match wins";

    Database other("Other");
    EXPECT_NE(errorOf([&] { other.adoptHandle(handle + 1); }).find("Invalid database handle"),
              std::string::npos);
    // The same connection is published a second time under a handle of its own. Withdrawing that
    // one makes it invalid, while hostConnection keeps the session alive.
    Handle gone = publishConnection(hostConnection);
    withdrawHandle(gone);
    EXPECT_THROW(other.adoptHandle(gone), DbError);
}

TEST_P(Components, AdoptedSessionSharesTheHostsTransaction) {
    // Uncommitted work is visible only inside its own session, so the query finding row 20 proves
    // that it runs on the host's connection and not on a second one.
    hostConnection->execute("insert into u (id, t_id, label) values (20, 1, 'uncommitted')", {},
                            nullptr);
    Query q{"Data_Base"};
    q.setSql({"select label from u where id = 20"});
    q.open();
    EXPECT_EQ(q.fieldByName("LABEL").asString(), "uncommitted");
    hostConnection->rollback();
}

TEST_P(Components, OwnConnectionRunsAfterConnect) {
    // The handle must go first: setParams refuses to work while the component is connected.
    db.releaseHandle();
    db.setParams({"SERVER NAME=" + QString::fromStdString(serverName),
                  "USER NAME=" + QString::fromStdString(clerk), "PASSWORD=x"});
    int calls = 0;
    // The handler itself runs a query on the database that is just connecting. That query must use
    // the new connection and not start another connect, which the count of 1 confirms.
    db.afterConnect = [&](Database& d) {
        ++calls;
        Query q{"Data_Base"};
        q.setSql({"select user u from dual"});
        q.open();
        EXPECT_EQ(q.fieldByName("U").asString().toStdString(), upper(clerk));
    };
    Query q{"Data_Base"};
    q.setSql({"select count(*) c from t"});
    q.open();  // the query makes the component connect on its own
    EXPECT_EQ(db.state(), Database::State::OwnConnection);
    EXPECT_EQ(calls, 1);
    db.close();
    db.adoptHandle(handle);
    EXPECT_EQ(calls, 1) << "adopting runs no after-connect step";
}

TEST_P(Components, UnknownDatabaseAndStatementErrors) {
    Query q("Nowhere");
    q.setSql({"select 1 x from dual"});
    // The name is looked up when the query opens; creating it and setting its text raise nothing.
    EXPECT_NE(errorOf([&] { q.open(); }).find("Nowhere"), std::string::npos);
    Query bad{"Data_Base"};
    bad.setSql({"select nope from t"});
    EXPECT_NE(errorOf([&] { bad.open(); }).find("ORA-00904"), std::string::npos);
    EXPECT_FALSE(bad.active());
}

// Runs each test above once for every backend in kBackends.
INSTANTIATE_TEST_SUITE_P(Backends, Components, fixture::kBackends, fixture::backendName);
