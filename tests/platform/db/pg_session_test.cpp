// The server backend's session: server errors as Oracle codes, the transaction a failure leaves,
// lock waits between two sessions, a session the server kills, logons and SET ROLE.
#include <gtest/gtest.h>

#include "pg_fixture.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/postgresql/pg_connection.h"

using namespace platform::db;
using platform::db::postgresql::PgConnection;

namespace {

// The cast to unsigned char has to come first: std::toupper is undefined for negative values,
// which accented bytes give where char is signed.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class ServerSession : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order, so conn closes its session before the database
    // object goes away. Keep db declared first.
    std::unique_ptr<fixture::PgDatabase> db;
    std::unique_ptr<PgConnection> conn;

    void SetUp() override {
        // Table C exists to be violated: T_ID must be present and must match a row of T, and QTY
        // holds at most 999.99. The three routines stand in for package members: a call written
        // pkg_teste.falha reaches pkg_teste_falha. The first raises the code it is given as an
        // Oracle-style message, the second sleeps, and the third changes a session setting.
        db = std::make_unique<fixture::PgDatabase>(
            fixture::smallSchemaSql() +
            "CREATE TABLE \"C\" (\"ID\" NUMERIC PRIMARY KEY, \"T_ID\" NUMERIC NOT NULL REFERENCES "
            "\"T\" (\"ID\"),"
            " \"QTY\" NUMERIC(5,2));"
            "CREATE FUNCTION \"DRAXO\".pkg_teste_falha(codigo numeric) RETURNS void LANGUAGE "
            "plpgsql AS $$ BEGIN"
            " RAISE EXCEPTION USING MESSAGE = 'ORA-' || lpad(codigo::text, 5, '0') || ': falhou', "
            "ERRCODE = 'P0001';"
            " END $$;"
            "CREATE FUNCTION \"DRAXO\".pkg_teste_espera(segundos numeric) RETURNS void "
            "LANGUAGE sql AS $$ SELECT pg_sleep(segundos::float8) $$;"
            "CREATE FUNCTION \"DRAXO\".pkg_teste_nls(nome text, valor text) RETURNS void LANGUAGE "
            "sql AS"
            " $$ SELECT ora_support.nls_set(nome, valor) $$;");
        // The skip returns from SetUp and keeps the test body from running, so conn is still null
        // only where nothing uses it.
        if (!db->available()) GTEST_SKIP() << fixture::PgDatabase::skipReason();
        conn = std::make_unique<PgConnection>(db->uri(), "", "");
    }

    // Gives the Oracle code of the failure, or -1 when the statement succeeds. The text is written
    // only on failure, so a string used for several calls still holds the earlier message after a
    // success. Exceptions other than DbError pass through and fail the test.
    int codeOf(Connection& c, const std::string& sql, std::string* text = nullptr) {
        try {
            c.execute(sql, {}, nullptr);
        } catch (const DbError& e) {
            if (text) *text = e.what();
            return e.code();
        }
        return -1;
    }
    // Reads the first column of the first row, so the query must return at least one row. NULL
    // comes back as an empty string; use it only where the two need not be told apart.
    std::string scalar(Connection& c, const std::string& sql) {
        RowCache rows;
        c.execute(sql, {}, &rows);
        return rows.isNull(0, 0) ? "" : std::string(rows.text(0, 0));
    }
};

}  // namespace

