// Statements the server refuses are refused here with the server's error, hostile shapes end in
// an error instead of a crash, and the session's caches stay bounded.
#include <gtest/gtest.h>

#include <QString>

#include "backends.h"
#include "platform/db/db_error.h"
#include "platform/db/oracle/lru_cache.h"
#include "platform/db/oracle/parser.h"
#include "platform/db/sqlite/sqlite_connection.h"

using namespace platform::db;
using platform::db::oracle::LruCache;
using platform::db::sqlite::SqliteConnection;

namespace {

// One statement with the Oracle code it must end in; name only labels the trace of a failing case.
struct Case {
    const char* name;
    // A std::string rather than a C string, because some cases contain a NUL byte, which would end
    // a C string early, and others are built by repetition.
    std::string sql;
    int code;
};

// The rules are the dialect's own: both backends refuse and run the same statements.
class StatementRules : public ::testing::TestWithParam<fixture::Backend> {
  protected:
    std::unique_ptr<fixture::SmallDb> file;
    std::unique_ptr<fixture::PgDatabase> server;
    // Declared after the two database owners, so it is destroyed before them and drops its
    // reference to the connection while they still exist.
    std::shared_ptr<Connection> session;

    void SetUp() override {
        session = fixture::openSmall(GetParam(), file, server);
        // Skipping in SetUp keeps the test body from running, so the tests may dereference session
        // without checking it.
        if (!session) GTEST_SKIP() << fixture::PgDatabase::skipReason();
    }

    // The Oracle code of the error, 0 when the statement runs.
    int errorCode(const std::string& sql, const std::vector<ParamValue>& params = {},
                  std::string* text = nullptr) {
        // Only DbError is turned into a code. Any other exception escapes to the test framework
        // and fails the test, so a wrong kind of error is not mistaken for a refusal.
        try {
            RowCache rows;
            session->execute(sql, params, &rows);
        } catch (const DbError& e) {
            // Written only when the statement fails; after a successful run the caller's text
            // keeps what it held.
            if (text) *text = e.what();
            return e.code();
        }
        return 0;
    }
    // Runs the whole table even when a case fails, as the checks are not fatal. An empty message
    // beside a wrong code means that the statement ran.
    void expectCodes(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::string text;
            EXPECT_EQ(errorCode(c.sql, {}, &text), c.code) << text;
        }
    }
    std::string firstCell(const std::string& sql) {
        RowCache rows;
        session->execute(sql, {}, &rows);
        return rows.rowCount() ? std::string(rows.text(0, 0)) : "<none>";
    }
};

