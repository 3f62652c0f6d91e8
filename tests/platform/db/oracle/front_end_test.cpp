// The Oracle front end alone: this program links the front-end library and no engine, so it
// builds only while the front end needs none. A catalog in memory and a dialect that writes a
// plain spelling stand in for an engine; what is checked is the front end's own work: name and
// type resolution, the server's refusals with their codes, and the shape of what it emits.
#include <gtest/gtest.h>

#include "memory_catalog.h"
#include "platform/db/db_error.h"
#include "platform/db/oracle/dictionary_views.h"
#include "platform/db/oracle/functions.h"
#include "platform/db/oracle/translate.h"
#include "platform/db/oracle/translation_cache.h"

using namespace platform::db;
using namespace platform::db::oracle;

namespace {

// Every engine-specific piece written as a visible tag, so the texts show what the emitter
// asked of the dialect and nothing else.
class PlainDialect : public Dialect {
  public:
    // The reference handed back must outlive the call, so the traits sit in a function-local
    // static. Its two tags, CROSS JOIN and ESC, turn up word for word in the expected texts below.
    const DialectTraits& traits() const override {
        static const DialectTraits t{.fromSeparator = " CROSS JOIN ", .likeWithoutEscape = " ESC"};
        return t;
    }
    // The index is written as it arrives, counting from 1. A parameter used twice keeps its index,
    // so two uses of :s both print $1.
    std::string placeholder(size_t index) const override { return "$" + std::to_string(index); }
    // Only the target type picks the tag; the source type is ignored. A text parameter compared
    // with a NUMBER column prints num($1), and a target that is neither Number nor Date falls
    // through to text.
    std::string convert(const std::string& value, SqlType, SqlType to) const override {
        return std::string(to == SqlType::Number ? "num"
                           : to == SqlType::Date ? "date"
                                                 : "text") +
               "(" + value + ")";
    }
    std::string decimalLiteral(const std::string& text) const override { return "dec" + text; }
    std::string negate(const std::string& n) const override { return "neg(" + n + ")"; }
    // The operands come as one flat list and the operator goes before each but the first: a, b and
    // c with + give (a + b + c), a single pair of parentheses round the whole.
    std::string arithmetic(const std::string& op,
                           const std::vector<std::string>& operands) const override {
        std::string out = "(";
        for (size_t k = 0; k < operands.size(); ++k) out += (k ? " " + op + " " : "") + operands[k];
        return out + ")";
    }
    // The type paired with each part is dropped, so a date or number inside a concatenation prints
    // bare, as PRODUZIDO does in cat(...), with no trace of a conversion.
    std::string concat(const std::vector<std::pair<std::string, SqlType>>& parts) const override {
        std::string out = "cat(";
        for (size_t k = 0; k < parts.size(); ++k) out += (k ? ", " : "") + parts[k].first;
        return out + ")";
    }
    std::string dateAdd(const std::string& d, const std::string& n, bool sub) const override {
        return (sub ? "dsub(" : "dadd(") + d + ", " + n + ")";
    }
    std::string dateDiff(const std::string& a, const std::string& b) const override {
        return "ddiff(" + a + ", " + b + ")";
    }
    std::string store(const std::string& v, int p, int s) const override {
        return "fit(" + v + ", " + std::to_string(p) + ", " + std::to_string(s) + ")";
    }
    std::string scalarSubquery(const std::string& q, const std::string&) const override {
        return "(" + q + ")";
    }
    std::string rowid(const std::string& alias) const override { return "rowid(" + alias + ")"; }
    // Adds no tag, so the expected texts cannot show whether the emitter asked for a typed value.
    std::string typedValue(const std::string& value, SqlType) const override { return value; }
    std::string user() const override { return "user()"; }
    std::string sysdate() const override { return "now()"; }
    std::string setOperator(const std::string& op) const override { return op; }
    std::string dictionarySource(const DictionaryView& view) const override {
        return std::string("dictionary ") + view.name;
    }
    // Hands the work to plainCall under the function's Oracle name. The arguments still go through
    // the emitter, which is how a NUMBER given to SUBSTR ends up as text(...) inside the call.
    std::string call(const OracleFunction& f, ArgEmitter& out, Expr& e) const override {
        return plainCall(f.name, f, out, e);
    }
    // A tilde after an operand shows that the emitter marked it as possibly long. A column
    // declared with a precision stays bare: e.id > 3 prints cmp("E"."ID" > 3).
    std::string compareNumbers(const std::string& op, const NumberOperand& a,
                               const NumberOperand& b) const override {
        return "cmp(" + a.sql + (a.mayBeLong ? "~" : "") + " " + op + " " + b.sql +
               (b.mayBeLong ? "~" : "") + ")";
    }
    // Unlike compareNumbers, this prints no tilde, so a change in an operand's mayBeLong flag
    // would go unnoticed in a BETWEEN text.
    std::string numberBetween(const NumberOperand& x, const NumberOperand& lo,
                              const NumberOperand& hi, bool negated) const override {
        return std::string(negated ? "notbetween(" : "between(") + x.sql + ", " + lo.sql + ", " +
               hi.sql + ")";
    }
    // The optional is filled for every expression, so whenever the emitter asks for a key the
    // ORDER BY term is wrapped, as with PESO.
    std::optional<std::string> longNumberSortKey(const std::string& n) const override {
        return "key(" + n + ")";
    }
    std::string castNumber(const std::string& v, int p, int s) const override {
        return "cast(" + v + ", " + std::to_string(p) + ", " + std::to_string(s) + ")";
    }
    std::string siblingKey(const std::string& n) const override { return "sibling(" + n + ")"; }
    // Each value is closed by a semicolon, the last one too: a and b give row(a;b;), and an empty
    // list gives row().
    std::string rowKey(const std::vector<std::string>& values) const override {
        std::string out = "row(";
        for (const std::string& v : values) out += v + ";";
        return out + ")";
    }
    std::string contains(const std::string& text, const std::string& part) const override {
        return "contains(" + text + ", " + part + ")";
    }
    std::string fail(const std::string& message) const override { return "fail(" + message + ")"; }
};

// Pairs the plant catalog with the plain dialect. GoogleTest builds a new fixture object for each
// test, so a schema version set in one test does not reach the next.
class FrontEnd : public ::testing::Test {
  protected:
    // Translates afresh on each call, without the cache. A refused statement leaves as a DbError,
    // which the caller has to catch if it wants the code.
    Translation run(const std::string& sql, const ParamTypes& types = {}) {
        return translate(sql, catalog_, types, dialect_);
    }
    fixture::MemoryCatalog catalog_ = fixture::plantCatalog();
    PlainDialect dialect_;
};

TEST_F(FrontEnd, EmitsThroughTheDialectOnly) {
    struct Case {
        const char* name;
        const char* oracle;
        const char* emitted;
    };
    // The emitted texts are compared whole, so quoting, parentheses and spacing count. A change to
    // a tag in PlainDialect or to a column in plantCatalog means changing the texts here as well.
    const Case cases[] = {
        {"(+) becomes a LEFT JOIN placed after the table it names; parameters numbered once",
         "select p.id, e.rua from pallet p, endereco e where p.endereco_id = e.id(+) "
         "and p.status = :s and p.status <> :s",
         "SELECT \"P\".\"ID\" AS \"ID\", \"E\".\"RUA\" AS \"RUA\" FROM \"PALLET\" AS \"P\" LEFT "
         "JOIN \"ENDERECO\" AS \"E\" ON (\"P\".\"ENDERECO_ID\" = \"E\".\"ID\") WHERE "
         "(\"P\".\"STATUS\" = $1) AND (\"P\".\"STATUS\" <> $1)"},
        {"inner FROM items are separated as the dialect says; ordering comparisons and "
         "BETWEEN of numbers go to the dialect, long ones marked",
         "select c.nome from camara c, endereco e where e.camara_id = c.id and e.id > 3 "
         "and c.id between 1 and 2",
         "SELECT \"C\".\"NOME\" AS \"NOME\" FROM \"CAMARA\" AS \"C\" CROSS JOIN \"ENDERECO\" AS "
         "\"E\" WHERE (\"E\".\"CAMARA_ID\" = \"C\".\"ID\") AND cmp(\"E\".\"ID\" > 3) AND "
         "between(\"C\".\"ID\", 1, 2)"},
        {"a NUMBER without precision may be long: ordered through the dialect's key",
         "select peso from pallet order by peso desc",
         "SELECT \"PALLET\".\"PESO\" AS \"PESO\" FROM \"PALLET\" AS \"PALLET\" ORDER BY "
         "key(\"PALLET\".\"PESO\") DESC NULLS FIRST"},
        {"implicit conversions, concatenation, dates and LIKE without ESCAPE",
         "select status || produzido || 1 from pallet where produzido + 1 > sysdate and "
         "status like 'A%'",
         "SELECT cat(\"PALLET\".\"STATUS\", \"PALLET\".\"PRODUZIDO\", 1) AS "
         "\"STATUS||PRODUZIDO||1\" FROM \"PALLET\" AS \"PALLET\" WHERE "
         "(dadd(\"PALLET\".\"PRODUZIDO\", 1) > now()) AND (\"PALLET\".\"STATUS\" LIKE 'A%' ESC)"},
        {"built-in functions through the neutral row's argument rule; routines by their name",
         "select substr(id, 1, 2), pkg_draxo.get_empresa from camara",
         "SELECT SUBSTR(text(\"CAMARA\".\"ID\"), 1, 2) AS \"SUBSTR(ID,1,2)\", get_empresa() AS "
         "\"GET_EMPRESA\" FROM \"CAMARA\" AS \"CAMARA\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Translation t = run(c.oracle);
        // Must stop the test on failure, since the next line indexes steps[0]. The cases after a
        // failed count are then not run, while a mere difference in text lets the loop go on.
        ASSERT_EQ(t.steps.size(), 1u);
        EXPECT_EQ(t.steps[0].sql, c.emitted);
    }
}

TEST_F(FrontEnd, ResultColumnsKeepTheirOracleTypes) {
    // The second branch gives its columns no alias, so the name D can only come from the first
    // branch, while the Date type can only come from max(produzido) in the second.
    Translation t =
        run("select null d, id from pallet union all select max(produzido), 1 from pallet "
            "order by 2");
    ASSERT_EQ(t.columns.size(), 2u);
    EXPECT_EQ(t.columns[0].name, "D");
    EXPECT_EQ(t.columns[0].type, SqlType::Date) << "a NULL first branch takes the next one's type";
    EXPECT_EQ(t.columns[1].type, SqlType::Number);
    // The statement writes :d but the lookup answers to D: parameter names reach this callback in
    // upper case. A name it does not know gets Unknown rather than an error.
    Translation p = run("select :d + 1 from dual", [](const std::string& name) {
        return name == "D" ? SqlType::Date : SqlType::Unknown;
    });
    EXPECT_EQ(p.columns[0].type, SqlType::Date) << "a bound date moved by days stays a date";
}

TEST_F(FrontEnd, RefusesAsTheServerDoes) {
    struct Case {
        const char* name;
        const char* oracle;
        int code;
    };
    // Each code is the number of the server's ORA error, without the prefix: 942 stands for
    // ORA-00942. Tables and columns not meant to be missing must exist in plantCatalog, or a case
    // would fail with 942 or 904 instead of its own code.
    const Case cases[] = {
        {"unknown table", "select 1 from nada", 942},
        {"unknown column is never a string", "select nada from pallet", 904},
        {"a column two tables have", "select id from pallet, camara", 918},
        {"a server function this layer does not carry out, by name",
         "select soundex(status) "
         "from pallet",
         3001},
        {"too many arguments", "select substr('a', 1, 2, 3) from dual", 909},
        {"not a GROUP BY expression", "select status, id from pallet group by status", 979},
        {"a date times a number", "select produzido * 2 from pallet", 932},
        {"markers on two tables",
         "select 1 from pallet p, endereco e, camara c "
         "where p.endereco_id(+) = e.id(+)",
         1468},
        {"a routine with arguments called without them", "begin pkg_draxo.get_empresa(1); end;",
         6550},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            run(c.oracle);
            // Reached only when translate returns normally. The failure is recorded without
            // leaving the loop, so the remaining cases still run; an exception other than DbError
            // would end the whole test.
            ADD_FAILURE() << "accepted: " << c.oracle;
        } catch (const DbError& e) {
            EXPECT_EQ(e.code(), c.code) << e.what();
        }
    }
}

TEST_F(FrontEnd, TheTranslationCacheKeysOnTextAndTypesAndStartsOverWithTheSchema) {
    int schemaChanges = 0;
    // The callback captures schemaChanges by reference, so the counter is declared before the
    // cache and outlives it.
    TranslationCache cache(catalog_, dialect_, 8, [&] { ++schemaChanges; });
    const std::string sql = "select id from pallet where id = :k";
    auto number = cache.get(sql, {{"K", FieldType::Integer, 1}});
    // Compares the handles that get returns, not their SQL: equality means the kept translation
    // was served again. The value changes from 1 to 2.5 as well, so values play no part in the
    // key.
    EXPECT_EQ(cache.get(sql, {{"K", FieldType::Float, 2.5}}), number)
        << "an integer and a float are both NUMBER: one translation";
    auto text = cache.get(sql, {{"K", FieldType::String, "7"}});
    EXPECT_NE(text, number) << "a text parameter converts: another translation";
    EXPECT_EQ(text->steps[0].sql,
              "SELECT \"PALLET\".\"ID\" AS \"ID\" FROM \"PALLET\" AS \"PALLET\" WHERE "
              "(\"PALLET\".\"ID\" = num($1))");
    // Three calls have left two entries, one for the NUMBER parameter and one for the text
    // parameter.
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(schemaChanges, 1) << "the first use reads the version";

    // Only the version number moves; the tables stay as they were. The new translation would read
    // the same as the old one, so the handle is what shows that it was made again.
    catalog_.setSchemaVersion(2);
    EXPECT_NE(cache.get(sql, {{"K", FieldType::Integer, 1}}), number);
    // Both earlier entries are gone and the statement just asked for is the one kept: 2 dropped, 1
    // added.
    EXPECT_EQ(cache.size(), 1u) << "translations of the old schema are dropped";
    EXPECT_EQ(schemaChanges, 2);
    // The refusal has to reach the caller through the cache as a DbError, and the entry already
    // there has to survive it.
    EXPECT_THROW(cache.get("select nada from pallet", {}), DbError);
    EXPECT_EQ(cache.size(), 1u) << "a refused statement is not kept";
}

}  // namespace
