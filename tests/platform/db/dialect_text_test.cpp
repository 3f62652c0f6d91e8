// What each engine's dialect writes where the text itself is the point, beside the row tests
// that run the same statements on both engines: the join plan, the GROUP BY that primary keys
// reduce, LIKE without ESCAPE, and NUMBER comparisons and ordering (exact on the server,
// through the decimal functions on the embedded engine for values that may be long). And the
// one rule of the function table: every supported Oracle function is bound on both engines.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "oracle/memory_catalog.h"
#include "platform/db/oracle/functions.h"
#include "platform/db/oracle/translate.h"
#include "platform/db/postgresql/pg_dialect.h"
#include "platform/db/postgresql/pg_functions.h"
#include "platform/db/sqlite/function_bindings.h"
#include "platform/db/sqlite/sqlite_dialect.h"

using namespace platform::db;

namespace {

// Translates each Oracle statement once per dialect and compares the emitted SQL character by
// character; nothing is executed. A change of spacing, quoting, alias or join order therefore
// fails here even when the rows would stay the same.
TEST(DialectText, EachEngineWritesItsOwnSpelling) {
    // The expected texts are whole statements. Adjacent literals join into one string, so a space
    // at a break belongs to the text. The raw strings carry the delimiter x because a text such as
    // "COUNT(*)" holds a parenthesis followed by a quote, which would end an undelimited raw
    // string.
    struct Case {
        const char* name;
        const char* oracle;
        const char* sqlite;
        const char* postgresql;
    };
    // In the first case ENDERECO is written first but joins last, since its ON needs PALLET. A
    // comma binds looser than JOIN in PostgreSQL, so CROSS JOIN keeps the earlier tables visible
    // to a later ON. In the PESO case SQLite sorts any number below any blob, so comparing with a
    // blob literal splits the column: numbers get a direct comparison, blobs go through ora_cmp.
    // NULLS LAST is written out because SQLite would otherwise put NULL first in ascending order.
    const Case cases[] = {
        {"an outer join right after the table it names; inner items apart as each engine allows",
         "select p.id, e.rua from endereco e, camara c, pallet p where p.endereco_id = e.id(+)",
         R"x(SELECT "P"."ID" AS "ID", "E"."RUA" AS "RUA" FROM "CAMARA" AS "C", "PALLET" AS "P" )x"
         R"x(LEFT JOIN "ENDERECO" AS "E" ON ("P"."ENDERECO_ID" = "E"."ID"))x",
         R"x(SELECT "P"."ID" AS "ID", "E"."RUA" AS "RUA" FROM "CAMARA" AS "C" CROSS JOIN )x"
         R"x("PALLET" AS "P" LEFT JOIN "ENDERECO" AS "E" ON ("P"."ENDERECO_ID" = "E"."ID"))x"},
        {"a condition that rejects the NULL row makes the outer join an inner one",
         "select c.nome, e.rua from endereco e, camara c, pallet p "
         "where p.endereco_id = e.id(+) and e.camara_id = c.id",
         R"x(SELECT "C"."NOME" AS "NOME", "E"."RUA" AS "RUA" FROM "ENDERECO" AS "E", "CAMARA" AS )x"
         R"x("C", "PALLET" AS "P" WHERE ("E"."CAMARA_ID" = "C"."ID") AND ("P"."ENDERECO_ID" = )x"
         R"x("E"."ID"))x",
         R"x(SELECT "C"."NOME" AS "NOME", "E"."RUA" AS "RUA" FROM "ENDERECO" AS "E" CROSS JOIN )x"
         R"x("CAMARA" AS "C" CROSS JOIN "PALLET" AS "P" WHERE ("E"."CAMARA_ID" = "C"."ID") AND )x"
         R"x(("P"."ENDERECO_ID" = "E"."ID"))x"},
        {"GROUP BY leaves out what the pallet's key fixes where the engine allows it",
         "select p.id, p.status, count(*) from pallet p, lote l where l.pallet_id = p.id "
         "group by p.id, p.status",
         R"x(SELECT "P"."ID" AS "ID", "P"."STATUS" AS "STATUS", COUNT(*) AS "COUNT(*)" FROM )x"
         R"x("PALLET" AS "P", "LOTE" AS "L" WHERE ("L"."PALLET_ID" = "P"."ID") GROUP BY "P"."ID")x",
         R"x(SELECT "P"."ID" AS "ID", "P"."STATUS" AS "STATUS", COUNT(*) AS "COUNT(*)" FROM )x"
         R"x("PALLET" AS "P" CROSS JOIN "LOTE" AS "L" WHERE ("L"."PALLET_ID" = "P"."ID") GROUP BY )x"
         R"x("P"."ID", "P"."STATUS")x"},
        {"group functions of the lots alone: on the server the lots are grouped per pallet before "
         "the join, their own condition below it; the embedded engine keeps the join (its plan "
         "reads each pallet's lots in key order, faster there)",
         "select p.id, p.status, count(l.id) n, max(l.id) + 1 m from pallet p, lote l "
         "where l.pallet_id = p.id and l.id > 5 group by p.id, p.status",
         R"x(SELECT "P"."ID" AS "ID", "P"."STATUS" AS "STATUS", COUNT("L"."ID") AS "N", )x"
         R"x(ora_add(MAX("L"."ID"), 1) AS "M" FROM "PALLET" AS "P", "LOTE" AS "L" WHERE )x"
         R"x(("L"."PALLET_ID" = "P"."ID") AND ("L"."ID" > 5) GROUP BY "P"."ID")x",
         R"x(SELECT "P"."ID" AS "ID", "P"."STATUS" AS "STATUS", "L"."_a1" AS "N", ("L"."_a2" + )x"
         R"x(CAST(1 AS NUMERIC)) AS "M" FROM "PALLET" AS "P" CROSS JOIN (SELECT "L"."PALLET_ID" AS )x"
         R"x("PALLET_ID", COUNT("L"."ID") AS "_a1", MAX("L"."ID") AS "_a2" FROM "LOTE" AS "L" )x"
         R"x(WHERE ("L"."ID" > 5) GROUP BY "L"."PALLET_ID") AS "L" WHERE ("L"."PALLET_ID" = )x"
         R"x("P"."ID"))x"},
        {"LIKE without ESCAPE escapes nothing, though PostgreSQL's own LIKE escapes with a "
         "backslash",
         R"x(select 1 from pallet where status like 'A\%')x",
         R"x(SELECT 1 AS "1" FROM "PALLET" AS "PALLET" WHERE ("PALLET"."STATUS" LIKE 'A\%'))x",
         R"x(SELECT 1 AS "1" FROM "PALLET" AS "PALLET" WHERE ("PALLET"."STATUS" LIKE 'A\%' )x"
         R"x(ESCAPE ''))x"},
        {"a NUMBER that may be long: its short rows keep the index, long ones go through the "
         "decimal functions; the server compares and orders exactly",
         "select peso from pallet where peso > 1.5 order by 1",
         R"x(SELECT "PALLET"."PESO" AS "PESO" FROM "PALLET" AS "PALLET" WHERE (("PALLET"."PESO" > )x"
         R"x(ora_num('1.5') AND "PALLET"."PESO" < x'') OR ("PALLET"."PESO" >= x'' AND )x"
         R"x(ora_cmp("PALLET"."PESO", ora_num('1.5')) > 0)) ORDER BY )x"
         R"x(ora_sort_key("PALLET"."PESO") ASC NULLS LAST)x",
         R"x(SELECT "PALLET"."PESO" AS "PESO" FROM "PALLET" AS "PALLET" WHERE ("PALLET"."PESO" > )x"
         R"x(CAST('1.5' AS NUMERIC)) ORDER BY 1 ASC NULLS LAST)x"},
        {"MINUS, SYSDATE and a date moved by days",
         "select produzido + 1 from pallet minus select sysdate from dual",
         R"x(SELECT ora_date_add("PALLET"."PRODUZIDO", 1) AS "PRODUZIDO+1" FROM "PALLET" AS )x"
         R"x("PALLET" EXCEPT SELECT ora_sysdate() AS "SYSDATE" FROM (SELECT 'X' AS "DUMMY") AS )x"
         R"x("DUAL")x",
         R"x(SELECT ora_support.date_add("PALLET"."PRODUZIDO", 1) AS "PRODUZIDO+1" FROM "PALLET" )x"
         R"x(AS "PALLET" EXCEPT SELECT LOCALTIMESTAMP(0) AS "SYSDATE" FROM (SELECT 'X' AS )x"
         R"x("DUMMY") AS "DUAL")x"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message; the checks below are EXPECT, so a mismatch on one
        // engine still lets the other engine and the later cases run.
        SCOPED_TRACE(c.name);
        fixture::MemoryCatalog catalog = fixture::plantCatalog();
        // Holds no types, as no statement in the table has a bind variable.
        oracle::ParamTypes none;
        // The text is taken from the first step of the translation, so a case has to be a
        // statement whose SQL under test stands there.
        EXPECT_EQ(oracle::translate(c.oracle, catalog, none, sqlite::sqliteDialect()).steps[0].sql,
                  c.sqlite);
        EXPECT_EQ(oracle::translate(c.oracle, catalog, none, postgresql::pgDialect()).steps[0].sql,
                  c.postgresql);
    }
}

// Grouping the lots in a subquery below the join gives the same rows when each group is one pallet
// and no other join multiplies its lots. The cases keep or break such conditions, and the test
// looks for the subquery in the server's SQL. Not every refusal is about wrong rows: the status
// filter is refused for its cost.
TEST(DialectText, TheServerSumsOneTableBeforeTheJoinOnlyWhereTheRowsStayTheSame) {
    // A case must not read DUAL, which is written as a subquery too and would upset the search for
    // one in the SQLite text below.
    struct Case {
        const char* name;
        const char* oracle;
        bool lotsFirst;
    };
    // Two pallets of one status with 2 and 3 lots need one row counting 5, while counts per pallet
    // would give two rows. A pallet without lots needs COUNT 0, while an outer join to a grouped
    // subquery finds no row and gives NULL. A pallet matching two addresses and holding 3 lots
    // needs 6, while counting before the join gives 3. In the accepted (+) case l.id > 0 is not
    // true for the NULL row, so the join can be treated as an inner one.
    const Case cases[] = {
        {"the pallet's key fixes its row",
         "select p.id, count(l.id) from pallet p, lote l "
         "where l.pallet_id = p.id group by p.id",
         true},
        {"an address outer-joined on its key, grouped on too",
         "select p.id, e.rua, count(l.id) from pallet p, lote l, endereco e "
         "where l.pallet_id = p.id and p.endereco_id = e.id(+) group by p.id, e.rua",
         true},
        {"HAVING over the lots' count",
         "select p.id, count(l.id) from pallet p, lote l "
         "where l.pallet_id = p.id group by p.id having count(l.id) > 1",
         true},
        {"(+) on the lots, made an inner join by a condition on them",
         "select p.id, count(l.id) from pallet p, lote l where l.pallet_id(+) = p.id and l.id > 0 "
         "group by p.id",
         true},
        {"grouped on a column that does not fix the pallet: one group holds many pallets",
         "select p.status, count(l.id) from pallet p, lote l where l.pallet_id = p.id "
         "group by p.status",
         false},
        {"the lots outer-joined: COUNT over the empty side is 0, not NULL",
         "select p.id, count(l.id) from pallet p, lote l where l.pallet_id(+) = p.id group by p.id",
         false},
        {"COUNT(DISTINCT)",
         "select p.id, count(distinct l.id) from pallet p, lote l "
         "where l.pallet_id = p.id group by p.id",
         false},
        {"a group function reading the pallet too",
         "select p.id, sum(l.id + p.peso) from pallet p, lote l where l.pallet_id = p.id "
         "group by p.id",
         false},
        {"an address joined on a column that is not its key: several rows per pallet",
         "select p.id, count(l.id) from pallet p, lote l, endereco e where l.pallet_id = p.id "
         "and e.camara_id = p.endereco_id group by p.id",
         false},
        {"a filter of the pallets: few may be left, cheaper joined first",
         "select p.id, count(l.id) from pallet p, lote l where l.pallet_id = p.id "
         "and p.status = 'C' group by p.id",
         false},
        {"a routine's condition on the pallet",
         "select p.id, count(l.id) from pallet p, lote l "
         "where l.pallet_id = p.id and p.id = pkg_draxo.get_empresa group by p.id",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::MemoryCatalog catalog = fixture::plantCatalog();
        oracle::ParamTypes none;
        const std::string sql =
            oracle::translate(c.oracle, catalog, none, postgresql::pgDialect()).steps[0].sql;
        // The end of the subquery is the marker: its GROUP BY on the lots' PALLET_ID, then the
        // closing parenthesis and the alias L. The GROUP BY of a plain join is not followed by
        // that alias, so it cannot match.
        EXPECT_EQ(sql.find(R"x(GROUP BY "L"."PALLET_ID") AS "L")x") != std::string::npos,
                  c.lotsFirst)
            << sql;
        // The embedded engine keeps the join whatever the statement.
        EXPECT_EQ(oracle::translate(c.oracle, catalog, none, sqlite::sqliteDialect())
                      .steps[0]
                      .sql.find("(SELECT"),
                  std::string::npos);
    }
}

// Checks in both directions: each supported function is looked up in the two binding tables, then
// each binding is looked up among the names collected on the way. A function added in one place
// alone fails in one of the loops.
TEST(FunctionTable, EverySupportedFunctionIsBoundOnBothEngines) {
    std::set<std::string> supported;
    for (const oracle::OracleFunction& f : oracle::supportedFunctions()) {
        SCOPED_TRACE(f.name);
        supported.insert(f.name);
        // An entry listed as supported may not carry the unsupported mark as well.
        EXPECT_FALSE(f.unsupported);
        const sqlite::SqliteBinding* s = sqlite::findSqliteBinding(f.name);
        // ASSERT, as the next line dereferences the pointer; a missing binding therefore ends the
        // test, and the functions after it go unchecked in that run.
        ASSERT_NE(s, nullptr) << "not bound on the embedded engine";
        // An SQLite binding can be filled in two ways, by write or by sqlName, and one of them is
        // enough; a server binding must have write.
        EXPECT_TRUE(s->write || s->sqlName) << "the embedded binding writes nothing";
        const postgresql::PgFunction* p = postgresql::findPgFunction(f.name);
        ASSERT_NE(p, nullptr) << "not bound on the server";
        EXPECT_NE(p->write, nullptr);
    }
    // A binding of a name the table does not carry would never be reached.
    for (const sqlite::SqliteBinding& b : sqlite::sqliteBindings())
        EXPECT_TRUE(supported.count(b.name)) << b.name << " is bound on the embedded engine only";
    for (const postgresql::PgFunction& f : postgresql::pgFunctions())
        EXPECT_TRUE(supported.count(f.name)) << f.name << " is bound on the server only";
}

}  // namespace
