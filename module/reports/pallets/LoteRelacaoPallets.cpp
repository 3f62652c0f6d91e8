/*
 * Produces the pallet list without a window, as a PDF, a spreadsheet or both. Text options become
 * a request, which is validated and mapped onto the query and the report; the rows of the opened
 * query then feed both outputs. LoteRelacaoPallets keeps these parts in one Estado and expects its
 * calls in order: construction, consulta, then the writing methods. executaLote runs the whole
 * sequence. Bad options, a refused request and clashing output paths end in ErroLote.
 */
#include "module/reports/pallets/LoteRelacaoPallets.h"

#include <QDateTime>
#include <QFileInfo>
#include <cmath>

#include "module/data/DataBaseAlias.h"
#include "module/data/U_DRAXO.h"
#include "module/forms/DateField.h"
#include "module/forms/Planilha.h"
#include "module/forms/QueryPipeline.h"
#include "module/reports/pallets/LayoutRelacaoPallets.h"
#include "module/reports/pallets/MapaRelacaoPallets.h"
#include "module/reports/pallets/StoredQueries.h"
#include "platform/core/day_number.h"
#include "platform/db/query.h"
#include "platform/report/document.h"
#include "platform/report/pdf_output.h"
#include "platform/report/replacing_file.h"
#include "platform/report/report.h"

namespace rpt = platform::report;

