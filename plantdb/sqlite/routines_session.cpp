// PKG_DRAXO (session company), SET_NLS_PARAMETERS and PERMISSAO_EMPRESA.
#include <cmath>
#include <cstring>

#include "plantdb/sqlite/routines.h"
#include "plantdb/sqlite/sqlite_util.h"

namespace plantdb::routines {

// NULL or empty text reaches setCompany as an empty optional. Text that is no number throws in
// numberArgument, before the session is touched.
void setEmpresa(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        session(context).setCompany(numberArgument(argv[0]));
        sqlite3_result_null(context);
    });
}

void getEmpresa(sqlite3_context* context, int, sqlite3_value**) {
    guarded(context, [&] {
        if (const auto company = session(context).company())
            resultNumber(context, *company);
        else
            sqlite3_result_null(context);
    });
}

// The date format that the module's texts and the server agree on. The dialect layer registers
// ora_nls_set on its connections; a bare connection has no NLS settings to change.
void setNlsParameters(sqlite3_context* context, int, sqlite3_value**) {
    guarded(context, [&] {
        sqlite3* db = sqlite3_context_db_handle(context);
        constexpr const char* kSql =
            "SELECT ora_nls_set('NLS_DATE_FORMAT', 'DD/MM/YYYY HH24:MI:SS')";
        sqlite3_stmt* probe = nullptr;
        // SQLite resolves function names while preparing, so this finds out whether ora_nls_set
        // exists without running it. Finalizing the null statement of a failed prepare does
        // nothing, so the error message is still there to read.
        const int rc = sqlite3_prepare_v2(db, kSql, -1, &probe, nullptr);
        sqlite3_finalize(probe);
        if (rc != SQLITE_OK && std::strstr(sqlite3_errmsg(db), "no such function")) {
            sqlite3_result_null(context);
            return;
        }
        // Reached after any other prepare failure as well: Statement then prepares the same text
        // again and throws the error.
        Statement(db, kSql).run();
        sqlite3_result_null(context);
    });
}

void permissaoEmpresa(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        const auto number = numberArgument(argv[0]);
        const auto company = number ? wholeKey(*number) : std::nullopt;
        if (!company) {
            sqlite3_result_int(context, 0);
            return;
        }
        Statement select(sqlite3_context_db_handle(context),
                         "SELECT 1 FROM USUARIO_EMPRESA WHERE NOME_USUARIO = ?1 "
                         "AND CODIGO_EMPRESA = ?2");
        select.bind(1, session(context).user()).bind(2, *company);
        sqlite3_result_int(context, select.step() ? 1 : 0);
    });
}

}  // namespace plantdb::routines
