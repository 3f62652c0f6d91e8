// PKG_INCONSISTENCIA_CONTABIL (recording and resetting the inconsistencies of a failed online
// accounting) and the demo accounting routine PKG_CONTABIL_ONLINE.CONTABILIZA that fails with
// such inconsistencies.
#include <cmath>
#include <string>

#include "plantdb/dates.h"
#include "plantdb/sqlite/routines.h"
#include "plantdb/sqlite/sqlite_util.h"

namespace plantdb::routines {

namespace {

std::string companyText(double company) {
    const auto whole = wholeKey(company);
    return whole ? std::to_string(*whole) : std::to_string(company);
}

}  // namespace

// The demo plant's accounting setup is incomplete in a fixed way: companies whose code leaves
// remainder 1 when divided by 3 have three inconsistencies (on two dates, one with a long
// description of several lines), remainder 2 one, and remainder 0 none.
std::vector<PendingInconsistency> demoInconsistencies(std::int64_t company) {
    const double day = today();
    const std::int64_t key = company * 100000;
    std::vector<PendingInconsistency> all{
        {company, day, key + 1, "NF-E", "000012345",
         "Conta contábil não configurada para o CFOP 5101 (venda de produção do "
         "estabelecimento)."},
        {company, day - 1, key + 2, "NF-E", "000012340",
         "Lançamento sem contrapartida.\n"
         "A conta 1.1.03.001 - Clientes Nacionais não possui contrapartida para o histórico 101 "
         "(Venda de mercadorias).\n"
         "\n"
         "Verifique o cadastro de integração contábil da espécie NF-E, o plano de contas da "
         "empresa e os parâmetros da contabilização on-line antes de emitir novamente o "
         "documento. Caso o problema persista, informe o departamento de contabilidade."},
        {company, day, key + 3, "CT-E", "000000871",
         "Centro de custo inativo para a conta 3.1.01.002 - Fretes sobre Vendas."},
    };
    const std::size_t count = company % 3 == 1 ? 3 : company % 3 == 2 ? 1 : 0;
    all.resize(count);
    return all;
}

void gravaInconsistencia(sqlite3_context* context, int, sqlite3_value**) {
    guarded(context, [&] {
        Statement insert(sqlite3_context_db_handle(context),
                         "INSERT INTO INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, "
                         "ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        for (const PendingInconsistency& item : session(context).pendingInconsistencies()) {
            insert.bind(1, item.company).bind(2, item.date).bind(3, item.key);
            insert.bind(4, item.kind).bind(5, item.document).bind(6, item.description);
            insert.run();
        }
        sqlite3_result_null(context);
    });
}

void zeraInconsistencia(sqlite3_context* context, int, sqlite3_value**) {
    guarded(context, [&] {
        session(context).pendingInconsistencies().clear();
        sqlite3_result_null(context);
    });
}

void contabiliza(sqlite3_context* context, int, sqlite3_value** argv) {
    guarded(context, [&] {
        auto& pending = session(context).pendingInconsistencies();
        pending.clear();  // a new operation
        const auto company = numberArgument(argv[0]);
        if (!company) throw RoutineError{20101, "Empresa não informada."};

        Statement select(sqlite3_context_db_handle(context),
                         "SELECT 1 FROM EMPRESA WHERE CODIGO_EMPRESA = ?1");
        select.bind(1, *company);
        const auto key = wholeKey(*company);
        if (!key || !select.step())
            throw RoutineError{20101, "Empresa " + companyText(*company) + " não cadastrada."};

        pending = demoInconsistencies(*key);
        throw RoutineError{20100,
                           "CTB_ONLINE: Inconsistências na contabilização on-line da "
                           "empresa " +
                               companyText(*company) + "."};
    });
}

}  // namespace plantdb::routines