TEST_F(ServerSession, ServerErrorsAreOracleCodes) {
    struct Case {
        const char* name;
        const char* sql;
        int code;
        const char* mentions;
    };
    // All cases run on one session with no rollback between them. PostgreSQL normally refuses
    // further statements in a transaction after an error, so each later case also depends on the
    // failed one before it having been undone on its own.
    const Case cases[] = {
        {"unique", "insert into t (id) values (1)", 1, "ORA-00001"},
        {"not null", "insert into c (id, t_id) values (1, null)", 1400, "ORA-01400"},
        {"foreign key", "insert into c (id, t_id) values (1, 99)", 2291, "ORA-02291"},
        {"division by zero", "select 1 / 0 from dual", 1476, "divisor is equal to zero"},
        {"precision of the column", "insert into c (id, t_id, qty) values (2, 1, 12345)", 1438,
         "precision"},
        {"two rows for a scalar sub-query", "select (select id from t) from dual", 1427,
         "more than one row"},
        {"routine's own Oracle error", "begin draxo_ven.pkg_teste.falha(20001); end;", 20001,
         "ORA-20001: falhou"},
        {"bad number at run time", "select to_number(name) from t where id = 2", 1722,
         "invalid number"},
        {"function the server has no form of", "select soundex(name) from t", 3001, "SOUNDEX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        EXPECT_EQ(codeOf(*conn, c.sql, &text), c.code) << text;
        EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
        EXPECT_EQ(text.find("insert into"), std::string::npos) << "no statement text in messages";
    }
    // The child row goes in through the fixture's own session, after conn has ended its
    // transaction. Deleting the parent then gives 2292, the counterpart of the 2291 above, where
    // the child was the row at fault.
    conn->rollback();
    db->sql("INSERT INTO \"C\" VALUES (5, 1, 1)");
    std::string text;
    EXPECT_EQ(codeOf(*conn, "delete t where id = 1", &text), 2292) << text;
}

TEST_F(ServerSession, AFailedStatementUndoesOnlyItself) {
    conn->execute("update t set name = 'Bia' where id = 1", {}, nullptr);
    EXPECT_EQ(codeOf(*conn, "insert into t (id) values (2)"), 1);
    // The block's update of row 2 works before its insert hits the existing id 3. Undoing the
    // insert alone would leave 'X' in row 2, so the check below shows that the block is undone as
    // a whole.
    EXPECT_EQ(
        codeOf(*conn,
               "begin update t set name = 'X' where id = 2; insert into t (id) values (3); end;"),
        1);
    EXPECT_TRUE(conn->inTransaction());
    EXPECT_EQ(scalar(*conn, "select name from t where id = 1"), "Bia") << "earlier work stays";
    EXPECT_EQ(scalar(*conn, "select name from t where id = 2"), "josé")
        << "the failed block left nothing";
    conn->commit();
    EXPECT_FALSE(conn->inTransaction());
    // A second session sees only committed data, so finding 'Bia' here proves that the commit kept
    // the first update in spite of the two failures after it.
    PgConnection other(db->uri(), "", "");
    EXPECT_EQ(scalar(other, "select name from t where id = 1"), "Bia");
}

TEST_F(ServerSession, AHeldRowTimesOutWithOra00054) {
    PgConnection other(db->uri(), "", "");
    // Both sessions are driven from this one thread, so the holder cannot commit while the other
    // waits. The wait has to end by its own limit, here 200 ms.
    other.setLockWaitMs(200);
    conn->execute("update t set name = 'A' where id = 1", {}, nullptr);
    std::string text;
    EXPECT_EQ(codeOf(other, "update t set name = 'B' where id = 1", &text), 54) << text;
    EXPECT_EQ(scalar(other, "select name from t where id = 1"), "Ana")
        << "the other session sees the committed row";
    conn->commit();
    // The same update on the same session now changes one row: the timeout cost it that statement
    // and not the connection.
    EXPECT_EQ(other.execute("update t set name = 'B' where id = 1", {}, nullptr).rowsAffected, 1);
    other.commit();
}

TEST_F(ServerSession, TheServersStatementTimeoutIsATimeLimitNotACancel) {
    // A setting made with ALTER DATABASE reaches only sessions that start afterwards, so the timed
    // connection must be opened after this line; conn keeps its earlier limit.
    db->sql("ALTER DATABASE " + db->name() + " SET statement_timeout = 200");
    PgConnection timed(db->uri(), "", "");
    std::string text;
    // The routine sleeps 5 s against a limit of 200 ms. PostgreSQL reports a statement timeout and
    // a requested cancel under the same SQLSTATE, 57014, so that code alone cannot lead to the 40
    // expected here.
    EXPECT_EQ(codeOf(timed, "begin draxo_ven.pkg_teste.espera(5); end;", &text), 40) << text;
    EXPECT_NE(text.find("statement timeout"), std::string::npos) << text;
}

TEST_F(ServerSession, AKilledSessionGivesOra03113ThenOra03114) {
    conn->execute("update t set name = 'A' where id = 1", {}, nullptr);
    // Ends every other session on this database, conn included; the pid test spares the session
    // that runs the statement.
    db->sql(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
        "AND pid <> pg_backend_pid()");
    // The order matters: the first call finds the connection lost and gives 3113, and later calls
    // give 3114 because the session is already known to be gone.
    EXPECT_EQ(codeOf(*conn, "select id from t"), 3113);
    EXPECT_EQ(codeOf(*conn, "select id from t"), 3114);
    EXPECT_FALSE(conn->inTransaction());
    // Rollback has nothing left to undo and succeeds quietly. Commit must throw, or the caller
    // would believe that the lost update had been saved.
    EXPECT_NO_THROW(conn->rollback());
    EXPECT_THROW(conn->commit(), DbError);
    PgConnection fresh(db->uri(), "", "");
    EXPECT_EQ(scalar(fresh, "select name from t where id = 1"), "Ana")
        << "the lost transaction is gone";
}

TEST_F(ServerSession, LogonsAndRoles) {
    // Roles are shared by the whole server, so the database's name keeps these apart from those of
    // other runs. They are created in upper case to match the folded logon name.
    const std::string user = "CLERK_" + upper(db->name());
    const std::string role = "ROLE_" + upper(db->name());
    db->sql("CREATE ROLE \"" + user + "\" LOGIN PASSWORD 'right-pw'; CREATE ROLE \"" + role +
            "\" NOLOGIN;"
            "GRANT \"" +
            role + "\" TO \"" + user +
            "\";"
            "GRANT USAGE ON SCHEMA \"DRAXO\" TO \"" +
            user +
            "\";"
            "CREATE FUNCTION \"DRAXO\".check_role_password(r text, pw text) RETURNS void LANGUAGE "
            "plpgsql AS $$ BEGIN"
            " IF pw <> 'ROLEPW1' THEN RAISE EXCEPTION USING MESSAGE = 'ORA-01979: missing or "
            "invalid password for role '''"
            " || r || '''', ERRCODE = 'P0001'; END IF; END $$;");
    // Removes the roles on every way out of the test, a failed logon included. DROP OWNED comes
    // first because a role that still holds grants cannot be dropped, and errors are swallowed
    // because a destructor must not throw. The clerk session is declared later, so it closes
    // before this runs.
    struct Drop {
        fixture::PgDatabase& db;
        std::string user, role;
        ~Drop() {
            try {
                db.sql("DROP OWNED BY \"" + user + "\"; DROP ROLE IF EXISTS \"" + user +
                       "\"; DROP ROLE IF EXISTS \"" + role + "\"");
            } catch (...) {
            }
        }
    } drop{*db, user, role};
    struct Case {
        const char* name;
        std::string server, user, password;
        int code;
    };
    // A wrong password and an unknown user share one code. The last case borrows the user, host
    // and port of conn, leaving the database name as the only thing wrong.
    const Case cases[] = {
        {"wrong password", db->uri(), user, "wrong-pw-123", 1017},
        {"unknown user", db->uri(), "nobody_" + db->name(), "wrong-pw-123", 1017},
        {"no server listening", "host=/nonexistent-socket-dir port=1 dbname=x", user,
         "wrong-pw-123", 12541},
        {"unknown database",
         "postgresql://" + std::string(PQuser(conn->handle())) +
             "@/no_such_db_here?host=" + PQhost(conn->handle()) + "&port=" + PQport(conn->handle()),
         "", "", 12154},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            PgConnection bad(c.server, c.user, c.password);
            ADD_FAILURE() << "logged on";
        } catch (const DbError& e) {
            EXPECT_EQ(e.code(), c.code) << e.what();
            EXPECT_EQ(std::string(e.what()).find("wrong-pw-123"), std::string::npos)
                << "no password in messages";
        }
    }
    // The logon's user is folded to upper case, as Oracle folds an unquoted name.
    auto clerk = openConnection({"ORACLE", db->uri(), "clerk_" + db->name(), "right-pw"});
    EXPECT_EQ(clerk->userName(), user);
    EXPECT_EQ(scalar(*clerk, "select user from dual"), user);
    std::string text;
    // The check function created above raises ORA-01979 for this password. The statement itself
    // contains the password, so the message must not quote it.
    EXPECT_EQ(codeOf(*clerk, "SET ROLE " + role + " IDENTIFIED BY wrongsecret", &text), 1979)
        << text;
    EXPECT_EQ(text.find("wrongsecret"), std::string::npos);
    EXPECT_NO_THROW(clerk->execute("SET ROLE " + role + " IDENTIFIED BY ROLEPW1", {}, nullptr));
    // In PostgreSQL, SET ROLE changes current_user and leaves session_user alone, so USER must not
    // follow current_user.
    EXPECT_EQ(scalar(*clerk, "select user from dual"), user) << "USER stays the logon's user";
}

