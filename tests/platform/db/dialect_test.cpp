// The Oracle dialect on both backends, from one table of cases: each statement runs verbatim
// and must give Oracle's rows, on the embedded file and on the server.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "backends.h"
#include "platform/db/db_error.h"

using namespace platform::db;
using platform::db::postgresql::PgConnection;
using platform::db::sqlite::SqliteConnection;
namespace ora = platform::db::oracle::ora;

namespace {

// Flattens a result into one string that a case can compare: the column names joined by "|", then
// a line for each row. A NULL cell adds nothing, so the row (2, NULL) prints as "2|", and a NULL
// alone in its row leaves an empty line. An empty text cell would print the same way.
std::string render(const ExecResult& r, const RowCache& rows) {
    std::string out;
    for (size_t c = 0; c < r.columns.size(); ++c) out += (c ? "|" : "") + r.columns[c].name;
    for (int row = 0; row < rows.rowCount(); ++row) {
        // The break goes before the row, so the text has no trailing newline and a result without
        // rows is just its header.
        out += "\n";
        for (int c = 0; c < rows.columnCount(); ++c) {
            if (c) out += "|";
            // The cell's kind tells NULL and numbers from text, but not numbers from dates: a date
            // arrives as a day number, and the column's type decides how it prints. Dates are
            // written with their time, so a lost or added time of day fails the comparison.
            switch (rows.kind(row, c)) {
                case CellKind::Null:
                    break;
                case CellKind::Integer:
                case CellKind::Real:
                    out += r.columns[c].type == FieldType::DateTime
                               ? ora::formatDate(rows.real(row, c), "DD/MM/YYYY HH24:MI:SS")
                               : ora::numberText(rows.real(row, c));
                    break;
                default:
                    out += std::string(rows.text(row, c));
            }
        }
    }
    return out;
}

// The name is given without the colon and in upper case, while the statements write :n or :k.
ParamValue num(const char* name, double v) { return {name, FieldType::Float, v}; }
ParamValue txt(const char* name, const char* v) {
    return {name, FieldType::String, QString::fromUtf8(v)};
}
// Carries a plain double just as num does; the DateTime type alone makes it a date to the dialect.
ParamValue date(const char* name, double v) { return {name, FieldType::DateTime, v}; }

using fixture::Backend;

// Gives each test a new small schema on the backend named by the parameter, with a session on it.
// Changes made by one test therefore do not reach the next, but cases inside one test share the
// schema and the session's settings.
class Dialect : public ::testing::TestWithParam<Backend> {
  protected:
    std::unique_ptr<fixture::SmallDb> file;
    std::unique_ptr<fixture::PgDatabase> server;
    // Declared after the file and the server so that it is destroyed before them: members go in
    // reverse order, and the connection must close while its database still exists.
    std::shared_ptr<Connection> session;

    void SetUp() override {
        session = fixture::openSmall(GetParam(), file, server);
        // Skipping in SetUp also keeps the test body from running, so tests may use session
        // without checking it for null.
        if (!session) GTEST_SKIP() << fixture::PgDatabase::skipReason();
    }
    // The count is not reached through Connection, so the concrete class has to be found. The
    // pointer cast merely tests for the embedded file; the reference cast throws std::bad_cast if
    // the session is neither backend.
    size_t cachedTranslations() const {
        if (auto* s = dynamic_cast<SqliteConnection*>(session.get()))
            return s->cachedTranslations();
        return dynamic_cast<PgConnection&>(*session).cachedTranslations();
    }

