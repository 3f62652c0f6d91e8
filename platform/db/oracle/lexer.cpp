/*
 * Cuts a SQL statement into tokens in one pass from left to right and closes the list with a
 * Tok::End token. Each turn of the loop looks at the character at i, and the branch that
 * recognises it moves i past what it read. The order of the branches matters, because longer or
 * more special forms must be tried before the plain ones that begin with the same character.
 * Unquoted identifiers are folded to upper case, while quoted names, parameters and string bodies
 * keep their spelling. Token and error positions are byte offsets into the statement, counted from
 * 0. Text that fits no branch, or is not closed, ends the pass with a DbError.
 */
#include "platform/db/oracle/lexer.h"

#include <QString>

#include "platform/db/db_error.h"

namespace platform::db::oracle {

namespace {

// Bytes from 0x80 up belong to multi-byte UTF-8 characters. Accepting them all keeps such a letter
// whole inside one identifier. The parameter is unsigned because isalpha is undefined for a
// negative char.
bool isIdentStart(unsigned char c) { return std::isalpha(c) || c >= 0x80; }
// Digits, '_', '$' and '#' may continue an identifier but not start one, so a name that begins
// with an underscore has to be quoted.
bool isIdentChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80;
}

}  // namespace

// Only the four bracket kinds have a different closing character. Every other delimiter closes
// with itself, as in q'!text!'.
char quoteClosing(char open) {
    switch (open) {
        case '[':
            return ']';
        case '{':
            return '}';
        case '<':
            return '>';
        case '(':
            return ')';
        default:
            return open;
    }
}

// The byte-wise toupper is enough for a plain ASCII name, which is returned at once. A byte of
// 0x80 or more means letters that cannot be folded one byte at a time, so the work is done again
// by QString, from the untouched `name` and not from `out`.
std::string foldIdentifier(const std::string& name) {
    bool ascii = true;
    std::string out = name;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (ascii) return out;
    return QString::fromUtf8(name.c_str()).toUpper().toStdString();
}