TEST_F(ServerSession, StatementsArePreparedOncePerTextAndTypesWithinABound) {
    // The view lists only the statements of the session that asks, so the count must run on conn's
    // own handle. PQexec prepares nothing by name and does not add to it.
    auto preparedOnServer = [&] {
        PGresult* r = PQexec(conn->handle(), "SELECT count(*) FROM pg_prepared_statements");
        int n = std::atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
        return n;
    };
    for (int k = 0; k < 3; ++k)
        conn->execute("select id from t where id = :k", {{"K", FieldType::Float, k}}, nullptr);
    EXPECT_EQ(conn->cachedStatements(), 1u);
    conn->execute("select id from t where id = :k", {{"K", FieldType::String, "1"}}, nullptr);
    EXPECT_EQ(conn->cachedStatements(), 2u) << "another parameter type is another statement";
    // Every text differs by its number, so 40 more than the bound must push older ones out. With
    // the two statements above, a server that released nothing would hold the bound plus 42.
    const int texts = static_cast<int>(PgConnection::kCachedStatements) + 40;
    for (int k = 0; k < texts; ++k)
        conn->execute("select " + std::to_string(k) + " x from dual", {}, nullptr);
    EXPECT_EQ(conn->cachedStatements(), PgConnection::kCachedStatements);
    EXPECT_EQ(preparedOnServer(), static_cast<int>(PgConnection::kCachedStatements))
        << "statements dropped from the cache are released on the server";
}

