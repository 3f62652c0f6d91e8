/*
 * Rewrites one pattern in a single left-to-right pass and refuses a malformed one by throwing, so
 * a half-translated pattern never reaches the caller. Translator::run looks at the next byte and
 * hands it to the handler for an escape, a bracket, an interval or a literal; each handler moves
 * i_ past what it read and appends to out_. Two pieces of state link the handlers: quantifiable_
 * says whether a repeat may come next, and the lists of open and closed groups decide which
 * back-references are valid. The free functions read match parameters, step through UTF-8 and
 * adapt replacement texts without that state.
 */
#include "platform/db/oracle/regexp.h"

#include <cstring>
#include <vector>

#include "platform/db/db_error.h"

namespace platform::db::oracle {

namespace {

// refuse and regexpErrors both read this table, so a text changed here changes both the thrown
// message and the one handed out to callers.
const RegexpError kErrors[] = {
    {1760, "illegal argument for function"},
    {12722, "regular expression internal error"},
    {12725, "unmatched parentheses in regular expression"},
    {12726, "unmatched bracket in regular expression"},
    {12727, "invalid back reference in regular expression"},
    {12728, "invalid range in regular expression"},
    {12729, "invalid character class in regular expression"},
};

// A code without a row in the table ends as ORA-12722, so a new code needs its row before a caller
// may pass it.
[[noreturn]] void refuse(int code) {
    for (const RegexpError& e : kErrors)
        if (e.code == code) throw DbError::oracle(code, e.text);
    throw DbError::oracle(12722, "regular expression internal error");
}

// The characters are listed rather than left to the C library, so the locale has no say and the
// bytes from 0x80 up of a UTF-8 character are never taken for white space.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Serves one pattern only, since run moves the output away at its end. The pattern is held as a
// view, so its text must outlive the object.
class Translator {
  public:
    Translator(std::string_view in, const MatchOptions& o) : in_(in), options_(o) {}

    // Each branch must move i_ forward by at least one byte, or the loop would not end.
    TranslatedPattern run() {
        while (i_ < in_.size()) {
            const char c = in_[i_];
            // White space is dropped only between pieces: inside brackets and after a backslash it
            // stays. With `x`, "a b[ ]" becomes "ab[ ]".
            if (options_.extended && isSpace(c)) {
                ++i_;
                continue;
            }
            switch (c) {
                case '\\':
                    escape();
                    break;
                case '.':
                    ++i_;
                    atom(options_.dotAll ? "." : "[^\\n]");
                    break;
                case '[':
                    bracket();
                    break;
                case '(':
                    ++i_;
                    ++open_;
                    // Groups take their numbers at the opening parenthesis, as back-references
                    // count them. In ((a)b) the outer group is 1 and the inner 2, yet 2 is closed
                    // first.
                    ++result_.groups;
                    opened_.push_back(result_.groups);
                    out_ += '(';
                    quantifiable_ = false;
                    break;
                case ')':
                    ++i_;
                    // open_ equals the size of opened_ at each step, so this check also keeps
                    // opened_.back() from reading an empty vector.
                    if (open_ == 0) refuse(12725);
                    --open_;
                    closed_.push_back(opened_.back());
                    opened_.pop_back();
                    atom(")");
                    break;
                case '|':
                    ++i_;
                    out_ += '|';
                    // Nothing stands before the next piece to be repeated, so "a|*" is refused
                    // just as "(*" and "^*" are.
                    quantifiable_ = false;
                    break;
                case '^':
                case '$':
                    ++i_;
                    out_ += c;
                    quantifiable_ = false;
                    break;
                case '*':
                case '+':
                case '?':
                    ++i_;
                    quantifier(std::string(1, c));
                    break;
                case '{':
                    interval();
                    break;
                default:
                    literalCharacter();
                    break;
            }
        }
        if (open_ > 0) refuse(12725);
        result_.pattern = std::move(out_);
        return result_;
    }

  private:
    // The text must be one unit to the engine, because a quantifier that follows has to repeat all
    // of it.
    void atom(const std::string& text) {
        out_ += text;
        quantifiable_ = true;
    }

    // A character standing for itself outside a bracket expression.
    void literalCharacter() {
        char32_t code;
        const size_t n = utf8Character(in_, i_, code);
        atom(std::string(in_.substr(i_, n)));
        i_ += n;
    }

    void quantifier(const std::string& q) {
        if (!quantifiable_) refuse(12722);
        out_ += q;
        // A lazy quantifier: Perl's `?` after any of them.
        if (i_ < in_.size() && in_[i_] == '?') {
            out_ += '?';
            ++i_;
        }
        quantifiable_ = false;
    }

