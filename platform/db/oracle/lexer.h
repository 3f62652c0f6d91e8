#pragma once
// Tokenizer for the Oracle SQL and PL/SQL subset the module sends. Unquoted identifiers come
// out upper-cased (Oracle folds them); quoted identifiers keep their exact text. Comments are
// dropped. Positions are byte offsets into the statement text.

#include <string>
#include <vector>

namespace platform::db::oracle {

enum class Tok {
    Ident,   // text = folded name; quoted = was written in double quotes
    String,  // text = literal body with '' undone
    Number,  // text = as written
    Param,   // text = parameter name as written (":NAME" without the colon)
    Symbol,  // text = one of ( ) , . ; + - * / || = <> != ^= < > <= >= (+) := @
    End,
};

struct Token {
    Tok kind = Tok::End;
    std::string text;
    bool quoted = false;
    int pos = 0;

    bool is(const char* symbol) const { return kind == Tok::Symbol && text == symbol; }
    // Keyword test: an unquoted identifier with this (upper-case) text.
    bool kw(const char* word) const { return kind == Tok::Ident && !quoted && text == word; }
};

// Throws DbError (ORA-01756 unterminated string, ORA-01742 unterminated comment, ORA-00911
// invalid character, a NUL anywhere included, ...).
std::vector<Token> tokenize(const std::string& sql);

// Upper-cases ASCII letters and, for UTF-8 text, the Latin letters with accents the way the
// database folds unquoted identifiers.
std::string foldIdentifier(const std::string& name);

// The character that closes a q'x...x' text opened by `open`: a bracket's pair, else itself.
char quoteClosing(char open);

}  // namespace platform::db::oracle