    // Returns the rendered rows. The names and types come from the ExecResult and the cells from
    // the RowCache, so render needs both. A DbError passes through to the caller, which errorCode
    // relies on.
    std::string run(const std::string& sql, const std::vector<ParamValue>& params = {}) {
        RowCache rows;
        ExecResult r = session->execute(sql, params, &rows);
        return render(r, rows);
    }
    // Changes a setting of the session as each backend's ALTER SESSION changes it.
    void setNls(const std::string& name, const std::string& value) {
        // The values are pasted in as quoted literals, so neither may contain an apostrophe.
        const std::string args = "('" + name + "', '" + value + "')";
        if (auto* file = dynamic_cast<SqliteConnection*>(session.get())) {
            // Goes to the raw handle, past session->execute, so the setting is made without a
            // translation by the dialect.
            ASSERT_EQ(sqlite3_exec(file->handle(), ("SELECT ora_nls_set" + args).c_str(), nullptr,
                                   nullptr, nullptr),
                      SQLITE_OK);
        } else {
            // The server keeps its function in the ora_support schema. It is called by a SELECT,
            // so success is PGRES_TUPLES_OK and not PGRES_COMMAND_OK.
            PGresult* set = PQexec(dynamic_cast<PgConnection&>(*session).handle(),
                                   ("SELECT ora_support.nls_set" + args).c_str());
            // In a helper, ASSERT returns from the helper alone; the calling test carries on with
            // the setting unchanged.
            ASSERT_EQ(PQresultStatus(set), PGRES_TUPLES_OK) << PQresultErrorMessage(set);
            // libpq hands ownership of the result to the caller, who must release it.
            PQclear(set);
        }
    }
    // Runs a statement that is expected to fail and returns its error code, with the message in
    // text if asked for. A statement that succeeds gives -1 and leaves text as it was, so it
    // cannot pass for one of the expected codes. Exceptions other than DbError are not caught.
    int errorCode(const std::string& sql, std::string* text = nullptr) {
        try {
            run(sql);
        } catch (const DbError& e) {
            if (text) *text = e.what();
            return e.code();
        }
        return -1;
    }
};

}  // namespace

