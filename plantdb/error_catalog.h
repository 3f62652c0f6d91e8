#pragma once
// The error-message translation of the plant database: which Oracle error codes have a message
// for the user (stored in MENSAGEM_ERRO), and how a raw error text is read. Used by the routine
// PKG_ERRO.MENSAGEM_ERRO.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plantdb {

struct ErrorMessage {
    int code;             // Oracle error number: 1017 for ORA-01017
    const char* message;  // Portuguese text shown to the user (UTF-8)
};

// The catalogue loaded into MENSAGEM_ERRO when the schema is created.
std::span<const ErrorMessage> errorCatalog();

// First "ORA-nnnnn" (exactly five digits) in an error text.
struct OracleCode {
    int code = 0;
    std::size_t end = 0;  // offset just past the digits
};
std::optional<OracleCode> findOracleCode(std::string_view text);

// User-defined errors (raised by the plant's own PL/SQL) carry their message for the user.
constexpr bool isUserDefinedError(int code) { return code >= 20000 && code <= 20999; }

// The text of a user-defined error: what follows "ORA-2nnnn:" up to the end of that line or
// the next ORA- code of the error stack, trimmed.
std::string userErrorText(std::string_view text, const OracleCode& code);

// Message for an error that the catalogue does not know; it names the code (when there is one)
// for the support staff but repeats nothing else of the raw text.
std::string unknownErrorMessage(std::optional<int> code);

}  // namespace plantdb
