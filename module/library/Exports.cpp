// The module's C entry points (Exports.h, RelacaoPalletsLote.h).

#include <QApplication>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "module/library/Exports.h"
#include "module/library/Library.h"
#include "module/library/RelacaoPalletsLote.h"
#include "module/reports/pallets/LoteRelacaoPallets.h"
#include "platform/report/report_error.h"

// The extern "C" part keeps the C++ compiler from mangling the name, so dlsym finds the function
// under its plain name; default visibility keeps it exported even when the library is built with
// hidden symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT HOST_CALL void DBSync(std::uintptr_t /*reserved*/, std::uintptr_t handle,
                             std::uintptr_t /*reserved*/) {
    module::dbSync(handle);
}

EXPORT HOST_CALL void Ex_F_RRelacaoGeralPallets(std::uintptr_t /*reserved*/, unsigned char modal) {
    module::openPalletReport(modal != 0);
}

// After this the module counts as not started, so a later DBSync runs the start-up again and
// creates new instances.
EXPORT HOST_CALL void LibExit() { module::libExit(); }

namespace {

// Cuts the message to the buffer: with tamanho 8 and a 20-byte message, 7 bytes are copied and
// erro[7] gets the terminator. The early return also keeps tamanho - 1 from wrapping round when
// the size is 0.
void copiaErro(const std::string& mensagem, char* erro, size_t tamanho) {
    if (!erro || tamanho == 0) return;
    const size_t n = std::min(mensagem.size(), tamanho - 1);
    std::memcpy(erro, mensagem.data(), n);
    erro[n] = '\0';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int Ex_RelacaoGeralPalletsLote_v1(
    const char* const* filtros, int quantidade, const char* pdf, const char* xlsx,
    RelacaoPalletsProgressoV1 progresso, void* contexto, char* erro, size_t tamanhoErro) {
    using platform::report::ProgressStep;
    // The filter parsing is inside the try as well, so that a bad filter becomes a result code
    // instead of an exception crossing the C boundary.
    try {
        module::OpcoesLote opcoes;
        QStringList sessao;  // "*BDE*NAME=value": the session's values, as hand-over rows
        for (int i = 0; i < quantidade; ++i) {
            const QString filtro = QString::fromUtf8(filtros[i]);
            const qsizetype igual = filtro.indexOf(u'=');
            // Rejects both a missing "=" (-1) and an empty name (0). For "produto=12" igual is 7,
            // giving "produto" and "12"; only the first "=" splits, so a value may contain more of
            // them.
            if (igual <= 0)
                throw module::ErroLote(QString::fromUtf8("Filtro sem nome=valor: %1").arg(filtro));
            // Only the prefix is cut off: "*BDE*LANGUAGE=2" goes on as the whole line
            // "LANGUAGE=2", the form useSessionValues expects.
            if (filtro.startsWith(QLatin1String(RELACAO_PALLETS_SESSAO)))
                sessao << filtro.mid(static_cast<qsizetype>(std::strlen(RELACAO_PALLETS_SESSAO)));
            else
                opcoes.emplace_back(filtro.left(igual), filtro.mid(igual + 1));
        }
        // Applied only after the whole list has parsed, so a malformed filter leaves the session's
        // parameters untouched, and before the export, because it releases and adopts the
        // connection again.
        if (!sessao.isEmpty()) module::useSessionValues(sessao);
        platform::report::Progress passo;
        if (progresso) {
            passo = [progresso, contexto](const ProgressStep& p) {
                if (p.stage == ProgressStep::Stage::Asking) return true;  // no dialog here
                const int etapa =
                    p.stage == ProgressStep::Stage::Counting  ? RELACAO_PALLETS_PAGINAS_CONTADAS
                    : p.stage == ProgressStep::Stage::Writing ? RELACAO_PALLETS_PAGINAS_ESCRITAS
                                                              : RELACAO_PALLETS_LINHAS_ESCRITAS;
                return progresso(contexto, etapa, p.page, p.pageCount) != 0;
            };
        }
        module::executaLote(opcoes, QString::fromUtf8(pdf ? pdf : ""),
                            QString::fromUtf8(xlsx ? xlsx : ""), passo);
        return RELACAO_PALLETS_OK;
    } catch (const module::ErroLote& e) {
        copiaErro(e.what(), erro, tamanhoErro);
        return RELACAO_PALLETS_PEDIDO_INVALIDO;
    } catch (const platform::report::Cancelled& e) {
        copiaErro(e.what(), erro, tamanhoErro);
        return RELACAO_PALLETS_CANCELADO;
    } catch (const platform::report::ReportError& e) {
        copiaErro(e.what(), erro, tamanhoErro);
        return RELACAO_PALLETS_ERRO_DE_SAIDA;
    } catch (const std::exception& e) {
        // Reached, for example, by the runtime_error that useSessionValues throws when no DBSync
        // came before.
        copiaErro(e.what(), erro, tamanhoErro);
        return RELACAO_PALLETS_ERRO;
    } catch (...) {
        copiaErro("unknown failure", erro, tamanhoErro);
        return RELACAO_PALLETS_ERRO;
    }
}

namespace {

// Start-up runs when the library is loaded into a process that already has its QApplication;
// otherwise the first DBSync runs it.
__attribute__((constructor)) void loadModule() { module::startup(); }

// If LibExit was not called, shutdown does its work first; once the QApplication is gone it does
// nothing.
__attribute__((destructor)) void unloadModule() { module::shutdown(); }

}  // namespace
