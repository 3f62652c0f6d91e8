/*
 * Holds the choices a pallet list request may take and checks a request against them. The
 * validation resolves the product and chamber codes through the lookup function it is given, then
 * checks date ranges, status and options, stopping at the first failure. The resolved descriptions
 * travel back with the result, and mapeiaPedido uses them for the header without asking the
 * database again. The status, option and address lists serve both as the permitted values and as
 * the source of the printed captions.
 */
#include "module/reports/pallets/PedidoRelacaoPallets.h"

#include "module/data/U_DRAXO.h"

namespace module {

namespace {

// A range is checked only when its filter is in use.
QString validaIntervalo(const std::optional<Intervalo>& intervalo, const char* nome) {
    if (!intervalo) return {};
    // Validity comes before order, because comparing an invalid date would give a meaningless
    // answer or the wrong message.
    if (!intervalo->inicial.isValid() || !intervalo->final_.isValid())
        return mensagemDataInvalida(nome);
    // Equal days pass: 01/01 to 01/01 is a range of one day.
    if (intervalo->inicial > intervalo->final_)
        return QString::fromUtf8("%1 inicial maior que a final!").arg(QString::fromUtf8(nome));
    return {};
}

// Matches the stored value, not the caption, and is case-sensitive: "f" is refused where "F" is
// accepted.
bool temValor(const std::vector<std::pair<QString, QString>>& itens, const QString& valor) {
    for (const auto& item : itens)
        if (item.second == valor) return true;
    return false;
}

// The description of a code above 0; the "all" text for 0 or less; nullopt when not registered.
std::optional<QString> descricao(double codigo, const QString& tabela, const QString& chave,
                                 const QString& todos, const ConsultaDescricao& consulta) {
    // Returns before the lookup, so an unfiltered field costs no query.
    if (codigo <= 0) return todos;
    const QVariant valor = consulta(tabela, chave, codigo);
    if (valor.isNull() || !valor.isValid()) return std::nullopt;
    return valor.toString();
}

}  // namespace

// The position is the meaning: PedidoRelacaoPallets::status indexes this list, and mapeiaPedido's
// letters follow the same order. Reordering it changes what the default 3 selects.
const QStringList& statusItens() {
    static const QStringList itens = {QStringLiteral("COMPLETO"), QStringLiteral("INCOMPLETO"),
                                      QStringLiteral("VAGO"), QStringLiteral("TODOS")};
    return itens;
}

// The second member is also what mapeiaPedido binds as TIPO_DATA, so it must stay equal to the 'D'
// and 'F' the statement compares with.
const std::vector<std::pair<QString, QString>>& itensOpcao() {
    static const std::vector<std::pair<QString, QString>> itens = {
        {QString::fromUtf8("por Data de Produção e Validade"), QStringLiteral("D")},
        {QString::fromUtf8("por Faixa de Validade"), QStringLiteral("F")}};
    return itens;
}

const std::vector<std::pair<QString, QString>>& itensEnderecos() {
    static const std::vector<std::pair<QString, QString>> itens = {
        {QStringLiteral("Alocados"), QStringLiteral("A")},
        {QStringLiteral("Todos"), QStringLiteral("T")}};
    return itens;
}

QString todosProdutos() { return QStringLiteral("<Todos>"); }
QString todasCamaras() { return QStringLiteral("<Todas>"); }

QString mensagemDataInvalida(const char* nome) {
    return QString::fromUtf8("%1 inválida!").arg(QString::fromUtf8(nome));
}

QString mensagemProdutoNaoCadastrado() {
    return QString::fromUtf8("Produto não cadastrado no Sistema!");
}
QString mensagemCamaraNaoCadastrada() {
    return QString::fromUtf8("Câmara não cadastrada no Sistema!");
}

QVariant consultaDescricaoNoBanco(const QString& tabela, const QString& chave, double codigo) {
    return GetValorCampo(tabela, QStringLiteral("DESCRICAO"), chave, codigo);
}

ValidacaoPedido validaPedido(const PedidoRelacaoPallets& pedido,
                             const ConsultaDescricao& consulta) {
    ValidacaoPedido v;
    const std::optional<QString> produto =
        descricao(pedido.produto, QStringLiteral("DRAXO_VEN.PRODUTO"),
                  QStringLiteral("CODIGO_PRODUTO"), todosProdutos(), consulta);
    if (!produto) {
        v.mensagem = mensagemProdutoNaoCadastrado();
        return v;
    }
    const std::optional<QString> camara =
        descricao(pedido.camara, QStringLiteral("DRAXO_MAT.CAMARA"),
                  QStringLiteral("CODIGO_CAMARA"), todasCamaras(), consulta);
    if (!camara) {
        v.mensagem = mensagemCamaraNaoCadastrada();
        return v;
    }
    // Set before the remaining checks, so a request refused for its dates or options still carries
    // descriptions; only ok() tells whether it is valid.
    v.descricoes = Descricoes{*produto, *camara};
    // Both ranges are evaluated before the loop starts, but the production message wins when both
    // are wrong.
    for (const QString& erro : {validaIntervalo(pedido.producao, "Data de Produção"),
                                validaIntervalo(pedido.validade, "Data de Validade")}) {
        if (!erro.isEmpty()) {
            v.mensagem = erro;
            return v;
        }
    }
    // Keeps the status within 0 to 3. The chain reports one message even if several choices are
    // wrong.
    if (pedido.status < 0 || pedido.status >= statusItens().size())
        v.mensagem = QString::fromUtf8("Status inválido!");
    else if (!temValor(itensOpcao(), pedido.opcao))
        v.mensagem = QString::fromUtf8("Opção inválida!");
    else if (!temValor(itensEnderecos(), pedido.enderecos))
        v.mensagem = QString::fromUtf8("Opção de endereços inválida!");
    return v;
}

}  // namespace module
