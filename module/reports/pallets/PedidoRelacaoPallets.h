#pragma once
// The request of the general pallet list: what the filter window's controls hold, as a plain
// value, with its validation. The window fills one from its controls; the batch mode from the
// command line's options. Neither needs the other.
//
//   PedidoRelacaoPallets pedido;            // the window's defaults
//   pedido.produto = 12;
//   pedido.producao = Intervalo{QDate(2024, 1, 1), QDate(2024, 1, 31)};
//   ValidacaoPedido v = validaPedido(pedido, consultaDescricaoNoBanco);
//   if (!v.ok()) ... v.mensagem ...
//
// No database access except through the lookup function handed to validaPedido.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace module {

// A date range, both days counted in full.
struct Intervalo {
    QDate inicial;
    QDate final_;
};

struct PedidoRelacaoPallets {
    double empresa = 0;    // CODIGO_EMPRESA; 0 is the "<Todas>" row
    QString textoEmpresa;  // the company list's shown text of that code, "(01) NAME"
    double produto = 0;    // 0 or less: every product
    double camara = 0;     // 0 or less: every chamber
    int status = 3;        // index into statusItens(): COMPLETO, INCOMPLETO, VAGO, TODOS
    std::optional<Intervalo> producao;  // set: "Data Produção" ticked
    std::optional<Intervalo> validade;  // set: "Data Validade" ticked
    std::optional<QString> rua;         // set: "Rua" ticked; the text as typed
    std::optional<QString> estante;
    std::optional<QString> nivel;
    QString opcao = QStringLiteral("F");  // "D" by production and validity date, "F" validity range
    QString enderecos = QStringLiteral("A");  // "A" allocated addresses only, "T" all
    bool ativas = true;                       // "Listar apenas Etiquetas Ativas"
};

// The status list of the window, in its order.
const QStringList& statusItens();
// The items (caption, value) of the two option groups, in the window's order.
const std::vector<std::pair<QString, QString>>& itensOpcao();
const std::vector<std::pair<QString, QString>>& itensEnderecos();

// The "all" texts of the code fields.
QString todosProdutos();  // "<Todos>"
QString todasCamaras();   // "<Todas>"

// What the header shows for the product and the chamber: the description, or the "all" text.
struct Descricoes {
    QString produto = todosProdutos();
    QString camara = todasCamaras();
};

struct ValidacaoPedido {
    QString mensagem;  // the user's message; empty when the request is valid
    Descricoes descricoes;
    bool ok() const { return mensagem.isEmpty(); }
};

// The description of a code in `tabela` (column DESCRICAO where `chave` = codigo), or null when
// there is none. consultaDescricaoNoBanco asks Data_Base through GetValorCampo.
using ConsultaDescricao =
    std::function<QVariant(const QString& tabela, const QString& chave, double codigo)>;
QVariant consultaDescricaoNoBanco(const QString& tabela, const QString& chave, double codigo);

// Checks the request, in the window's order: product and chamber codes above 0 must exist
// (looked up with `consulta`; a null description counts as not registered), the date ranges must
// be valid dates with the first day not after the last, status and options must be of their
// lists. Returns the first failure's message, or the descriptions of the codes.
ValidacaoPedido validaPedido(const PedidoRelacaoPallets& pedido, const ConsultaDescricao& consulta);

// The window's messages.
QString mensagemProdutoNaoCadastrado();  // "Produto não cadastrado no Sistema!"
// "<nome> inválida!": a date of the range `nome` ("Data de Validade") that is no date.
QString mensagemDataInvalida(const char* nome);
QString mensagemCamaraNaoCadastrada();  // "Câmara não cadastrada no Sistema!"

}  // namespace module
