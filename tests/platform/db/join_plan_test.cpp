// Join planning of the dialect: outer joins placed early, outer joins whose NULL row a condition
// rejects joined as inner ones, GROUP BY keys the primary keys determine dropped. Each statement
// must keep the server's rows; the emitted text shows that the rewrite happened.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include "backends.h"
#include "platform/db/db_error.h"

using namespace platform::db;
using platform::db::postgresql::PgConnection;
using platform::db::sqlite::SqliteConnection;

namespace {

// Pallets (P) on addresses (A) of warehouses (W) with lots (L). Pallet 2 has no address,
// pallet 3 an address that does not exist, pallet 4 an address without a warehouse, pallet 5
// no lots; warehouse 2 has no company.
class JoinDb {
  public:
    JoinDb() {
        path_ = dir_.filePath("joins.db").toStdString();
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        // Pallet 1 holds lots 100, 101 and 108, so the expected texts show 3 lots of 5 + 7 + 1 =
        // 13 kilograms. NOT NULL on the keys matters to the GROUP BY cases: N leaves it out, and
        // SQLite then accepts several NULLs in a primary key that is not INTEGER. A row changed
        // here must change in kServerJoinSchema too, since both backends are held to the same
        // expected rows.
        const char* sql =
            "CREATE TABLE W (ID NUMBER NOT NULL PRIMARY KEY, COMPANY NUMBER);"
            "CREATE TABLE A (ID NUMBER NOT NULL PRIMARY KEY, NAME VARCHAR2(20) NOT NULL, W_ID "
            "NUMBER);"
            "CREATE TABLE P (ID NUMBER NOT NULL PRIMARY KEY, A_ID NUMBER, STATUS CHAR(1) NOT NULL);"
            "CREATE TABLE L (ID NUMBER NOT NULL PRIMARY KEY, P_ID NUMBER NOT NULL, KG NUMBER, DAY "
            "NUMBER);"
            "CREATE TABLE N (CODE NUMBER PRIMARY KEY, NOTE VARCHAR2(20));"  // key may hold NULL
            "INSERT INTO W VALUES (1, 1), (2, NULL), (3, 2);"
            "INSERT INTO A VALUES (10, 'R1', 1), (11, 'R2', 2), (12, 'S1', 3), (13, 'R3', NULL);"
            "INSERT INTO P VALUES (1, 10, 'C'), (2, NULL, 'C'), (3, 99, 'I'), (4, 13, 'A'), (5, "
            "11, 'C'),"
            " (6, 12, 'C'), (7, 11, 'I');"
            "INSERT INTO L VALUES (100, 1, 5, 1), (101, 1, 7, 2), (102, 2, 1, 1), (103, 3, 2, 1), "
            "(104, 4, 3, 2),"
            " (105, 6, 4, 1), (106, 7, 6, 1), (107, 7, 8, 1), (108, 1, 1, 1);"
            "INSERT INTO N VALUES (NULL, 'x'), (NULL, 'y');";
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const std::string& path() const { return path_; }

  private:
    // Removes the database file when the object dies, so a JoinDb has to outlive the connections
    // opened on its path.
    QTemporaryDir dir_;
    std::string path_;
};

// The same pallets, addresses, warehouses and lots on the server (N is left out: the server
// has no primary key that may hold NULL).
const char* const kServerJoinSchema =
    "CREATE TABLE \"W\" (\"ID\" NUMERIC NOT NULL PRIMARY KEY, \"COMPANY\" NUMERIC);"
    "CREATE TABLE \"A\" (\"ID\" NUMERIC NOT NULL PRIMARY KEY, \"NAME\" VARCHAR(20) NOT NULL, "
    "\"W_ID\" NUMERIC);"
    "CREATE TABLE \"P\" (\"ID\" NUMERIC NOT NULL PRIMARY KEY, \"A_ID\" NUMERIC, \"STATUS\" CHAR(1) "
    "NOT NULL);"
    "CREATE TABLE \"L\" (\"ID\" NUMERIC NOT NULL PRIMARY KEY, \"P_ID\" NUMERIC NOT NULL, \"KG\" "
    "NUMERIC, \"DAY\" NUMERIC);"
    "INSERT INTO \"W\" VALUES (1, 1), (2, NULL), (3, 2);"
    "INSERT INTO \"A\" VALUES (10, 'R1', 1), (11, 'R2', 2), (12, 'S1', 3), (13, 'R3', NULL);"
    "INSERT INTO \"P\" VALUES (1, 10, 'C'), (2, NULL, 'C'), (3, 99, 'I'), (4, 13, 'A'), (5, 11, "
    "'C'),"
    " (6, 12, 'C'), (7, 11, 'I');"
    "INSERT INTO \"L\" VALUES (100, 1, 5, 1), (101, 1, 7, 2), (102, 2, 1, 1), (103, 3, 2, 1), "
    "(104, 4, 3, 2),"
    " (105, 6, 4, 1), (106, 7, 6, 1), (107, 7, 8, 1), (108, 1, 1, 1);";

// Flattens a result into one line: rows split by semicolons, columns by commas, NULL as a dash, so
// two rows may read 1,R1,3,13;2,-,1,1. Cells that are neither NULL nor text are cut to whole
// numbers, so 13.5 would read 13. A result without rows gives an empty text.
std::string rowsText(Connection& conn, const std::string& sql,
                     const std::vector<ParamValue>& params) {
    RowCache rows;
    conn.execute(sql, params, &rows);
    std::string out;
    for (int row = 0; row < rows.rowCount(); ++row) {
        out += row ? ";" : "";
        for (int c = 0; c < rows.columnCount(); ++c) {
            out += c ? "," : "";
            if (rows.kind(row, c) == CellKind::Null)
                out += "-";
            else if (rows.kind(row, c) == CellKind::Text)
                out += std::string(rows.text(row, c));
            else
                out += std::to_string(static_cast<long long>(rows.real(row, c)));
        }
    }
    return out;
}

using fixture::Backend;

// The rows of the outer-join cases on both backends.
class JoinRows : public ::testing::TestWithParam<Backend> {
  protected:
    std::unique_ptr<JoinDb> file;
    std::unique_ptr<fixture::PgDatabase> server;
    // Declared last, so it is released first, before the database file or server it is connected
    // to.
    std::shared_ptr<Connection> session;