// The code depends on where the parser stops, not only on what is wrong. The chain id = 1 = 1
// gives 933 at the end of a statement, 907 inside parentheses, where a closing one was expected,
// and 923 in a select list, where FROM was expected. A change to the parser's order of checks can
// therefore swap codes while still refusing the statement.
TEST_P(StatementRules, InvalidStatementsGetTheServersError) {
    // Several cases sit just past a limit whose permitted side is in ValidNeighboursStillRun: a
    // literal of 4,001 bytes against 4,000, an escape of two characters against one, NVL of a
    // number with 'x' against '0'. The NUL cases append the byte as a char, since a NUL within a
    // plain literal would cut the text when it becomes a std::string.
    const std::vector<Case> cases = {
        // conditions and values
        {"comparison as a select item", "select 1=1 from dual", 923},
        {"comparison in parentheses as a select item", "select (1=1) from dual", 907},
        {"comparison as a function argument", "select nvl(id = 1, 0) from t", 907},
        {"comparison as an ORDER BY item", "select id from t order by id = 1", 933},
        {"comparison as an assigned value", "update t set amount = (id = 1)", 907},
        {"NOT of a value as a select item", "select not 1 from dual", 923},
        {"number as WHERE", "select id from t where 1", 920},
        {"text as WHERE", "select id from t where 'abc'", 920},
        {"bare column as WHERE", "select id from t where name", 920},
        {"bare column under AND", "select id from t where id = 1 and name", 920},
        {"NOT of a value", "select id from t where not id", 920},
        {"aggregate as HAVING", "select count(*) from t having count(*)", 920},
        {"value as a searched CASE condition", "select case when id then 1 end from t", 920},
        {"number as DELETE condition", "delete t where 1", 920},
        // chains the server does not parse
        {"chained equals", "select id from t where id = 1 = 1", 933},
        {"chained LIKE", "select id from t where name like 'a' like 'b'", 933},
        {"IS NULL IS NULL", "select id from t where name is null is null", 933},
        {"chained BETWEEN", "select id from t where id between 1 and 2 between 0 and 1", 933},
        {"chained equals in parentheses", "select id from t where (id = 1 = 1)", 907},
        {"chained comparison in a select list", "select id = 1 = 1 from t", 923},
        // select list, blocks, comments, SET ROLE
        {"bare star followed by more", "select *, 1 from t", 923},
        {"bare star after an item", "select 1, * from t", 936},
        {"empty block", "BEGIN END;", 6550},
        {"empty inner block", "BEGIN BEGIN END; END;", 6550},
        {"unclosed comment drops nothing silently", "select id from t /* where id = 1", 1742},
        {"password in pieces", "SET ROLE DRAXO_USER IDENTIFIED BY A B C", 933},
        {"no password", "SET ROLE DRAXO_USER IDENTIFIED BY ;", 988},
        // grouping
        {"column beside an aggregate without GROUP BY", "select name, count(*) from t", 937},
        {"ungrouped column", "select name, count(*) from t group by id", 979},
        {"ungrouped column alone", "select id from t group by name", 979},
        {"ungrouped column in HAVING", "select count(*) from t group by name having id > 1", 979},
        {"ungrouped column in ORDER BY", "select name from t group by name order by id", 979},
        {"star in a grouped select", "select * from t group by id", 979},
        {"ungrouped column in a correlated sub-query",
         "select (select count(*) from u where u.t_id = t.id) from t group by name", 979},
        {"aggregate in WHERE", "select count(*) from t where count(*) > 1", 934},
        {"aggregate in GROUP BY", "select count(*) from t group by count(*)", 934},
        {"nested group functions", "select avg(avg(amount)) from t", 978},
        {"nested group functions of a constant", "select max(max(1)) from t", 978},
        {"nested group functions over GROUP BY, refused by name",
         "select max(count(*)) from t group by name", 3001},
        // arguments
        {"COALESCE of one argument", "select coalesce(name) from t", 938},
        {"NVL of one argument", "select nvl(name) from t", 909},
        {"escape of two characters", "select id from t where name like 'a' escape 'ab'", 1425},
        // types the server checks before it runs anything
        {"COALESCE of text then a number", "select coalesce(name, 1) from t", 932},
        {"COALESCE of a number then text", "select coalesce(1, 'a') from dual", 932},
        {"NVL of a number and a text that is no number", "select nvl(1, 'a') from dual", 1722},
        {"NVL of a number column and such a text", "select nvl(amount, 'x') from t", 1722},
        {"group function of a BLOB", "select min(img) from f", 932},
        {"text function of a BLOB", "select lower(img) from f", 932},
        {"BLOB compared", "select id from f where img = img", 932},
        {"number function of a ROWID", "select abs(rowid) from t", 932},
        {"ROWID in arithmetic", "select rowid + 1 from t", 932},
        {"text literal beyond 4,000 bytes", "select '" + std::string(4001, 'a') + "' from dual",
         1704},
        {"sub-query as a procedure argument", "BEGIN p((select 1 from dual)); END;", 6550},
        // HAVING alone makes one group
        {"column beside HAVING without GROUP BY", "select name from t having 1 = 1", 937},
        // a select-list alias is no name of the select's own clauses
        {"an alias in WHERE", "select id x from t where x = 1", 904},
        {"an alias in GROUP BY", "select id x from t group by x", 904},
        // DISTINCT orders by what it selects
        {"DISTINCT ordered by a column it does not select",
         "select distinct name from t order by amount", 1791},
        {"DISTINCT ordered by an expression it does not select",
         "select distinct name from t order by upper(name)", 1791},
        // conditions where ANSI joins and WITH put them
        {"a value as an ON condition", "select t.id from t join u on 1", 920},
        {"a condition as a value inside WITH",
         "with w as (select 1 = 1 x from dual) select * from w", 923},
        // ORDER BY positions
        {"fractional position", "select id, name from t order by 1.5", 1785},
        {"position zero", "select id, name from t order by 0", 1785},
        {"position past the list", "select id, name from t order by 3", 1785},
        {"position past any int", "select id, name from t order by 99999999999", 1785},
        {"position with an exponent", "select id, name from t order by 1e0", 1785},
        // NUL
        {"NUL in a literal", std::string("select id from t where name = 'a") + '\0' + "b'", 911},
        {"NUL between tokens", std::string("select id") + '\0' + " from t", 911},
    };
    expectCodes(cases);
}

