#pragma once
// Oracle's regular expressions (POSIX extended syntax with Perl's \d \s \w classes, lazy
// quantifiers and back-references) rewritten for the advanced regular expressions (ARE),
// the engine both backends run: Tcl's library on the embedded one, the server's own regexp_*
// functions on PostgreSQL. Oracle's rules that the engine does not share are bridged here, once
// for both: a backslash inside a bracket expression is a plain character, `.` stops at a newline
// unless the match parameter says `n`, `x` drops the pattern's white space (the engine's own
// expanded mode would also read `#` as a comment), an escape the engine does not know stands
// for the character itself. A malformed pattern is refused with Oracle's code before the engine
// sees it.
//
//   MatchOptions o = readMatchParameter("in");            // ORA-01760 for an unknown letter
//   TranslatedPattern p = translatePattern("^\\d+$", o);   // ORA-12725..12729, ORA-12722
//   engine.compile(p.pattern, o.ignoreCase, o.multiLine); // newline-sensitive anchors for `m`

#include <span>
#include <string>
#include <string_view>

namespace platform::db::oracle {

// A match parameter read; several letters combine, the last of conflicting ones wins.
struct MatchOptions {
    bool ignoreCase = false;  // i (c: case-sensitive)
    bool dotAll = false;      // n: `.` matches a newline too
    bool multiLine = false;   // m: ^ and $ also match at the ends of each line
    bool extended = false;    // x: white space in the pattern is ignored
};

// An empty text (Oracle's NULL) gives the defaults; ORA-01760 for a letter other than i c n m x.
MatchOptions readMatchParameter(std::string_view letters);

struct TranslatedPattern {
    std::string pattern;  // the advanced regular expression, UTF-8
    int groups = 0;       // its capturing sub-expressions
};

// Oracle's pattern (UTF-8, not empty) as the engine's. Throws DbError: ORA-12725 unmatched
// parentheses, ORA-12726 unmatched bracket, ORA-12727 invalid back reference, ORA-12728
// invalid range, ORA-12729 invalid character class, ORA-12722 anything else malformed (a
// quantifier with nothing to repeat, a broken interval, a trailing backslash).
TranslatedPattern translatePattern(std::string_view oracle, const MatchOptions& options);

// In a replacement text of REGEXP_REPLACE \1..\9 are the groups, \\ is one backslash and any
// other backslash is itself. The same text as the server's regexp_replace reads it (where \& is
// the whole match).
std::string serverReplacement(std::string_view oracle);

// The length of the UTF-8 character at byte `i` and its code point; a byte that starts no
// character is one of its own (its value the code point).
size_t utf8Character(std::string_view s, size_t i, char32_t& code);

// Oracle's words for each code the rules above raise (ORA-01760, ORA-12722..12729), for the
// server's own copy of the rules (a pattern that is no literal is rewritten on the server).
struct RegexpError {
    int code;
    const char* text;
};
std::span<const RegexpError> regexpErrors();

// The error of an invalid pattern that the engine found and the checks above did not: ORA-12722.
[[noreturn]] void regexpInternalError();

}  // namespace platform::db::oracle