    void SetUp() override {
        if (GetParam() == Backend::File) {
            file = std::make_unique<JoinDb>();
            session = std::make_shared<SqliteConnection>(file->path(), "tester", "");
            return;
        }
        server = std::make_unique<fixture::PgDatabase>(kServerJoinSchema);
        // Skips instead of failing where the server is not available; the macro returns, so the
        // connection below is not opened and the test body does not run.
        if (!server->available()) GTEST_SKIP() << fixture::PgDatabase::skipReason();
        session = std::make_shared<PgConnection>(server->uri(), "", "");
    }
};

// Runs on SQLite alone, since its tests check the text that dialect emits as well as the rows.
class JoinPlan : public ::testing::Test {
  protected:
    // Must stand before conn, which is built from its path and destroyed ahead of it.
    JoinDb db;
    SqliteConnection conn{db.path(), "tester", ""};

    std::string run(const std::string& sql, const std::vector<ParamValue>& params = {}) {
        return rowsText(conn, sql, params);
    }
    std::string sqlite(const std::string& sql, const std::vector<ParamValue>& params = {}) {
        return conn.translation(sql, params).steps.front().sql;
    }
};

// The name is given in upper case without the colon: num("C", 1) supplies :c.
ParamValue num(const char* name, double v) { return {name, FieldType::Float, v}; }

// Adds each case's condition to one join and compares the rows with the same expected text on both
// backends. An outer join may become an inner one only if the condition cannot be true for the
// NULL row; a wrong choice loses pallets here. Lots join pallets as an inner join, so pallet 5,
// which has none, appears in no result.
TEST_P(JoinRows, OuterJoinsKeepTheServersRows) {
    struct Case {
        const char* name;
        const char* where;  // added to the pallets, addresses, warehouses and lots join
        const char* rows;   // pallet, address name, lots, kilograms
    };
    // With BETWEEN a.id - 9 and 100, pallet 1 has address 10, so the lower bound is 1 and its lots
    // of 5, 7 and 1 pass; pallet 4 has address 13, bound 4, and its lot of 3 fails; pallet 2 has a
    // NULL bound and goes. NOT BETWEEN a.id and 1 means kg < a.id or kg > 1: pallet 3 has no
    // address row, but 2 > 1 holds, so it stays.
    const Case cases[] = {
        {"no condition on the outer tables: pallets without an address keep a NULL one", "",
         "1,R1,3,13;2,-,1,1;3,-,1,2;4,R3,1,3;6,S1,1,4;7,R2,2,14"},
        {"NVL holds for the NULL row: unaddressed pallets stay", "and nvl(w.company, :c) = :c",
         "1,R1,3,13;2,-,1,1;3,-,1,2;4,R3,1,3;7,R2,2,14"},
        {"a comparison with an address column rejects its NULL row", "and a.name like 'R%'",
         "1,R1,3,13;4,R3,1,3;7,R2,2,14"},
        {"a comparison with a warehouse column rejects the address's NULL row too",
         "and w.company = 1", "1,R1,3,13"},
        {"NULL-preserving functions reject as well", "and upper(substr(a.name, 1, 1)) = 'S'",
         "6,S1,1,4"},
        {"an OR that lets NULL through keeps the NULL rows",
         "and (a.name = 'R1' or a.name is null)", "1,R1,3,13;2,-,1,1;3,-,1,2"},
        {"IS NULL keeps exactly the NULL rows", "and w.id is null", "2,-,1,1;3,-,1,2;4,R3,1,3"},
        {"concatenation is not NULL for the NULL row", "and a.name || 'x' = 'x'",
         "2,-,1,1;3,-,1,2"},
        {"DECODE can match the NULL row", "and decode(a.name, null, 1, 0) = 1", "2,-,1,1;3,-,1,2"},
        {"a NULL bound rejects BETWEEN", "and l.kg between a.id - 9 and 100",
         "1,R1,3,13;6,S1,1,4;7,R2,2,14"},
        {"but NOT BETWEEN may hold for it", "and l.kg not between a.id and 1",
         "1,R1,3,13;3,-,1,2;4,R3,1,3;6,S1,1,4;7,R2,2,14"},
        {"a condition on the lots only", "and l.day = 2", "1,R1,1,7;4,R3,1,3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A condition must begin with "and", as it is appended to the WHERE clause. ORDER BY p.id
        // fixes the row order, without which the text comparison could fail on equal rows.
        const std::string sql =
            std::string(
                "select p.id, a.name, count(l.id) n, sum(l.kg) kg from l, p, a, w "
                "where l.p_id = p.id and p.a_id = a.id(+) and a.w_id = w.id(+) ") +
            c.where + " group by p.id, a.name order by p.id";
        // An error from one statement becomes a failure of that case, and the loop goes on to the
        // next.
        try {
            EXPECT_EQ(rowsText(*session, sql, {num("C", 1)}), c.rows);
        } catch (const DbError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, JoinRows, fixture::kBackends, fixture::backendName);

// Checks the order of the joins in the emitted text, then that a rejecting condition removes LEFT
// JOIN. The condition nvl(w.company, 1) = 1 holds for the NULL row, so both joins in the first
// statement have to stay outer.
TEST_F(JoinPlan, OuterJoinsArePlacedRightAfterTheTablesTheyName) {
    // Written with the lots before the outer joins: the address and the warehouse still join
    // right after the pallet, so their lookups run once per pallet, not once per lot.
    const std::string sql = sqlite(
        "select p.id from p, l, a, w where l.p_id = p.id and p.a_id = a.id(+) and a.w_id = w.id(+) "
        "and nvl(w.company, 1) = 1");
    const size_t pallet = sql.find("FROM \"P\" AS \"P\" LEFT JOIN \"A\" AS \"A\" ON ");
    const size_t warehouse = sql.find(" LEFT JOIN \"W\" AS \"W\" ON ");
    const size_t lots = sql.find(", \"L\" AS \"L\" WHERE ");
    // npos is the largest size_t, so without these checks a missing lots text would pass the order
    // comparison.
    ASSERT_NE(pallet, std::string::npos) << sql;
    ASSERT_NE(warehouse, std::string::npos) << sql;
    ASSERT_NE(lots, std::string::npos) << sql;
    EXPECT_LT(warehouse, lots) << sql;

    // A rejected NULL row makes the join an inner one, which SQLite may then reorder.
    const std::string inner =
        sqlite("select p.id from p, a where p.a_id = a.id(+) and a.name = 'R1'");
    EXPECT_EQ(inner.find("LEFT JOIN"), std::string::npos) << inner;
    // The rows are checked as well as the text: address 10 is the one named R1, and pallet 1 alone
    // stands on it.
    EXPECT_EQ(run("select p.id from p, a where p.a_id = a.id(+) and a.name = 'R1'"), "1");

    // Every table marked: nothing to join to, the marked condition filters.
    EXPECT_EQ(run("select p.id from p where p.status(+) = 'I' order by p.id"), "3;7");
}

// Checks the emitted GROUP BY and then the rows, as dropping a key that is not really fixed would
// merge groups.
TEST_F(JoinPlan, GroupByDropsWhatPrimaryKeysDetermine) {
    struct Case {
        const char* name;
        const char* sql;
        const char* groupBy;  // the emitted GROUP BY clause
        const char* rows;
    };
    // In the first case p.id fixes p.a_id, which finds one address by its key, whose w_id finds
    // one warehouse, so p.id alone is enough. Grouping N by CODE alone would merge its two NULL
    // rows, where two are expected. In the last case dropping the key would remove GROUP BY, and
    // COUNT over no rows would return one row with 0, while the missing pallet 42 must give no
    // row.
    const Case cases[] = {
        {"the pallet's key fixes its columns, its address and that address's warehouse",
         "select p.id, p.status, a.name, w.company, sum(l.kg) kg from l, p, a, w where l.p_id = "
         "p.id "
         "and p.a_id = a.id(+) and a.w_id = w.id(+) group by p.id, p.status, a.name, w.company "
         "order by p.id",
         "GROUP BY \"P\".\"ID\"",
         "1,C,R1,1,13;2,C,-,-,1;3,I,-,-,2;4,A,R3,-,3;6,C,S1,2,4;7,I,R2,-,14"},
        {"columns of the lots are not fixed by the pallet",
         "select p.id, l.day, a.name, count(*) n from l, p, a where l.p_id = p.id and p.a_id = "
         "a.id(+) "
         "group by p.id, a.name, l.day order by p.id, l.day",
         "GROUP BY \"P\".\"ID\", \"L\".\"DAY\"",
         "1,1,R1,2;1,2,R1,1;2,1,-,1;3,1,-,1;4,2,R3,1;6,1,S1,1;7,1,R2,2"},
        {"a join on a column that is no key fixes nothing",
         "select a.id, w.id from a, w where a.w_id = w.company group by a.id, w.id order by a.id",
         "GROUP BY \"A\".\"ID\", \"W\".\"ID\"", "10,1;11,3"},
        {"a key that may hold NULL is no key",
         "select n.code, n.note from n group by n.code, n.note order by 2",
         "GROUP BY \"N\".\"CODE\", \"N\".\"NOTE\"", "-,x;-,y"},
        {"one key always stays, though a constant fixes it",
         "select p.id, count(*) n from p, l where l.p_id = p.id and p.id = 42 group by p.id",
         "GROUP BY \"P\".\"ID\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sql = sqlite(c.sql);
        const size_t at = sql.rfind("GROUP BY");
        ASSERT_NE(at, std::string::npos) << sql;
        // The clause ends at ORDER BY, or at the end of the text for a statement without one, like
        // the last case.
        const size_t end = sql.find(" ORDER BY", at);
        EXPECT_EQ(sql.substr(at, end == std::string::npos ? std::string::npos : end - at),
                  c.groupBy)
            << sql;
        EXPECT_EQ(run(c.sql), c.rows);
    }
}

}  // namespace