// Guards against rules that refuse too much. Most statements are close to a refused one:
// count(img) runs where min(img) gives 932, and upper(name) may order a DISTINCT select once it is
// also selected. A text of 5,000 bytes is accepted inside a block, although a plain select stops
// at 4,000.
TEST_P(StatementRules, ValidNeighboursStillRun) {
    const std::string valid[] = {
        "select nvl(name, 'x') n, count(*) c from t group by nvl(name, 'x') order by 2, n",
        "select upper(name) u, sum(amount) s from t group by name having count(*) >= 1 order by "
        "sum(amount)",
        "select t.name, count(u.id) c from t, u where u.t_id(+) = t.id group by t.name order by "
        "t.name",
        "select count(*) from t",
        "select 1 x from t group by id",
        "select name from t group by name order by 1",
        "select id from t where (id = 1 or id = 2) and not (name is null)",
        "select case when id = 1 then 'um' else 'outro' end x from t",
        "select id from t where exists (select 1 from u where u.t_id = t.id) order by id",
        "select id from t /* comment */ where id = 1 -- end",
        "BEGIN NULL; END;",
        "select id from t where name like 'a!%' escape '!'",
        "select coalesce(name, 'x') from t",
        "select coalesce(null, amount, 0) from t",
        "select distinct name, upper(name) from t order by upper(name), 1, name",
        "select distinct * from t order by amount",
        "select nvl(amount, '0') + nvl(amount, '') from t",
        "select count(img), count(*) from f",
        "select nvl(img, img) from f",
        "select id from f where img is not null",
        "select rowid from t where rowid is not null",
        "select '" + std::string(4000, 'a') + "' from dual",
        "BEGIN UPDATE u SET label = label WHERE label = '" + std::string(5000, 'a') + "'; END;",
        "select (select max(u.id) from u where u.t_id = t.id) from t",
    };
    for (const std::string& sql : valid) {
        SCOPED_TRACE(sql);
        std::string text;
        // Zero is what errorCode returns for a statement that ran; otherwise the server's message
        // is printed beside the code.
        EXPECT_EQ(errorCode(sql, {}, &text), 0) << text;
    }
}

// A HAVING without GROUP BY gives at most one row, whatever the table holds. Table t has three
// rows, so count(*) > 2 keeps the group and count(*) > 3 drops it. With WHERE 1 = 0 no row reaches
// the group, yet the group still exists and HAVING 1 = 1 returns it.
TEST_P(StatementRules, HavingWithoutGroupByMakesTheWholeSelectOneGroup) {
    struct Rows {
        const char* sql;
        size_t rows;
    };
    for (const Rows& c :
         {Rows{"select 1 from dual having 1 = 1", 1}, Rows{"select 1 x from t having 1 = 1", 1},
          Rows{"select 1 x from t where 1 = 0 having 1 = 1", 1},
          Rows{"select 'n' x from t having count(*) > 2", 1},
          Rows{"select 'n' x from t having count(*) > 3", 0},
          Rows{"select 1 x from t having 1 = 0", 0}}) {
        SCOPED_TRACE(c.sql);
        RowCache rows;
        // Catches an error here so that the remaining cases still run.
        EXPECT_NO_THROW(session->execute(c.sql, {}, &rows));
        EXPECT_EQ(rows.rowCount(), c.rows);
    }
    // The row count alone would not show that the single row carries the selected value.
    EXPECT_EQ(firstCell("select 'n' x from t having count(*) > 2"), "n");
}

