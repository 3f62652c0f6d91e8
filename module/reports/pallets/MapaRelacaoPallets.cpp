/*
 * Turns a validated request into a plain description of one report run, then carries that
 * description over to the query and the report. The first step decides which optional SQL blocks
 * are on, which parameters get which values and what the filter summary says, without touching
 * database or report. The second step applies those decisions in a fixed order: column mode,
 * blocks, parameters, captions. A filter left out keeps its block off, binds nothing and prints an
 * "all" text, so block, parameters and caption of one filter must be changed together.
 */
#include "module/reports/pallets/MapaRelacaoPallets.h"

#include <QDateTime>

#include "module/data/U_DRAXO.h"
#include "module/lookup/NumEdit.h"
#include "module/reports/pallets/LayoutRelacaoPallets.h"
#include "module/reports/pallets/StoredQueries.h"
#include "platform/report/report.h"

using platform::db::FieldType;

namespace module {

namespace {

// The capital MM is the month in Qt's format; mm would print minutes.
QString dia(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Searches by stored value and gives back the caption: "F" in itensOpcao() yields "por Faixa de
// Validade". A value outside the list gives an empty caption.
QString captionDe(const std::vector<std::pair<QString, QString>>& itens, const QString& valor) {
    for (const auto& [caption, v] : itens)
        if (v == valor) return caption;
    return {};
}

// The code as the numeric edit paints it (thousands separator), " - ", the description; the
// description alone for code 0.
QString codigoEDescricao(double codigo, const QString& descricao) {
    return codigo != 0 ? numedit::separatedText(codigo, 0) + QStringLiteral(" - ") + descricao
                       : descricao;
}

}  // namespace

// A code of 0 or less falls back to the session's company before the name is looked up.
QString autorDoRelatorio(double codigoEmpresa) {
    const double empresa = codigoEmpresa > 0 ? codigoEmpresa : GetEmpresa().toDouble();
    return GetValorCampo(QStringLiteral("DRAXO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                         QStringLiteral("CODIGO_EMPRESA"), empresa)
        .toString();
}

MapaRelacaoPallets mapeiaPedido(const PedidoRelacaoPallets& p, const Descricoes& descricoes) {
    MapaRelacaoPallets m;
    // Any value but "F" selects the other column mode; validaPedido has already limited the option
    // to "D" and "F".
    m.faixaValidade = p.opcao == QLatin1String("F");
    auto texto = [&m](const char* elemento, const QString& caption) {
        m.textos.emplace_back(QString::fromLatin1(elemento), caption);
    };
    auto parametro = [&m](const char* nome, FieldType tipo, QVariant valor) {
        m.parametros.push_back({QString::fromLatin1(nome), tipo, std::move(valor)});
    };
    // Named locals because Parte below keeps references to them while its loop runs.
    const QString todas = todasCamaras();
    const QString todos = todosProdutos();

    struct Datas {
        const std::optional<Intervalo>& intervalo;
        const char* bloco;
        const char* elemento;
        const char* inicial;
        const char* final_;
    };
    for (const Datas& d : {Datas{p.producao, "P_DATA_PRODUCAO", "ppTxtDataProducao",
                                 "DATA_PRODUCAO_INICIAL", "DATA_PRODUCAO_FINAL"},
                           Datas{p.validade, "P_DATA_VALIDADE", "ppTxtDataValidade",
                                 "DATA_VALIDADE_INICIAL", "DATA_VALIDADE_FINAL"}}) {
        // With no range the block stays off and its two parameters are not bound, so the statement
        // must not mention them outside that block.
        if (!d.intervalo) {
            texto(d.elemento, todas);
            continue;
        }
        m.blocos << QString::fromLatin1(d.bloco);
        texto(d.elemento,
              dia(d.intervalo->inicial) + QString::fromUtf8(" à ") + dia(d.intervalo->final_));
        parametro(d.inicial, FieldType::DateTime, d.intervalo->inicial.startOfDay());
        // Bound as the start of the last day; the statement adds 0.99999 of a day, 86,399.136
        // seconds, so 31/01 reaches 23:59:59 on 31/01.
        parametro(d.final_, FieldType::DateTime, d.intervalo->final_.startOfDay());
    }

    // Address parts: compared trimmed, printed as typed.
    struct Parte {
        const std::optional<QString>& valor;
        const char* bloco;
        const char* nome;
        const char* elemento;
        const QString& todos;
    };
    for (const Parte& a : {Parte{p.rua, "P_RUA", "RUA", "ppTxtRua", todas},
                           Parte{p.estante, "P_ESTANTE", "ESTANTE", "ppTxtEstante", todas},
                           Parte{p.nivel, "P_NIVEL", "NIVEL", "ppTxtNivel", todos}}) {
        if (!a.valor) {
            texto(a.elemento, a.todos);
            continue;
        }
        m.blocos << QString::fromLatin1(a.bloco);
        // The statement trims the address part it extracts, so the typed text must be trimmed too:
        // " 05 " has to be bound as "05" to match.
        parametro(a.nome, FieldType::String, a.valor->trimmed());
        texto(a.elemento, *a.valor);
    }

    m.listarAtivas = p.ativas;
    if (p.ativas) m.blocos << QStringLiteral("P_ATIVAS");
    // With "T" the block stays off, and pallets without an address can appear as well.
    if (p.enderecos == QLatin1String("A")) m.blocos << QStringLiteral("P_ALOCADOS");

    parametro("CODIGO_EMPRESA", FieldType::Float, p.empresa);
    parametro("CODIGO_PRODUTO", FieldType::Float, p.produto);
    parametro("CODIGO_CAMARA", FieldType::Float, p.camara);
    static const char* const kSituacao[] = {"C", "I", "A"};
    // Status "TODOS" binds an empty text, which the database takes as null.
    parametro(
        "STATUS", FieldType::String,
        p.status >= 0 && p.status < 3 ? QString::fromLatin1(kSituacao[p.status]) : QString(""));

    texto("ppTxtEmpresa", p.textoEmpresa);
    texto("ppTxtProduto", codigoEDescricao(p.produto, descricoes.produto));
    texto("ppTxtCamara", codigoEDescricao(p.camara, descricoes.camara));
    texto("pptxtsituacao", p.status >= 0 && p.status < statusItens().size()
                               ? statusItens().at(p.status)
                               : QString());
    texto("ppLblOpcao", captionDe(itensOpcao(), p.opcao));
    texto("ppLblListarEndereco",
          p.enderecos == QLatin1String("T") ? todos : captionDe(itensEnderecos(), p.enderecos));

    // Picks the half of the statement's UNION ALL that returns rows, and comes from the same
    // option as faixaValidade, so rows and columns agree.
    parametro("TIPO_DATA", FieldType::String, p.opcao);
    return m;
}

void aplicaMapa(const MapaRelacaoPallets& mapa, platform::db::Query& query,
                platform::report::Report& report) {
    modoColunas(report, mapa.faixaValidade);
    // Everything goes off first, so a block left on by an earlier run of the same query cannot
    // keep filtering this one.
    AtivaBlocosSQL(query, Q_RelatorioBlocks(), false);
    for (const QString& bloco : mapa.blocos) AtivaBlocosSQL(query, {bloco}, true);
    for (const ParametroRelatorio& p : mapa.parametros) {
        platform::db::Param& param = query.paramByName(p.nome);
        switch (p.tipo) {
            case FieldType::DateTime:
                param.setAsDateTime(p.valor.toDateTime());
                break;
            case FieldType::Float:
                param.setAsFloat(p.valor.toDouble());
                break;
            // Covers String; a parameter of a further type would be bound as text unless it gets
            // its own case.
            default:
                param.setAsString(p.valor.toString());
                break;
        }
    }
    for (const auto& [elemento, caption] : mapa.textos)
        report.element<platform::report::Label>(elemento).setCaption(caption);
    report.element<platform::report::CheckBox>(QStringLiteral("ppChkListarEtiquetasAtivas"))
        .setChecked(mapa.listarAtivas);
}

}  // namespace module