std::vector<Token> tokenize(const std::string& sql) {
    std::vector<Token> out;
    const size_t n = sql.size();
    // SQLite and C strings stop at a NUL, so a statement carrying one would run cut short.
    if (size_t nul = sql.find('\0'); nul != std::string::npos)
        throw DbError::oracle(911, "invalid character: NUL (character code 0) in the statement",
                              static_cast<int>(nul));
    size_t i = 0;
    auto push = [&](Tok kind, std::string text, int pos, bool quoted = false) {
        out.push_back(Token{kind, std::move(text), quoted, pos});
    };
    while (i < n) {
        unsigned char c = sql[i];
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        // Comments are tested before symbols, as '-' and '/' are symbols too. The skip stops at
        // the newline, or at the end of the text when there is none, which is not an error here.
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            if (end == std::string::npos)
                throw DbError::oracle(1742, "comment not properly terminated", static_cast<int>(i));
            i = end + 2;
            continue;
        }
        const int pos = static_cast<int>(i);
        // N'...' is a national text, the same text here; q'x...x' (and Nq'x...x') quotes with a
        // delimiter of the writer's choice, a bracket closing with its pair.
        const size_t q = i + ((c == 'n' || c == 'N') ? 1 : 0);
        if (q + 2 < n && (sql[q] == 'q' || sql[q] == 'Q') && sql[q + 1] == '\'') {
            const char open = sql[q + 2];
            if (std::isspace(static_cast<unsigned char>(open)))
                throw DbError::oracle(1756, "quoted string not properly terminated", pos);
            const char close = quoteClosing(open);
            // The string ends only where the closing delimiter is directly followed by a quote;
            // either one alone is part of the text. For q'[a]b]' the scan passes the first bracket
            // and stops at the second, which gives a]b.
            size_t end = q + 3;
            while (end + 1 < n && !(sql[end] == close && sql[end + 1] == '\'')) ++end;
            if (end + 1 >= n)
                throw DbError::oracle(1756, "quoted string not properly terminated", pos);
            push(Tok::String, sql.substr(q + 3, end - (q + 3)), pos);
            i = end + 2;
            continue;
        }
        // Only the N is skipped and c is set to the quote, so the next branch reads the string as
        // a plain one. pos was taken earlier and still points at the N.
        if (q == i + 1 && q < n && sql[q] == '\'') {
            ++i;
            c = '\'';
        }
        if (c == '\'') {
            std::string body;
            ++i;
            for (;;) {
                if (i >= n)
                    throw DbError::oracle(1756, "quoted string not properly terminated", pos);
                // Two quotes in a row stand for one in the text, so 'it''s' becomes it's; a single
                // quote ends the string. For '' the loop ends at once, and a String token with
                // empty text is pushed.
                if (sql[i] == '\'') {
                    if (i + 1 < n && sql[i + 1] == '\'') {
                        body += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                body += sql[i++];
            }
            push(Tok::String, body, pos);
            continue;
        }
        if (c == '"') {
            size_t end = sql.find('"', i + 1);
            if (end == std::string::npos)
                throw DbError::oracle(1740, "missing double quote in identifier", pos);
            if (end == i + 1) throw DbError::oracle(1741, "illegal zero-length identifier", pos);
            // The name is kept as written and marked quoted, which lets a reader of the tokens
            // tell it from a folded name. The next double quote closes it, so the name cannot
            // contain one.
            push(Tok::Ident, sql.substr(i + 1, end - i - 1), pos, true);
            i = end + 1;
            continue;
        }
        // A leading dot starts a number only if a digit follows, as in .5; otherwise it is left
        // for the symbols, as in a.b.
        if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit((unsigned char)sql[i + 1]))) {
            size_t j = i;
            while (j < n && std::isdigit((unsigned char)sql[j])) ++j;
            // A dot followed by another dot is not taken into the number, so in 1..10 the number
            // ends after the 1.
            if (j < n && sql[j] == '.' && !(j + 1 < n && sql[j + 1] == '.')) {
                ++j;
                while (j < n && std::isdigit((unsigned char)sql[j])) ++j;
            }
            // The exponent is looked at with a separate index and joins the number only if a digit
            // follows the e and its optional sign. 1e5 is one number, while 1em gives the number 1
            // and the identifier EM.
            if (j < n && (sql[j] == 'e' || sql[j] == 'E')) {
                size_t k = j + 1;
                if (k < n && (sql[k] == '+' || sql[k] == '-')) ++k;
                if (k < n && std::isdigit((unsigned char)sql[k])) {
                    while (k < n && std::isdigit((unsigned char)sql[k])) ++k;
                    j = k;
                }
            }
            push(Tok::Number, sql.substr(i, j - i), pos);
            i = j;
            continue;
        }
        if (isIdentStart(c)) {
            size_t j = i;
            while (j < n && isIdentChar((unsigned char)sql[j])) ++j;
            // Keywords come out as Ident tokens as well; telling them apart is left to the reader
            // of the tokens.
            push(Tok::Ident, foldIdentifier(sql.substr(i, j - i)), pos);
            i = j;
            continue;
        }
        // The assignment ":=" is tried first, then a quoted parameter name, then a plain one. The
        // token's text leaves out the colon and the quotes, and the name is not folded, so :Id and
        // :ID stay different. Digits count as name characters, so :1 is a parameter named 1.
        if (c == ':') {
            if (i + 1 < n && sql[i + 1] == '=') {
                push(Tok::Symbol, ":=", pos);
                i += 2;
                continue;
            }
            size_t j = i + 1;
            if (j < n && sql[j] == '"') {
                size_t end = sql.find('"', j + 1);
                if (end == std::string::npos)
                    throw DbError::oracle(1740, "missing double quote in identifier", pos);
                push(Tok::Param, sql.substr(j + 1, end - j - 1), pos);
                i = end + 1;
                continue;
            }
            while (j < n && isIdentChar((unsigned char)sql[j])) ++j;
            if (j == i + 1) throw DbError::oracle(911, "invalid character", pos);
            push(Tok::Param, sql.substr(i + 1, j - i - 1), pos);
            i = j;
            continue;
        }
        // "( + )" becomes the single symbol "(+)". If the closing parenthesis does not follow, as
        // in (+5), i has not moved and the "(" is read as an ordinary symbol below.
        if (c == '(') {
            // The outer-join marker "(+)", blanks allowed inside.
            size_t j = i + 1;
            while (j < n && std::isspace((unsigned char)sql[j])) ++j;
            if (j < n && sql[j] == '+') {
                size_t k = j + 1;
                while (k < n && std::isspace((unsigned char)sql[k])) ++k;
                if (k < n && sql[k] == ')') {
                    push(Tok::Symbol, "(+)", pos);
                    i = k + 1;
                    continue;
                }
            }
        }
        // Two-character operators go before single ones, or "<=" would split into "<" and "=". At
        // the last character compare sees a shorter piece and finds no match, so it does not read
        // past the end.
        static const char* two[] = {"||", "<>", "!=", "^=", "<=", ">=", "=>"};
        bool matched = false;
        for (const char* s : two) {
            if (sql.compare(i, 2, s) == 0) {
                push(Tok::Symbol, s, pos);
                i += 2;
                matched = true;
                break;
            }
        }
        if (matched) continue;
        // '|', '!' and '^' are not in this list because they occur only in pairs such as "||" and
        // "!="; one standing alone falls through to ORA-00911.
        if (std::string("(),.;+-*/=<>@").find(static_cast<char>(c)) != std::string::npos) {
            push(Tok::Symbol, std::string(1, static_cast<char>(c)), pos);
            ++i;
            continue;
        }
        throw DbError::oracle(911, "invalid character", pos);
    }
    // The list is never empty, even for a blank statement. The end token's position is the length
    // of the text, so an error about a missing token can point just past the last character.
    out.push_back(Token{Tok::End, "", false, static_cast<int>(n)});
    return out;
}

}  // namespace platform::db::oracle