TEST_F(ServerSession, DialectSupportInstallsAgain) {
    EXPECT_NO_THROW(platform::db::postgresql::installDialectSupport(conn->handle()));
    RowCache rows;
    // Row 3 holds -0.5, written without the leading zero as Oracle does, which shows that the
    // conversion still works after the second installation.
    conn->execute("select 'v' || amount x from t where id = 3", {}, &rows);
    EXPECT_EQ(rows.text(0, 0), "v-.5");
}

TEST_F(ServerSession, NlsSettingsBelongToTheSession) {
    // The first character of ',.' is the decimal mark and the second the group mark. The settings
    // are made inside a block and must outlast it.
    conn->execute(
        "begin pkg_teste.nls('NLS_NUMERIC_CHARACTERS', ',.'); pkg_teste.nls('NLS_DATE_FORMAT', "
        "'DD/MM/YYYY'); end;",
        {}, nullptr);
    EXPECT_EQ(scalar(*conn, "select 'v' || amount || ' ' || d x from t where id = 1"),
              "v1,5 05/01/2024");
    // Both directions use the comma: '-0,25' is read as -0.25, doubled to -0.5 and written as
    // '-,5'.
    EXPECT_EQ(scalar(*conn, "select to_char(to_number('-0,25') * 2) x from dual"), "-,5");
    std::string text;
    EXPECT_EQ(codeOf(*conn, "select to_number('1.5') from dual", &text), 1722)
        << "a point is no decimal character now";
    // The decimal and group marks must differ, so '..' is refused.
    EXPECT_EQ(codeOf(*conn, "begin pkg_teste.nls('NLS_NUMERIC_CHARACTERS', '..'); end;", &text),
              12705)
        << text;
    // A new session starts from the defaults, with a point and the 05-JAN-24 form, although the
    // first one still has its own settings.
    PgConnection other(db->uri(), "", "");
    EXPECT_EQ(scalar(other, "select 'v' || amount || ' ' || d x from t where id = 1"),
              "v1.5 05-JAN-24");
}
