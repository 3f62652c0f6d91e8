#pragma once
// The parameter rule of SQL texts: a colon followed by a name starts a parameter anywhere
// outside quoted strings, comments included; "::" stands for one literal colon, starts no
// parameter and reaches the server as a single colon. Names may be digits (":1").

#include <string>
#include <vector>

namespace platform::db {

struct ParsedSql {
    std::vector<std::string> names;  // distinct (without regard to case), in order of first use
    std::string serverText;          // the text with each "::" made one ":"
};

ParsedSql parseParameters(const std::string& text);

}  // namespace platform::db