// Code 6550 is also what the empty blocks give in InvalidStatementsGetTheServersError, so the
// message has to be checked for the PL/SQL error that names this particular mistake.
TEST_P(StatementRules, ASubqueryIsNoProcedureArgument) {
    std::string text;
    EXPECT_EQ(errorCode("BEGIN p((select 1 from dual)); END;", {}, &text), 6550);
    EXPECT_NE(text.find("PLS-00405"), std::string::npos) << text;
}

TEST_P(StatementRules, NulInABoundTextIsRefused) {
    // The length 4 is passed explicitly: it covers A, n, the NUL and the last a. Without it the
    // conversion would stop at the NUL and bind a harmless "An".
    ParamValue p{"S", FieldType::String, QString::fromUtf8("An\0a", 4)};
    std::string text;
    EXPECT_EQ(errorCode("select id from t where name like :s", {p}, &text), 911);
    // The message must name the parameter, in upper case although the statement writes :s.
    EXPECT_NE(text.find(":S"), std::string::npos) << text;
}

// The literal form of this escape is among the invalid statements above. Here the length is known
// only from the bound value, so the check has to look at the parameters and not just at the text.
TEST_P(StatementRules, ABoundEscapeOfTwoCharactersIsRefused) {
    ParamValue p{"E", FieldType::String, QStringLiteral("ab")};
    std::string text;
    EXPECT_EQ(errorCode("select id from t where name like 'a' escape :e", {p}, &text), 1425)
        << text;
}

// Each shape is deep in a different way: parentheses, prefix operators, long operator chains,
// sub-queries and blocks. A recursive walk without a depth limit could exhaust the stack on such
// input, which would end the whole test program rather than one test.
TEST_P(StatementRules, DeepStatementsEndInAnErrorNotACrash) {
    // Joins n copies of s; the openings and closings of a nested case must use the same n to stay
    // balanced.
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int k = 0; k < n; ++k) out += s;
        return out;
    };
    // The minus signs are separated by spaces, because two in a row would start a comment. The
    // last case combines 100 nested sub-queries with a chain of 500 additions at the innermost
    // level, so depth has to be counted across sub-query borders and not afresh in each one.
    const std::vector<Case> cases = {
        {"7,000 nested parentheses",
         "select " + repeat("(", 7000) + "1" + repeat(")", 7000) + " from dual", 3001},
        {"30,000 chained NOT", "select 1 from dual where " + repeat("not ", 30000) + "1 = 1", 3001},
        {"30,000 chained signs", "select " + repeat("+", 30000) + "1 from dual", 3001},
        {"30,000 chained minus signs", "select " + repeat("- ", 30000) + "1 from dual", 3001},
        {"30,000 concatenations", "select 'a'" + repeat(" || 'a'", 30000) + " from dual", 3001},
        {"30,000 ANDs", "select 1 from dual where 1 = 1" + repeat(" and 1 = 1", 30000), 3001},
        {"2,000 nested sub-queries",
         "select " + repeat("(select ", 2000) + "1" + repeat(" from dual)", 2000) + " from dual",
         3001},
        {"2,000 nested blocks", repeat("BEGIN ", 2000) + "NULL;" + repeat(" END;", 2000), 3001},
        {"a deep tree inside many shallow sub-queries",
         "select " + repeat("(select 1 + (", 100) + repeat("1 + ", 500) + "1" +
             repeat(") from dual)", 100) + " from dual",
         3001},
    };
    expectCodes(cases);
    // Nesting the module's statements use stays well inside the limits.
    EXPECT_EQ(firstCell("select to_char(" + repeat("(", 50) + "1" + repeat(" + 1)", 50) +
                        ") x from dual"),
              "51");
}

// The heading of an unnamed item is its own text, opening quote included. The quote takes 1 byte
// and fourteen letters take 28, which makes 29; the fifteenth would need bytes 30 and 31, so the
// heading has to stop one byte short of the limit.
TEST_P(StatementRules, HeadingsAreNeverCutInsideACharacter) {
    RowCache rows;
    // 15 two-byte letters: the 30-byte heading would end in the middle of the fifteenth.
    ExecResult r = session->execute("select 'ããããããããããããããã' from dual", {}, &rows);
    const std::string heading = r.columns.at(0).name;
    EXPECT_LE(heading.size(), 30u);
    // Decoding replaces a broken byte sequence with a substitute character, so half a letter at
    // the end would not survive the round trip unchanged.
    EXPECT_EQ(QString::fromUtf8(heading.c_str()).toUtf8().toStdString(), heading) << "valid UTF-8";
    EXPECT_EQ(heading, "'" + std::string("ãããããããããããããã"));
}

