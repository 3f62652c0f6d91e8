// PKG_ERRO.MENSAGEM_ERRO: the message a user sees for a raw database error text.
#include "plantdb/error_catalog.h"
#include "plantdb/sqlite/routines.h"
#include "plantdb/sqlite/sqlite_util.h"

namespace plantdb::routines {

namespace {

std::string messageFor(sqlite3* db, std::string_view text) {
    const auto code = findOracleCode(text);
    // A failure that is no database error (a missing folder, a bad number) already speaks to
    // the user: it goes through as it came. Only an empty text has nothing to show.
    if (!code) return text.empty() ? unknownErrorMessage(std::nullopt) : std::string(text);
    if (isUserDefinedError(code->code)) {
        std::string own = userErrorText(text, *code);
        return own.empty() ? unknownErrorMessage(code->code) : own;
    }
    Statement select(db, "SELECT MENSAGEM FROM MENSAGEM_ERRO WHERE CODIGO_ERRO = ?1");
    select.bind(1, std::int64_t{code->code});
    return select.step() ? select.text(0) : unknownErrorMessage(code->code);
}

}  // namespace

void mensagemErro(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        const auto text = textArgument(argv[0]);
        resultText(context, messageFor(sqlite3_context_db_handle(context),
                                       text.value_or(std::string_view())));
    });
}

}  // namespace plantdb::routines