    // {m}, {m,}, {m,n}; a brace not followed by a digit is a plain character.
    void interval() {
        if (i_ + 1 >= in_.size() || !isDigit(in_[i_ + 1])) {
            // Only the brace is consumed and it is escaped, so "a{x" becomes "a\{x" and "{,3}" is
            // read as five literal characters' worth of ordinary text rather than a count.
            ++i_;
            atom("\\{");
            return;
        }
        size_t k = i_ + 1;
        auto number = [&] {
            long value = 0;
            while (k < in_.size() && isDigit(in_[k])) {
                value = value * 10 + (in_[k] - '0');
                // Tested after each digit, so the value never grows past 2559 and a long run of
                // digits cannot overflow it.
                if (value > 255) refuse(12722);  // beyond the engine's largest count
                ++k;
            }
            return value;
        };
        const long low = number();
        long high = low;
        if (k < in_.size() && in_[k] == ',') {
            ++k;
            // -1 stands for no upper bound, as in {2,}, and is left out of the check that the
            // bounds are in order.
            high = k < in_.size() && isDigit(in_[k]) ? number() : -1;
        }
        if (k >= in_.size() || in_[k] != '}' || (high >= 0 && high < low)) refuse(12722);
        const std::string q(in_.substr(i_, k + 1 - i_));
        i_ = k + 1;
        quantifier(q);
    }

    void escape() {
        if (i_ + 1 >= in_.size()) refuse(12722);
        const char c = in_[i_ + 1];
        i_ += 2;
        if (isDigit(c)) {
            const int n = c - '0';
            bool done = false;
            // A group can be named only once it is closed, so "(a\1)" is refused. One digit is
            // read, so "\12" means group 1 followed by the character 2.
            for (int g : closed_) done = done || g == n;
            if (n == 0 || !done) refuse(12727);
            // In parentheses, so that a digit after it is not read as part of its number.
            atom(std::string("(?:\\") + c + ")");
            return;
        }
        switch (c) {
            case 'd':
            case 'D':
            case 's':
            case 'S':
            case 'w':
            case 'W':
                atom(std::string("\\") + c);
                return;
            case 'A':
                out_ += "\\A";
                quantifiable_ = false;
                return;
            case 'z':
                // The engine's \Z matches at the very end of the text alone, which is what \z asks
                // for; the looser \Z below therefore needs a lookahead.
                out_ += "\\Z";
                quantifiable_ = false;
                return;
            case 'Z':  // the end, or before a newline that ends the text
                out_ += "(?=\\n?\\Z)";
                quantifiable_ = false;
                return;
            default:
                break;
        }
        // Any other escaped character is itself.
        --i_;
        // i_ is back on the escaped character here, so that a multi-byte one is copied whole.
        // Letters lose their backslash because the engine gives many escaped letters a meaning of
        // its own, while punctuation keeps it: "\q" becomes "q" and "\." stays.
        if (isAsciiAlnum(c) || static_cast<unsigned char>(c) >= 0x80) {
            literalCharacter();
        } else {
            ++i_;
            atom(std::string("\\") + c);
        }
    }