TEST_P(StatementRules, CachesKeepTheRecentStatementsOnly) {
    const size_t limit = SqliteConnection::kCachedStatements;
    // The number is part of the text, so each pass is a different statement and needs its own
    // cache entry. Four times the limit forces evictions; whether a row is found does not matter.
    for (size_t k = 0; k < limit * 4; ++k) {
        RowCache rows;
        session->execute("select id from t where id = " + std::to_string(k), {}, &rows);
    }
    if (auto* file = dynamic_cast<SqliteConnection*>(session.get())) {
        // Translations must fill the cache exactly, which also shows that they are kept at all.
        // Prepared statements only have an upper bound.
        EXPECT_EQ(file->cachedTranslations(), limit);
        EXPECT_LE(file->cachedStatements(), limit);
    } else {
        // The cast to a reference throws for a session of any other type, so a new backend fails
        // here instead of passing unchecked.
        auto& pg = dynamic_cast<platform::db::postgresql::PgConnection&>(*session);
        EXPECT_EQ(pg.cachedTranslations(), limit);
        EXPECT_LE(pg.cachedStatements(), limit);
    }
    EXPECT_EQ(firstCell("select name from t where id = 1"), "Ana")
        << "an evicted text translates again";
    // The same text again, now that it has just been translated: a repeated run must give the same
    // cell as the first.
    EXPECT_EQ(firstCell("select name from t where id = 1"), "Ana");
}

// Runs the TEST_P cases above once per backend. The two tests below use neither a fixture nor a
// database.
INSTANTIATE_TEST_SUITE_P(Backends, StatementRules, fixture::kBackends, fixture::backendName);

// Only the parser is involved. The quoted password loses its quotes but keeps its space and letter
// case, and 7ABC9 must come out as one word although it starts like a number.
TEST(SetRole, PasswordIsOneWordAsWritten) {
    const struct {
        const char* sql;
        const char* password;
    } cases[] = {
        {"SET ROLE DRAXO_USER IDENTIFIED BY ABC123", "ABC123"},
        {"SET ROLE DRAXO_USER IDENTIFIED BY 7ABC9", "7ABC9"},  // a number and a name run together
        {"set role draxo_user identified by \"Mixed Case\"", "Mixed Case"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto st = platform::db::oracle::parseStatement(c.sql);
        EXPECT_EQ(st->password, c.password);
    }
}

TEST(LruCache, DropsTheLeastRecentlyUsedUnlessItIsInUse) {
    std::vector<int> released;
    bool pinned3 = true;
    // The callback is asked before an entry is dropped: true means the value was released, false
    // means it is in use and must stay. It captures pinned3 by reference, so the test can lift the
    // refusal later.
    LruCache<int> cache(3, [&](int& v) {
        if (v == 3 && pinned3) return false;
        released.push_back(v);
        return true;
    });
    for (int v : {1, 2, 3}) cache.insert(std::to_string(v), v);
    ASSERT_NE(cache.find("1"), nullptr);  // 1 is now the most recent
    // The cache is full with three entries. The lookup of 1 left 2 as the oldest, so 2 makes room.
    cache.insert("4", 4);
    EXPECT_EQ(cache.find("2"), nullptr);
    EXPECT_EQ(released, std::vector<int>({2}));
    cache.insert("5", 5);  // 3 is the oldest but refuses: 1 goes
    EXPECT_NE(cache.find("3"), nullptr);
    EXPECT_EQ(cache.find("1"), nullptr);
    EXPECT_EQ(cache.size(), 3u);
    // Lifted before clear, so that 3 can be released as well.
    pinned3 = false;
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    // Five values went in and each was released once: 2 and 1 by eviction, then 3, 4 and 5 by
    // clear.
    EXPECT_EQ(released.size(), 5u) << "clear releases the rest";
}

}  // namespace
