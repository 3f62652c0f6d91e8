/*
 * Runs statement texts through parseParameters and checks both of its results: the parameter
 * names, in order of first appearance, and the text meant for the server. Quoted strings hide
 * their colons, comments do not.
 */
#include <gtest/gtest.h>

#include "platform/db/param_text.h"

using platform::db::parseParameters;

TEST(ParameterRule, NamesAndServerText) {
    struct Case {
        const char* name;
        const char* text;
        // Names keep the spelling of their first use: :a + :A + :b gives a and b.
        std::vector<std::string> params;
        const char* server;
    };
    // The server text differs from the input only in the double colon case, where ::INICIO becomes
    // :INICIO and yields no name.
    const Case cases[] = {
        {"plain names in order", "a = :X and b = :y", {"X", "y"}, "a = :X and b = :y"},
        {"repeated name is one parameter, any letter case",
         ":a + :A + :b",
         {"a", "b"},
         ":a + :A + :b"},
        {"numeric names", "where k = :1", {"1"}, "where k = :1"},
        {"double colon is a literal colon",
         "/*X(R) a = ::INICIO X(R)*/",
         {},
         "/*X(R) a = :INICIO X(R)*/"},
        {"names inside comments count",
         "/* :HIDDEN */ -- :LINE\n :SHOWN",
         {"HIDDEN", "LINE", "SHOWN"},
         "/* :HIDDEN */ -- :LINE\n :SHOWN"},
        {"quoted strings are skipped",
         "x = '10:30' and \"a:b\" = :P",
         {"P"},
         "x = '10:30' and \"a:b\" = :P"},
        {"colon without a name", "a := 1", {}, "a := 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parseParameters(c.text);
        EXPECT_EQ(parsed.names, c.params);
        EXPECT_EQ(parsed.serverText, c.server);
    }
}
