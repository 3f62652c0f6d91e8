/* The batch export of the report module, version 1: the general pallet list written as PDF and
 * as an xlsx workbook without any window. Plain C, so that any host can call it through dlsym.
 *
 *   typedef int (*Lote)(const char* const*, int, const char*, const char*,
 *                       RelacaoPalletsProgressoV1, void*, char*, size_t);
 *   Lote lote = (Lote)dlsym(module, RELACAO_PALLETS_LOTE_V1);
 *   const char* filtros[] = {"produto=12", "status=COMPLETO"};
 *   char erro[1024];
 *   int rc = lote(filtros, 2, "/tmp/pallets.pdf", NULL, NULL, NULL, erro, sizeof erro);
 *
 * Call it after DBSync, on the thread that loaded the module; it needs the host's QApplication
 * (a QGuiApplication on the "offscreen" platform is enough) but no display. A later version gets
 * a new name; this one keeps its signature and meaning.
 */
#ifndef RELACAO_PALLETS_LOTE_H
#define RELACAO_PALLETS_LOTE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define RELACAO_PALLETS_LOTE_V1 "Ex_RelacaoGeralPalletsLote_v1"

/* The prefix of the session's values among the filters (see below). */
#define RELACAO_PALLETS_SESSAO "*BDE*"

/* Stages told to the progress function. */
enum {
    RELACAO_PALLETS_PAGINAS_CONTADAS =
        0, /* feito: pages counted so far; total: 0 until the count is done */
    RELACAO_PALLETS_PAGINAS_ESCRITAS = 1, /* feito of total PDF pages written */
    RELACAO_PALLETS_LINHAS_ESCRITAS = 2   /* feito of total workbook rows written */
};

/* Called as the run goes; returns 0 to stop it (nothing is written then), anything else to go on.
 */
typedef int (*RelacaoPalletsProgressoV1)(void* contexto, int etapa, int feito, int total);

/* Results. */
enum {
    RELACAO_PALLETS_OK = 0,
    RELACAO_PALLETS_PEDIDO_INVALIDO = 1, /* an option or value to correct; no file written */
    RELACAO_PALLETS_ERRO_DE_SAIDA = 2,   /* a file could not be written; the old one is intact */
    RELACAO_PALLETS_CANCELADO = 3, /* the progress function stopped the run; no file written */
    RELACAO_PALLETS_ERRO = 4       /* any other failure (database, module not synchronised) */
};

/* filtros: `quantidade` UTF-8 texts "name=value" with the names empresa, produto, camara, status,
 *   producao, validade, rua, estante, nivel, opcao, enderecos, ativas (see the host's --help);
 *   a name left out keeps the window's default. A host that writes no hand-over rows (its
 *   session may only read the plant) gives the session's values here instead, under the rows'
 *   names: "*BDE*SERVER NAME=...", "*BDE*USER NAME=...", "*BDE*LANGUAGE=2",
 *   "*BDE*DEFAULT COMPANY=1"; given, they replace the parameters DBSync read, as the rows would.
 * pdf, xlsx: UTF-8 paths of the outputs, NULL or empty for none; at least one is needed.
 * progresso: NULL for none; contexto is handed to it unchanged.
 * erro: receives the message of a failure (UTF-8, cut to tamanhoErro - 1 bytes, always
 *   terminated); may be NULL.
 * Returns one of the results above. No exception leaves the function. */
int Ex_RelacaoGeralPalletsLote_v1(const char* const* filtros, int quantidade, const char* pdf,
                                  const char* xlsx, RelacaoPalletsProgressoV1 progresso,
                                  void* contexto, char* erro, size_t tamanhoErro);

#ifdef __cplusplus
}
#endif

#endif
