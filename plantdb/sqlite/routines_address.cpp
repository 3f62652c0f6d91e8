// PKG_ENDERECO_ALMOXARIFADO.DADOS_ENDERECO: one part of a storage address.
#include <cmath>

#include "plantdb/sqlite/routines.h"
#include "plantdb/sqlite/sqlite_util.h"

namespace plantdb::routines {

namespace {

const std::optional<std::string>& chamberFormat(sqlite3* db, AddressMemo& memo,
                                                std::int64_t chamber) {
    if (const auto* known = memo.format(chamber)) return *known;
    Statement select(db, "SELECT FORMATO_ENDERECO FROM CAMARA WHERE ID_CAMARA = ?1");
    select.bind(1, chamber);
    memo.rememberFormat(chamber, select.step() ? select.optionalText(0) : std::nullopt);
    return *memo.format(chamber);
}

}  // namespace

void dadosEndereco(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        const auto chamber = numberArgument(argv[0]);
        const auto description = textArgument(argv[1]);
        const auto partName = textArgument(argv[2]);
        const auto part = partName ? addressPartByName(*partName) : std::nullopt;
        const auto chamberKey = chamber ? wholeKey(*chamber) : std::nullopt;
        if (!chamberKey || !description || !part) {
            sqlite3_result_null(context);
            return;
        }
        const std::int64_t chamberId = *chamberKey;

        sqlite3* db = sqlite3_context_db_handle(context);
        AddressMemo& memo = session(context).addressMemo();
        memo.dropIfStale(db);
        const AddressMemo::Entry* entry = memo.find(chamberId, *description);
        if (!entry) {
            const auto& format = chamberFormat(db, memo, chamberId);
            entry = &memo.remember(chamberId, *description,
                                   format ? splitAddress(*format, *description) : std::nullopt);
        }

        const std::optional<std::string>* value =
            *entry ? &(**entry)[static_cast<std::size_t>(*part)] : nullptr;
        if (value && *value)
            resultText(context, **value);
        else
            sqlite3_result_null(context);
    });
}

}  // namespace plantdb::routines