namespace module {

namespace {

constexpr long long kMaiorCodigo = 999999999;

// Surrounding blanks are dropped and 0 is accepted; empty text, letters, fractions and negative
// numbers throw: " 12 " gives 12, "1,5" is refused. The limit of nine digits stays well within
// what a double holds exactly, so codes can be compared with == later.
double codigo(const QString& nome, const QString& valor) {
    bool ok = false;
    const long long n = valor.trimmed().toLongLong(&ok);
    if (!ok || n < 0 || n > kMaiorCodigo)
        throw ErroLote(
            QString::fromUtf8("Valor inválido para %1: \"%2\" (um código inteiro de 0 a %3).")
                .arg(nome, valor)
                .arg(kMaiorCodigo));
    return static_cast<double>(n);
}

// Exactly one colon is required: without one the split gives one part, with two it gives three,
// and both throw. A text ending in its colon still has two parts, and the empty second one goes on
// to parseTypedDate.
Intervalo intervalo(const QString& nome, const QString& valor) {
    const QStringList partes = valor.split(u':');
    if (partes.size() != 2)
        throw ErroLote(QString::fromUtf8("Valor inválido para %1: \"%2\" (DD/MM/AAAA:DD/MM/AAAA).")
                           .arg(nome, valor));
    // An invalid day is named by validaPedido, as in the window.
    return Intervalo{module::parseTypedDate(partes[0]), module::parseTypedDate(partes[1])};
}

// The text is trimmed and capitalised before the lookup, so " d " passes as "D"; the entries of
// valores therefore have to be capitals themselves. The normalised text is returned, ready to be
// compared or looked up.
QString umDe(const QString& nome, const QString& valor, const QStringList& valores) {
    const QString v = valor.trimmed().toUpper();
    if (!valores.contains(v))
        throw ErroLote(QString::fromUtf8("Valor inválido para %1: \"%2\" (%3).")
                           .arg(nome, valor, valores.join(QStringLiteral(", "))));
    return v;
}

// The company list's shown text of `codigo`; ErroLote when the session may not see it.
QString textoDaEmpresa(double codigoEmpresa) {
    platform::db::Query empresas{module::kDataBaseAlias};
    empresas.setSql(Q_EmpresaStoredText());
    empresas.open();
    // The first row with the code ends the search. Leaving the loop means that the code is not in
    // the list, which includes an empty list.
    for (empresas.first(); !empresas.eof(); empresas.next())
        if (empresas.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() == codigoEmpresa)
            return empresas.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
    throw ErroLote(
        QString::fromUtf8("Empresa %1 não encontrada entre as empresas permitidas ao usuário.")
            .arg(static_cast<long long>(codigoEmpresa)));
}

// A date field's value as a DATE holds it: whole seconds (23:59:59.6 is the next day's start).
double diaDoValor(const QVariant& valor) {
    // NaN goes back as it is instead of being split into parts. For other values the way through
    // the parts does the rounding; the time of day is kept.
    const double dia = rpt::dayNumberOf(valor);
    return std::isnan(dia) ? dia : platform::core::fromParts(platform::core::toParts(dia));
}

}  // namespace

// Lets different spellings of one path count as equal, such as a relative and an absolute one,
// even when the file does not exist yet.
bool mesmoArquivo(const QString& a, const QString& b) {
    // The file itself when it is there (links resolved), else its folder's resolved path and
    // its name.
    auto resolvido = [](const QString& caminho) {
        const QFileInfo info(caminho);
        if (info.exists()) return info.canonicalFilePath();
        // canonicalFilePath is empty for a path that does not exist, so a missing folder falls
        // back to its absolute path.
        const QString pasta = QFileInfo(info.absolutePath()).canonicalFilePath();
        return (pasta.isEmpty() ? info.absolutePath() : pasta) + u'/' + info.fileName();
    };
    return resolvido(a) == resolvido(b);
}

// Starts from the request's defaults and the session's company, which the options then overwrite.
// Names have to match exactly, in lower case, and an unknown one throws, so a mistyped filter
// cannot be dropped unnoticed. Whether the values make sense together is left to validaPedido.
PedidoRelacaoPallets pedidoDasOpcoes(const OpcoesLote& opcoes, double empresaDaSessao) {
    PedidoRelacaoPallets p;
    p.empresa = empresaDaSessao;
    for (const auto& [nome, valor] : opcoes) {
        if (nome == QLatin1String("empresa")) {
            p.empresa = codigo(nome, valor);
        } else if (nome == QLatin1String("produto")) {
            p.produto = codigo(nome, valor);
        } else if (nome == QLatin1String("camara")) {
            p.camara = codigo(nome, valor);
        } else if (nome == QLatin1String("status")) {
            // The status is stored as its position in statusItens(). umDe has already checked that
            // the text is in that list, so indexOf finds it.
            p.status = static_cast<int>(statusItens().indexOf(umDe(nome, valor, statusItens())));
        } else if (nome == QLatin1String("producao")) {
            p.producao = intervalo(nome, valor);
        } else if (nome == QLatin1String("validade")) {
            p.validade = intervalo(nome, valor);
        } else if (nome == QLatin1String("rua")) {
            p.rua = valor.toUpper();  // the window's edits take capitals only
        } else if (nome == QLatin1String("estante")) {
            p.estante = valor.toUpper();
        } else if (nome == QLatin1String("nivel")) {
            p.nivel = valor.toUpper();
        } else if (nome == QLatin1String("opcao")) {
            p.opcao = umDe(nome, valor, {QStringLiteral("D"), QStringLiteral("F")});
        } else if (nome == QLatin1String("enderecos")) {
            p.enderecos = umDe(nome, valor, {QStringLiteral("A"), QStringLiteral("T")});
        } else if (nome == QLatin1String("ativas")) {
            p.ativas =
                umDe(nome, valor, {QStringLiteral("0"), QStringLiteral("1")}) == QLatin1String("1");
        } else {
            throw ErroLote(QString::fromUtf8("Opção desconhecida: %1.").arg(nome));
        }
    }
    return p;
}

// Writes a flat table: the chamber is a column repeated on its rows, and there are no groups or
// totals. The rows come straight from the pipeline, so its query has to be open.
void escreveXlsxRelacaoPallets(const rpt::DataPipeline& linhas, bool faixaValidade,
                               const QString& caminho, const rpt::Progress& progresso,
                               const QString& autor) {
    struct Coluna {
        const char* titulo;
        const char* campo;
        double largura;
    };
    // The order here is the order of the sheet's columns. The two date columns use the same fields
    // as modoColunas in either mode, so the spreadsheet and the printed list show the same dates.
    const std::vector<Coluna> colunas = {
        {"Câmara", "NOME_CAMARA", 28},
        {"Pallet", "PALLET", 12},
        {"Endereço", "ENDERECO", 18},
        {"Produto", "CODIGO_PRODUTO", 10},
        {"Descrição", "DESCRICAO_PRODUTO", 40},
        {"Quantidade", "QUANTIDADE", 12},
        {"Peso", "PESO_BRUTO", 12},
        faixaValidade ? Coluna{"Validade Inicial", "DATA_MINIMA_VALIDADE", 16}
                      : Coluna{"Produção", "DATA_PRODUCAO", 12},
        faixaValidade ? Coluna{"Validade Final", "DATA_MAXIMA_VALIDADE", 16}
                      : Coluna{"Validade", "DATA_VENCIMENTO", 12},
        {"Status", "STATUS", 12},
    };
    // Field positions are looked up once, before the workbook object exists, so a missing field
    // throws ahead of any work on the file. campos[c] belongs to colunas[c].
    std::vector<int> campos;
    for (const Coluna& c : colunas) {
        const int campo = linhas.fieldIndex(QString::fromLatin1(c.campo));
        if (campo < 0)
            throw rpt::ReportError(std::string("field not found in the report's rows: ") + c.campo);
        campos.push_back(campo);
    }

    Planilha pasta(caminho);
    pasta.propriedades(QString::fromUtf8("Relação Geral de Pallets"), autor);
    lxw_worksheet* folha = pasta.folha(QString::fromUtf8("Relação Geral de Pallets"));
    for (size_t c = 0; c < colunas.size(); ++c) {
        pasta.titulo(folha, 0, static_cast<int>(c), QString::fromUtf8(colunas[c].titulo));
        Planilha::largura(folha, static_cast<int>(c), colunas[c].largura);
    }
    const int total = linhas.rowCount();
    for (int linha = 0; linha < total; ++linha) {
        for (size_t c = 0; c < campos.size(); ++c) {
            const QVariant valor = linhas.value(linha, campos[c]);
            if (!valor.isValid() || valor.isNull()) continue;
            const int coluna = static_cast<int>(c);
            switch (linhas.fieldKind(campos[c])) {
                case rpt::FieldKind::Number:
                    // Row 0 of the sheet holds the titles, so pipeline row 0 goes to sheet row 1.
                    Planilha::numero(folha, linha + 1, coluna, valor.toDouble());
                    break;
                case rpt::FieldKind::DateTime:  // the report shows the day only
                    pasta.dia(folha, linha + 1, coluna, diaDoValor(valor));
                    break;
                default:
                    Planilha::texto(folha, linha + 1, coluna, valor.toString());
                    break;
            }
        }
        // For 2500 rows progress is reported at 1000, 2000 and 2500, for 2000 rows at 1000 and
        // 2000, and for none not at all.
        if ((linha + 1) % 1000 == 0 || linha + 1 == total)
            rpt::reportProgress(progresso, rpt::ProgressStep::Stage::Rows, linha + 1, total);
    }
    pasta.salva();
}

// The declaration order matters: linhas reads relatorio and report reads linhas, and destruction
// in reverse order removes the users before what they use. Held through estado_, the struct keeps
// its address, so the pipeline pointer and the callback's reference stay valid.
struct LoteRelacaoPallets::Estado {
    PedidoRelacaoPallets pedido;
    ValidacaoPedido validacao;
    MapaRelacaoPallets mapa;
    platform::db::Query relatorio{module::kDataBaseAlias};
    QueryPipeline linhas{relatorio};
    rpt::Report report;
    bool logoCarregado = false;
    std::unique_ptr<rpt::Document> execucao;
};

// Does everything short of opening the report's query. If a step throws, no batch object comes
// into being, its destructor does not run, and estado_ releases what was built.
LoteRelacaoPallets::LoteRelacaoPallets(const OpcoesLote& opcoes, const QStringList& saidas)
    : estado_(std::make_unique<Estado>()) {
    Estado& e = *estado_;
    e.pedido = pedidoDasOpcoes(opcoes, GetEmpresa().toDouble());
    e.pedido.textoEmpresa = textoDaEmpresa(e.pedido.empresa);
    e.validacao = validaPedido(e.pedido, consultaDescricaoNoBanco);
    if (!e.validacao.ok()) throw ErroLote(e.validacao.mensagem);
    // An output that cannot be written is known before the query runs, and nothing is written.
    for (const QString& saida : saidas) rpt::ReplacingFile reserva(saida);

    // The SQL text and the report's elements have to be in place before aplicaMapa, which is given
    // both.
    e.relatorio.setSql(Q_RelatorioStoredText());
    constroiRelacaoPallets(e.report);
    e.report.setPipeline(&e.linhas);
    // escreveXlsx reads the author back from the report, so both files carry the same one.
    e.report.setAuthor(autorDoRelatorio(e.pedido.empresa));
    e.report.setBeforePrint([&e] { inicioDaImpressao(e.report, e.logoCarregado); });
    e.mapa = mapeiaPedido(e.pedido, e.validacao.descricoes);
    aplicaMapa(e.mapa, e.relatorio, e.report);
}

// The run is dropped before the query that supplies its rows is closed.
LoteRelacaoPallets::~LoteRelacaoPallets() {
    estado_->execucao.reset();
    estado_->relatorio.close();
}

// Has to come before paginating or writing, since the constructor prepares the query without
// opening it.
void LoteRelacaoPallets::consulta() { estado_->relatorio.open(); }

// Each call starts a new run that replaces the previous one.
void LoteRelacaoPallets::pagina(const rpt::Progress& progresso) {
    estado_->execucao = estado_->report.start();
    rpt::paginate(*estado_->execucao, progresso);
}

// Paginates on demand, so a second PDF reuses the pages already made. Calling pagina first lets a
// caller separate the two steps.
void LoteRelacaoPallets::escrevePdf(const QString& caminho, const rpt::Progress& progresso) {
    if (!estado_->execucao) pagina(progresso);
    rpt::writePdf(*estado_->execucao, caminho, 0, -1, progresso);
}

// Needs consulta but no pagination, as it takes the rows rather than the pages.
void LoteRelacaoPallets::escreveXlsx(const QString& caminho, const rpt::Progress& progresso) {
    escreveXlsxRelacaoPallets(estado_->linhas, estado_->mapa.faixaValidade, caminho, progresso,
                              estado_->report.author());
}

int LoteRelacaoPallets::linhas() const { return estado_->linhas.rowCount(); }

// 0 until pagina has started a run.
int LoteRelacaoPallets::paginas() const {
    return estado_->execucao ? estado_->execucao->pageCount() : 0;
}

// An empty path means that the output is not wanted. The PDF is written first, so an exception
// there also keeps the spreadsheet from being written.
void executaLote(const OpcoesLote& opcoes, const QString& pdf, const QString& xlsx,
                 const rpt::Progress& progresso) {
    if (pdf.isEmpty() && xlsx.isEmpty())
        throw ErroLote(QString::fromUtf8("Nenhum arquivo de saída pedido."));
    QStringList saidas;
    for (const QString& saida : {pdf, xlsx})
        if (!saida.isEmpty()) saidas << saida;
    // Compared before any query runs: the spreadsheet, written second, would otherwise take the
    // place of the PDF.
    if (saidas.size() == 2 && mesmoArquivo(pdf, xlsx))
        throw ErroLote(QString::fromUtf8("O PDF e a planilha são o mesmo arquivo (%1): dê dois "
                                         "arquivos.")
                           .arg(pdf));
    LoteRelacaoPallets lote(opcoes, saidas);
    lote.consulta();
    if (!pdf.isEmpty()) lote.escrevePdf(pdf, progresso);
    if (!xlsx.isEmpty()) lote.escreveXlsx(xlsx, progresso);
}

}  // namespace module