// The cases are queries only, so they leave the schema as it was and can be added or reordered
// freely.
TEST_P(Dialect, QueriesGiveTheServersRows) {
    struct Case {
        const char* name;
        const char* sql;
        std::vector<ParamValue> params;
        const char* rows;
    };
    // Midnight, while the row it should find is dated 10:00 that day. Adding 0.99999 of a day,
    // 86399.136 seconds, moves the upper end to the last second of 5 January, so the row falls
    // inside the range.
    const double jan5 = fixture::day(2024, 1, 5);
    // The expected rows rest on a few stored values. In t, id 1 is Ana with amount 1.5 and date
    // 05/01/2024 10:00, id 2 is josé with 672.565 and 06/01/2024, and id 3 has neither name nor
    // date and amount -0.5. In u, two rows point at id 1 and one, the orphan, at 9, which t lacks.
    // So d minus 01/01/2024 is 4 days and 10/24, or 4.4166..., and d + 0.1 is 12:24, past noon,
    // which rounds to the 6th.
    const Case cases[] = {
        {"unaliased expression is named by its text", "select 1 + 1 from dual", {}, "1+1\n2"},
        {"(+) keeps every row of the other table",
         "select t.id, u.label from t, u where t.id = u.t_id(+) order by t.id, u.label",
         {},
         "ID|LABEL\n1|a\n1|b\n2|\n3|"},
        {"(+) table written first",
         "select t.id, u.label from u, t where t.id = u.t_id(+) order by 1, 2",
         {},
         "ID|LABEL\n1|a\n1|b\n2|\n3|"},
        {"DECODE matches NULL with NULL",
         "select decode(name, null, 'none', 'Ana', 'A', 'other') x from t order by id",
         {},
         "X\nA\nother\nnone"},
        {"NVL", "select nvl(name, '?') n from t order by id", {}, "N\nAna\njosé\n?"},
        {"empty string literal is NULL", "select count(*) c from t where '' is null", {}, "C\n3"},
        {"|| skips NULL and prints 1.0 as 1",
         "select :n || ' - ' || name x from t where id = 1",
         {num("N", 1.0)},
         "X\n1 - Ana"},
        {"a bound number prints the same on every row",
         "select :n || '/' || id x from t order by id",
         {num("N", -0.5)},
         "X\n-.5/1\n-.5/2\n-.5/3"},
        {"|| of NULLs only is NULL", "select name || null x from t where id = 3", {}, "X\n"},
        {"numbers print without a leading zero",
         "select 'v' || amount x from t where id = 3",
         {},
         "X\nv-.5"},
        {"TO_CHAR with 09 leaves the sign blank",
         "select '(' || to_char(id, '09') || ')' x from t where id = 1",
         {},
         "X\n( 01)"},
        {"date range with + 0.99999 covers the whole last day",
         "select id from t where d between :d and to_date(:d) + 0.99999",
         {date("D", jan5)},
         "ID\n1"},
        {"LIKE is case-sensitive", "select count(*) c from t where name like 'a%'", {}, "C\n0"},
        {"UPPER knows accented letters", "select upper(name) u from t where id = 2", {}, "U\nJOSÉ"},
        {"ascending puts NULLs last", "select name from t order by name", {}, "NAME\nAna\njosé\n"},
        {"descending puts NULLs first",
         "select name from t order by name desc",
         {},
         "NAME\n\njosé\nAna"},
        {"bound text against a numeric column",
         "select name from t where id = :k",
         {txt("K", "2")},
         "NAME\njosé"},
        {"bound number against a text column",
         "select id from t where code = :c",
         {num("C", 12)},
         "ID\n1"},
        {"DECODE with a bound number 0",
         "select count(*) c from t where id = decode(:c, 0, id, :c)",
         {num("C", 0)},
         "C\n3"},
        {"DECODE with a bound number",
         "select count(*) c from t where id = decode(:c, 0, id, :c)",
         {num("C", 2)},
         "C\n1"},
        {"DECODE with a bound text",
         "select count(*) c from t where id = decode(:c, 0, id, :c)",
         {txt("C", "0")},
         "C\n3"},
        {"ROUND on the decimal value",
         "select round(amount, 2) r from t where id = 2",
         {},
         "R\n672.57"},
        {"SUBSTR from 0, past the end, from the end",
         "select substr('abc', 0, 2) a, substr('abc', 5) b, substr('abc', -2) c from dual",
         {},
         "A|B|C\nab||bc"},
        {"names: unquoted upper case, quoted as written",
         "select id, name nome, id \"Código\" from t where id = 1",
         {},
         "ID|NOME|Código\n1|Ana|1"},
        {"schema-qualified table and sub-query without alias",
         "select * from (select id from draxo.t where id < 3) order by id desc",
         {},
         "ID\n2\n1"},
        {"marker comments and wrapped sub-query",
         "SELECT * FROM (\nselect id \"Código\", name \"Descrição\" from t\n)\n/* Clausula WHERE "
         "*/\nWHERE "
         "Upper(\"Descrição\") LIKE '%JOS%' \n/* Clausula ORDER BY */\nORDER BY \"Código\"",
         {},
         "Código|Descrição\n2|josé"},
        {"dates print as dates", "select d from t where id = 1", {}, "D\n05/01/2024 10:00:00"},
        {"MAX of a date is a date", "select max(d) m from t", {}, "M\n06/01/2024 00:00:00"},
        {"union whose first branch is NULL keeps the date",
         "select x from (select null x from dual union all select d from t where id = 1) where x "
         "is not null",
         {},
         "X\n05/01/2024 10:00:00"},
        {"correlated scalar sub-query",
         "select id, (select count(*) from u where u.t_id = t.id) n from t order by id",
         {},
         "ID|N\n1|2\n2|0\n3|0"},
        {"division gives decimals", "select 7 / 2 q from dual", {}, "Q\n3.5"},
        {"NVL2 and COALESCE",
         "select nvl2(name, 'y', 'n') a, coalesce(name, code, 'z') b from t order by id",
         {},
         "A|B\ny|Ana\ny|josé\nn|7"},
        {"bound empty text is NULL",
         "select count(*) c from t where :s is null",
         {txt("S", "")},
         "C\n3"},
        {"|| prints dates in the session's format",
         "select 'em ' || d x from t where id = 1",
         {},
         "X\nem 05-JAN-24"},
        {"TO_CHAR of a date",
         "select to_char(d, 'DD/MM/YYYY HH24:MI:SS') x from t where id = 1",
         {},
         "X\n05/01/2024 10:00:00"},
        {"TO_NUMBER and TO_CHAR of a number",
         "select to_number(code) + 1 n, to_char(amount) a from t where id = 1",
         {},
         "N|A\n13|1.5"},
        {"TRUNC and ROUND of numbers",
         "select trunc(amount) a, round(amount) b, trunc(672.565, 1) c from t where id = 2",
         {},
         "A|B|C\n672|673|672.5"},
        {"TRUNC and ROUND of dates",
         "select trunc(d) a, round(d) b, trunc(d, 'MM') c from t where id = 1",
         {},
         "A|B|C\n05/01/2024 00:00:00|05/01/2024 00:00:00|01/01/2024 00:00:00"},
        {"date arithmetic in days",
         "select d + 1 a, d - 0.5 b, d - to_date('01/01/2024', 'DD/MM/YYYY') c from t where id = 1",
         {},
         "A|B|C\n06/01/2024 10:00:00|04/01/2024 22:00:00|4.416666666666667"},
        {"explicit NULLS FIRST",
         "select name from t order by name nulls first",
         {},
         "NAME\n\nAna\njosé"},
        {"MINUS", "select id from t minus select t_id from u order by 1", {}, "ID\n2\n3"},
        {"LIKE has no escape character by default",
         "select count(*) c from dual where 'a\\b' like 'a\\%'",
         {},
         "C\n1"},
        {"GREATEST with a NULL is NULL",
         "select greatest(1, null, 3) g, least(2, 1) l from dual",
         {},
         "G|L\n|1"},
        {"string functions",
         "select lpad(id, 3, '0') a, replace(name, 'n', '') b, length(name) c, instr(name, 'a') i "
         "from t where id = 1",
         {},
         "A|B|C|I\n001|Aa|3|3"},
        {"TRIM to nothing is NULL",
         "select count(*) c from dual where trim('  ') is null",
         {},
         "C\n1"},
        {"DECODE over dates and NULL",
         "select decode(d, null, 'sem', 'com') x from t order by id",
         {},
         "X\ncom\ncom\nsem"},
        {"bound date",
         "select id from t where d >= :d order by id",
         {date("D", fixture::day(2024, 1, 6))},
         "ID\n2"},
        {"aggregates",
         "select count(distinct t_id) a, sum(id) b, max(label) c, min(id) d from u",
         {},
         "A|B|C|D\n2|33|orphan|10"},
        {"USER", "select count(*) c from dual where user is not null", {}, "C\n1"},
        {"SYSDATE is today",
         "select count(*) c from dual where sysdate > to_date('01/01/2024', 'DD/MM/YYYY')",
         {},
         "C\n1"},
        {"a quotient keeps Oracle's 40 digits",
         "select to_char(1 / 3) x from dual",
         {},
         "X\n.3333333333333333333333333333333333333333"},
        {"month functions",
         "select add_months(d, 1) a, last_day(d) b, months_between(d + 31, d) c from t where id = "
         "1",
         {},
         "A|B|C\n05/02/2024 10:00:00|31/01/2024 10:00:00|1"},
        {"EXTRACT and NEXT_DAY",
         "select extract(year from d) y, extract(day from d) dd, next_day(d, 'MONDAY') n from t "
         "where id = 1",
         {},
         "Y|DD|N\n2024|5|08/01/2024 10:00:00"},
        {"ADD_MONTHS keeps the month's end",
         "select add_months(to_date('31/01/2024', 'DD/MM/YYYY'), 1) a from dual",
         {},
         "A\n29/02/2024 00:00:00"},
        {"dates round at the 16th, at July and at noon",
         "select round(d, 'MM') a, round(d + 10, 'MM') b, round(d + 11, 'MM') b2, round(d, 'YYYY') "
         "c, round(d + 0.1, 'DD') e from t where id = 1",
         {},
         "A|B|B2|C|E\n01/01/2024 00:00:00|01/01/2024 00:00:00|01/02/2024 00:00:00|01/01/2024 "
         "00:00:00|06/01/2024 00:00:00"},
        {"rounding halves away from zero",
         "select round(-2.5) a, trunc(-2.5) b, ceil(-2.5) c, floor(-2.5) d from dual",
         {},
         "A|B|C|D\n-3|-2|-2|-3"},
        {"more text functions",
         "select initcap('ana maria') a, translate('abc-1', 'abc-', 'xy') b, chr(65) c, ascii('A') "
         "d, rtrim('xaa', 'a') e from dual",
         {},
         "A|B|C|D|E\nAna Maria|xy1|A|65|x"},
        {"NULLIF, SIGN and POWER",
         "select nullif(1, 1) a, sign(-3) b, power(2, 10) c from dual",
         {},
         "A|B|C\n|-1|1024"},
        {"MOD and ABS",
         "select mod(7, 3) a, mod(7, 0) b, abs(-2.5) c from dual",
         {},
         "A|B|C\n1|7|2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Caught for each case, so a statement that raises an error fails under its own name and
        // the remaining cases still run.
        try {
            EXPECT_EQ(run(c.sql, c.params), c.rows);
        } catch (const DbError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// The session's date language (set as each backend's ALTER SESSION sets it) names the months
// and days that dates print with and are read in.
TEST_P(Dialect, SessionDateLanguageNamesMonthsAndDays) {
    // Printed once before the change: a format kept with the statement keeps no language.
    const char* const printed = "select to_char(d, 'Day DD MON') a, 'x' || d b from t where id = 1";
    // Day is padded to nine characters, so Friday is followed by three blanks and then the
    // format's own blank. The || operator prints the date in the session's default format instead.
    EXPECT_EQ(run(printed), "A|B\nFriday    05 JAN|x05-JAN-24");
    setNls("NLS_DATE_LANGUAGE", "SPANISH");
    // A new text, so it is translated after the change. It also checks reading: the month name
    // enero must be understood by TO_DATE under the same setting.
    EXPECT_EQ(run("select to_char(d, 'Day DD MON') a, 'x' || d b, "
                  "to_date('5 enero 2024', 'DD MONTH YYYY') c from t where id = 1"),
              "A|B|C\nViernes   05 ENE|x05-ENE-24|05/01/2024 00:00:00");
    // Exactly the text that ran before the change, so a translation kept from then is used again
    // and must follow the new language.
    EXPECT_EQ(run(printed), "A|B\nViernes   05 ENE|x05-ENE-24");
}

// The session's date format prints the dates that become text without one, from the next
// statement on, the same statement included.
TEST_P(Dialect, SessionDateFormatPrintsDates) {
    // Covers both ways a date becomes text without a format of its own: joined by || and passed to
    // TO_CHAR alone.
    const char* const printed = "select 'x' || d a, to_char(d) b from t where id = 1";
    EXPECT_EQ(run(printed), "A|B\nx05-JAN-24|05-JAN-24");
    setNls("NLS_DATE_FORMAT", "DD/MM/YYYY HH24:MI");
    EXPECT_EQ(run(printed), "A|B\nx05/01/2024 10:00|05/01/2024 10:00");
    // The session's format reads as well as prints: TO_DATE without a format must accept 13:30
    // after the date, which the default format has no place for.
    EXPECT_EQ(run("select to_char(to_date('06/01/2024 13:30')) a from dual"),
              "A\n06/01/2024 13:30");
}

// LISTAGG prints its numbers and dates as the session's TO_CHAR prints them.
TEST_P(Dialect, ListaggPrintsWithTheSessionsCharacters) {
    // The first character is the decimal mark and the second the group separator, so 672.565
    // prints as 672,565.
    setNls("NLS_NUMERIC_CHARACTERS", ",.");
    setNls("NLS_DATE_FORMAT", "DD/MM/YYYY");
    // The separators differ from the decimal comma to keep the list readable. Only two dates
    // appear for three rows because LISTAGG leaves out the NULL one.
    EXPECT_EQ(run("select listagg(amount, '; ') within group (order by amount desc) a, "
                  "listagg(d, ' ') within group (order by d desc) b from t"),
              "A|B\n672,565; 1,5; -,5|06/01/2024 05/01/2024");
}

TEST_P(Dialect, ResultColumnsKeepTheirTypes) {
    RowCache rows;
    // The condition 1 = 0 gives no rows, so the types have to come from the statement and its
    // tables, not from the cells. MIN of a date must still be reported as a date.
    auto r = session->execute(
        "select d, min(d) over_min, amount, name, rowid from t where 1 = 0 group by d, amount, "
        "name, rowid",
        {}, &rows);
    // An ASSERT, because the lines below index the columns and would read past the end of a
    // shorter list.
    ASSERT_EQ(r.columns.size(), 5u);
    EXPECT_EQ(r.columns[0].type, FieldType::DateTime);
    EXPECT_EQ(r.columns[1].type, FieldType::DateTime);
    EXPECT_EQ(r.columns[2].type, FieldType::Float);
    EXPECT_EQ(r.columns[3].type, FieldType::String);
    EXPECT_EQ(r.columns[4].name, "ROWID");
}

TEST_P(Dialect, ErrorsNameTheProblem) {
    // The code is the number from Oracle's ORA- message, without prefix or leading zeros. The last
    // field is a piece of the message that must appear in it, such as the name at fault.
    struct Case {
        const char* name;
        const char* sql;
        int code;
        const char* mentions;
    };
    const Case cases[] = {
        {"misspelt quoted name is no string literal", "select \"Nome\" from t", 904, "\"Nome\""},
        {"unknown column", "select t.nope from t", 904, "NOPE"},
        {"unknown table", "select * from nosuch", 942, "does not exist"},
        {"unknown function", "select frobnicate(1) from dual", 904, "FROBNICATE"},
        {"ambiguous column", "select id from t, u", 918, "ambiguously"},
        {"a row its own child under CONNECT BY is a loop",
         "select id from t connect by prior id = id", 1436, "CONNECT BY loop"},
        {"a recursive WITH's cycle clause is refused by name",
         "with x (n) as (select 1 from dual union all select n from x) cycle n set c to 1 default "
         "0 select * from x",
         3001, "CYCLE"},
        {"a DISTINCT analytic aggregate is refused by name",
         "select count(distinct id) over () from t", 3001, "DISTINCT in an analytic"},
        {"a parenthesized join is refused by name",
         "select * from t left join (u join t t2 on t2.id = u.t_id) on u.t_id = t.id", 3001,
         "parenthesized join"},
        {"trailing semicolon", "select 1 from dual;", 911, "invalid character"},
        {"missing FROM", "select 1", 923, "FROM"},
        {"union branches of different width", "select 1, 2 from dual union all select 1 from dual",
         1789, "columns"},
        {"bad number in a numeric comparison", "select id from t where id = 'x'", 1722,
         "invalid number"},
        {"two tables outer-joined to each other",
         "select t.id from t, u where t.id(+) = u.t_id and u.t_id(+) = t.id", 1416, "each other"},
        {"(+) on both sides of one condition", "select t.id from t, u where t.id(+) = u.t_id(+)",
         1468, "only one outer-joined table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        // The message is filled in while the macro evaluates its arguments, before a failure
        // prints it. If the statement succeeds, the code is -1 and the text stays empty, so both
        // checks fail.
        EXPECT_EQ(errorCode(c.sql, &text), c.code) << text;
        // A fragment is enough, which leaves the backends free to word the rest of the message
        // differently.
        EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
    }
}

// A plant file that cannot grow says so in the server's words, not the engine's.
TEST_P(Dialect, AFullPlantFileSaysThereIsNoSpace) {
    // Null on the server, where the test is skipped, since the page limit belongs to SQLite.
    // SQLite does not lower that limit below the pages already in use, so asking for 1 freezes the
    // file at its present size.
    auto* file = dynamic_cast<SqliteConnection*>(session.get());
    if (!file) GTEST_SKIP() << "the embedded file's own limit";
    // The file may not grow beyond the pages it has: every new page is "disk full".
    ASSERT_EQ(sqlite3_exec(file->handle(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::string text;
    int code = 0;
    try {
        // Adds a row with a 30-character label, which the copies below multiply, so the free space
        // in the existing pages runs out sooner.
        session->execute("insert into u (id, t_id, label) values (99, 1, rpad('x', 30, 'x'))", {},
                         nullptr);
        // Each pass copies all of u into itself and doubles it. Ids are shifted by the current
        // maximum to stay unique: with 99 as the highest, 10 becomes 109. The expected end is the
        // DbError, which leaves the loop; 200 is just a bound in case it does not come.
        for (int k = 0; k < 200 && !code; ++k)
            session->execute(
                "insert into u (id, t_id, label) select id + (select max(id) from u), t_id, "
                "label from u",
                {}, nullptr);
    } catch (const DbError& e) {
        code = e.code();
        text = e.what();
    }
    EXPECT_EQ(code, 1653) << text;
    EXPECT_NE(text.find("no space left"), std::string::npos) << text;
    // Drops the rows added before the limit was reached, together with the transaction that the
    // inserts opened.
    session->rollback();
}

TEST_P(Dialect, DmlAndBlocks) {
    // Oracle allows DELETE without FROM. The row removed is the orphan, and the deletion stays
    // uncommitted for the steps that follow.
    EXPECT_EQ(session->execute("delete u where t_id = 9", {}, nullptr).rowsAffected, 1);
    EXPECT_TRUE(session->inTransaction()) << "DML opens the session's transaction";
    // A failing statement undoes what its block did before it.
    EXPECT_THROW(
        session->execute("BEGIN DELETE u WHERE id = 10; INSERT INTO u (id) VALUES (11); END;", {},
                         nullptr),
        DbError);
    // Two rows show how far the undo went: the block's deletion of id 10 is taken back, but the
    // earlier deletion of the orphan stands. Undoing the whole transaction would give 3, and
    // undoing nothing would give 1.
    EXPECT_EQ(run("select count(*) c from u"), "C\n2");
    EXPECT_EQ(
        session
            ->execute("BEGIN  DELETE u WHERE id = 10;  UPDATE t SET name = :n WHERE id = 3;END;",
                      {txt("N", "Zé")}, nullptr)
            .rowsAffected,
        2);
    // Sent as statement text, unlike the rollback() call above, and must end the transaction just
    // the same. All three rows of u are back afterwards, so the successful block is undone too.
    session->execute("ROLLBACK", {}, nullptr);
    EXPECT_FALSE(session->inTransaction());
    EXPECT_EQ(run("select count(*) c from u"), "C\n3");
    session->execute(
        "insert into t (id, name, d) values (4, 'Novo', to_date('31/12/2024', 'DD/MM/YYYY'))", {},
        nullptr);
    // The lower-case spelling must be recognised as well.
    session->execute("commit", {}, nullptr);
    EXPECT_EQ(run("select to_char(d, 'DD/MM/YYYY') x from t where id = 4"), "X\n31/12/2024");
}

TEST_P(Dialect, TranslatesEachTextOnce) {
    // The two runs differ in the value alone, so they must share one translation. The exact count
    // also requires that opening the session leaves nothing in the cache.
    run("select id from t where id = :k", {num("K", 1)});
    run("select id from t where id = :k", {num("K", 2)});
    EXPECT_EQ(cachedTranslations(), 1u);
    // The same text with the key bound as a string: the types of the parameters are part of what
    // identifies a translation, since a comparison with text may need a different one.
    run("select id from t where id = :k", {txt("K", "2")});
    EXPECT_EQ(cachedTranslations(), 2u) << "another parameter type is another translation";
}

// Each test above runs once for the file and once for the server, with the suffix File or Server
// in its name.
INSTANTIATE_TEST_SUITE_P(Backends, Dialect, fixture::kBackends, fixture::backendName);