    // [...]: a backslash in it is a plain character; classes are checked by name.
    void bracket() {
        out_ += '[';
        ++i_;
        if (i_ < in_.size() && in_[i_] == '^') {
            out_ += '^';
            ++i_;
        }
        // A closing bracket right after "[" or "[^" is a member of the set, so "[]a]" matches "]"
        // or "a".
        bool first = true;
        bool afterRange = false;
        for (;;) {
            if (i_ >= in_.size()) refuse(12726);
            const char c = in_[i_];
            if (c == ']' && !first) {
                ++i_;
                break;
            }
            first = false;
            if (c == '[' && i_ + 1 < in_.size() &&
                (in_[i_ + 1] == ':' || in_[i_ + 1] == '=' || in_[i_ + 1] == '.')) {
                const char kind = in_[i_ + 1];
                const std::string close{kind, ']'};
                const size_t end = in_.find(close, i_ + 2);
                if (end == std::string_view::npos) refuse(12726);
                const std::string_view name = in_.substr(i_ + 2, end - i_ - 2);
                if (kind == ':' && !knownClass(name)) refuse(12729);
                out_ += in_.substr(i_, end + 2 - i_);
                i_ = end + 2;
                // A class is no end of a range.
                if (i_ + 1 < in_.size() && in_[i_] == '-' && in_[i_ + 1] != ']') refuse(12728);
                afterRange = false;
                continue;
            }
            // The end of one range cannot start another: "[a-c-e]" is refused, while the last
            // hyphen of "[a-c-]" is a plain character.
            if (c == '-' && afterRange && i_ + 1 < in_.size() && in_[i_ + 1] != ']') refuse(12728);
            char32_t low;
            const size_t n = utf8Character(in_, i_, low);
            const std::string lowText(in_.substr(i_, n));
            i_ += n;
            afterRange = false;
            if (i_ + 1 < in_.size() && in_[i_] == '-' && in_[i_ + 1] != ']') {
                if (in_[i_ + 1] == '[' && i_ + 2 < in_.size() && in_[i_ + 2] == ':') refuse(12728);
                char32_t high;
                const size_t m = utf8Character(in_, i_ + 1, high);
                // The ends are compared by code point, not by byte, so ranges of multi-byte
                // characters are ordered correctly and "[z-a]" is refused.
                if (high < low) refuse(12728);
                out_ += plain(lowText) + "-" + plain(std::string(in_.substr(i_ + 1, m)));
                i_ += 1 + m;
                afterRange = true;
                continue;
            }
            // The engine reads escapes inside brackets, so a backslash is doubled: "[\d]" becomes
            // "[\\d]", a backslash or the letter d.
            out_ += plain(lowText);
        }
        out_ += ']';
        quantifiable_ = true;
    }

    // A character inside brackets as the engine reads it literally.
    static std::string plain(const std::string& ch) { return ch == "\\" ? "\\\\" : ch; }

    // Names are matched exactly in lower case, so [[:ALPHA:]] raises ORA-12729.
    static bool knownClass(std::string_view name) {
        static const char* const classes[] = {"alpha", "alnum", "digit",  "lower",
                                              "upper", "space", "punct",  "print",
                                              "graph", "cntrl", "xdigit", "blank"};
        for (const char* k : classes)
            if (name == k) return true;
        return false;
    }

    std::string_view in_;
    MatchOptions options_;
    size_t i_ = 0;
    std::string out_;
    TranslatedPattern result_;
    int open_ = 0;
    std::vector<int> opened_;  // numbers of the groups still open, innermost last
    std::vector<int> closed_;  // numbers of the groups a back-reference may name
    bool quantifiable_ = false;
};

}  // namespace

// The leading byte gives the length, and a character cut off or followed by a byte that continues
// nothing counts as one byte. `i` must lie inside the text. For C3 A9 the length is 2, the mask
// 0x7F >> 2 keeps 3, and 3 << 6 | 0x29 gives 0xE9.
size_t utf8Character(std::string_view s, size_t i, char32_t& code) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + n > s.size()) n = 1;
    code = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            code = b;
            return 1;
        }
        code = (code << 6) | (c & 0x3F);
    }
    return n;
}

MatchOptions readMatchParameter(std::string_view letters) {
    MatchOptions o;
    // Letters are applied in order, so "ic" ends case-sensitive and "ci" ignores case.
    for (char c : letters) {
        switch (c) {
            case 'i':
                o.ignoreCase = true;
                break;
            case 'c':
                o.ignoreCase = false;
                break;
            case 'n':
                o.dotAll = true;
                break;
            case 'm':
                o.multiLine = true;
                break;
            case 'x':
                o.extended = true;
                break;
            default:
                refuse(1760);
        }
    }
    return o;
}

TranslatedPattern translatePattern(std::string_view oracle, const MatchOptions& options) {
    return Translator(oracle, options).run();
}

std::string serverReplacement(std::string_view oracle) {
    std::string out;
    for (size_t i = 0; i < oracle.size(); ++i) {
        // At the last byte the zero stands for no next character and meets none of the tests, so a
        // trailing backslash is copied as it is.
        const char next = i + 1 < oracle.size() ? oracle[i + 1] : '\0';
        if (oracle[i] == '\\' && (next == '\\' || (next >= '1' && next <= '9'))) {
            out += oracle.substr(i, 2);
            ++i;
        } else if (oracle[i] == '\\' && next == '&') {
            // Only the backslash is doubled here and the ampersand follows on the next round, so
            // "\&" comes out as "\\&", a literal backslash and ampersand.
            out += "\\\\";  // the server's \& is the whole match
        } else {
            out += oracle[i];
        }
    }
    return out;
}

void regexpInternalError() { refuse(12722); }

// The span views a static array, so it stays valid for the whole run of the program.
std::span<const RegexpError> regexpErrors() { return kErrors; }

}  // namespace platform::db::oracle
