// The two copies of the rules that rewrite Oracle's regular expressions for the engine: the front
// end's (literal patterns on both backends, every pattern on the embedded one) and the server
// script's ora_support.regexp_pattern (a pattern computed in a statement on the server). Each
// pattern must come out the same, or be refused with the same words.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "pg_fixture.h"
#include "platform/db/db_error.h"
#include "platform/db/oracle/regexp.h"

namespace {

namespace oracle = platform::db::oracle;

// The front end's rewriting: the engine's pattern and flags, or the error's text.
std::string frontEnd(const std::string& pattern, const std::string& letters) {
    try {
        const oracle::MatchOptions o = oracle::readMatchParameter(letters);
        const std::string flags = std::string(o.ignoreCase ? "i" : "c") + (o.multiLine ? "w" : "");
        return oracle::translatePattern(pattern, o).pattern + " / " + flags;
    } catch (const platform::db::DbError& e) {
        return e.what();
    }
}

class ServerRegexpRules : public ::testing::Test {
  protected:
    void SetUp() override {
        db = std::make_unique<fixture::PgDatabase>("");
        if (!db->available()) GTEST_SKIP() << fixture::PgDatabase::skipReason();
        conn = fixture::PgDatabase::connect(db->uri());
    }
    void TearDown() override {
        if (conn) PQfinish(conn);
    }

    std::string server(const std::string& pattern, const std::string& letters) {
        const char* values[] = {pattern.c_str(), letters.c_str()};
        PGresult* r = PQexecParams(conn,
                                   "SELECT ora_support.regexp_pattern($1, $2) || ' / ' || "
                                   "ora_support.regexp_flags($2)",
                                   2, nullptr, values, nullptr, nullptr, 0);
        std::string out;
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            out = PQgetvalue(r, 0, 0);
        else
            out = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
        PQclear(r);
        return out;
    }

    std::unique_ptr<fixture::PgDatabase> db;
    PGconn* conn = nullptr;
};

TEST_F(ServerRegexpRules, RewriteAsTheFrontEndDoes) {
    const std::pair<const char*, const char*> cases[] = {
        {"^\\d+\\.\\d{2}$", ""},
        {"a.b", ""},
        {"a.b", "n"},
        {"[\\]x-z[:alpha:]]", "i"},
        {"[]a-]", ""},
        {"[^]a]", "cim"},
        {"(a)(b)\\2\\10", ""},
        {"a b\t# c", "x"},
        {"\\A\\Z\\z\\e\\.\\ç", ""},
        {"a{2,3}?b{4}c{5,}*", ""},
        {"a{,3}b{x}", ""},
        {"[[.-.]-z][[=e=]]", ""},
        {"ação|[à-ú]+", "i"},
        {"(a", ""},
        {"a)", ""},
        {"[a", ""},
        {"[[:alpha:]", ""},
        {"(a\\1)", ""},
        {"\\0", ""},
        {"[a-c-e]", ""},
        {"[[:digit:]-z]", ""},
        {"[a-[:digit:]]", ""},
        {"[z-a]", ""},
        {"[[:word:]]", ""},
        {"+a", ""},
        {"a{3,2}", ""},
        {"a{256}", ""},
        {"a{2", ""},
        {"a\\", ""},
        {"a", "ig"},
    };
    for (const auto& [pattern, letters] : cases) {
        SCOPED_TRACE(std::string(pattern) + " with '" + letters + "'");
        EXPECT_EQ(server(pattern, letters), frontEnd(pattern, letters));
    }
}

// Random short patterns over the characters the rules care about.
TEST_F(ServerRegexpRules, RandomPatternsRewriteAsTheFrontEndDoes) {
    const std::string alphabet = "ab1290()[]{},-^$|.*+?\\:=dDwZz x\n";
    const char* const letters[] = {"", "n", "x", "im", "nx"};
    std::mt19937 random(20261218);
    for (int n = 0; n < 1500; ++n) {
        std::string pattern;
        const int length = 1 + static_cast<int>(random() % 9);
        for (int k = 0; k < length; ++k) pattern += alphabet[random() % alphabet.size()];
        const char* l = letters[random() % std::size(letters)];
        SCOPED_TRACE(pattern + " with '" + l + "'");
        ASSERT_EQ(server(pattern, l), frontEnd(pattern, l));
    }
}

}  // namespace
