/*
 * Reads the text once, byte by byte, copying it to serverText and collecting parameter names on
 * the way. Quoted parts are copied untouched; parameters stay in serverText as written.
 */
#include "platform/db/param_text.h"

#include <cctype>

namespace platform::db {

namespace {

bool nameChar(unsigned char c) {
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters, so accented letters stay inside a
    // name.
    return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80;
}

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

ParsedSql parseParameters(const std::string& text) {
    ParsedSql out;
    out.serverText.reserve(text.size());
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            // A doubled quote closes the string and reopens it at once, so 'it''s :x' yields no
            // parameter.
            if (c == quote) quote = 0;
            out.serverText += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out.serverText += c;
            continue;
        }
        if (c != ':') {
            out.serverText += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == ':') {
            out.serverText += ':';
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && nameChar(static_cast<unsigned char>(text[j]))) ++j;
        // A colon with no name after it, as in "a := 1", is plain text.
        if (j > i + 1) {
            std::string name = text.substr(i + 1, j - i - 1);
            bool known = false;
            for (const std::string& n : out.names) known = known || sameName(n, name);
            if (!known) out.names.push_back(name);
        }
        out.serverText += text.substr(i, j - i);
        // Stops on the last byte copied, because the loop's ++i moves past it.
        i = j - 1;
    }
    return out;
}

}  // namespace platform::db
