// The general pallet list without a window: the request's validation, the mapping from a request
// to blocks, parameters and header texts, the layout, and the batch options.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <map>

#include "module/forms/DateField.h"
#include "module/reports/pallets/LayoutRelacaoPallets.h"
#include "module/reports/pallets/LoteRelacaoPallets.h"
#include "module/reports/pallets/MapaRelacaoPallets.h"
#include "module/reports/pallets/PedidoRelacaoPallets.h"
#include "module/reports/pallets/StoredQueries.h"
#include "platform/db/query.h"
#include "platform/report/document.h"
#include "platform/report/page_model.h"
#include "platform/report/report.h"

using module::aplicaMapa;
using module::constroiRelacaoPallets;
using module::Descricoes;
using module::ErroLote;
using module::Intervalo;
using module::MapaRelacaoPallets;
using module::mapeiaPedido;
using module::mesmoArquivo;
using module::modoColunas;
using module::OpcoesLote;
using module::ParametroRelatorio;
using module::pedidoDasOpcoes;
using module::PedidoRelacaoPallets;
using module::Q_RelatorioBlocks;
using module::Q_RelatorioStoredText;
using module::ValidacaoPedido;
using module::validaPedido;

namespace {

const QDate k1Jan(2024, 1, 1);
const QDate k31Jan(2024, 1, 31);

// Product 7 and chamber 3 are registered; product 8 is registered without a description.
QVariant cadastro(const QString& tabela, const QString&, double codigo, int& consultas) {
    // Counted before the tables are compared, so a lookup that finds nothing counts as well. The
    // tests use the number to see how far the validation went.
    ++consultas;
    if (tabela == "DRAXO_VEN.PRODUTO" && codigo == 7) return QStringLiteral("PICANHA");
    // A null string stands for a row whose description is null, unlike the invalid QVariant
    // returned at the end for a code with no row. The validation has to refuse both.
    if (tabela == "DRAXO_VEN.PRODUTO" && codigo == 8)
        return QVariant(QMetaType(QMetaType::QString));
    if (tabela == "DRAXO_MAT.CAMARA" && codigo == 3) return QStringLiteral("CAMARA 03");
    return {};
}

// Each case changes a default request and states the expected message together with the number of
// lookups. The count shows the order of the checks and that the validation stops at the first
// error.
TEST(PalletRequest, ValidationTable) {
    struct Case {
        const char* name;
        std::function<void(PedidoRelacaoPallets&)> set;
        const char* message;  // empty: valid
        int lookups;
    };
    const std::vector<Case> cases = {
        {"defaults are valid without any lookup", [](auto&) {}, "", 0},
        {"negative codes mean all, no lookup",
         [](auto& p) {
             // Zero or less means no filter, so neither code may cost a lookup.
             p.produto = -4;
             p.camara = -1;
         },
         "", 0},
        {"registered codes",
         [](auto& p) {
             // Both codes exist, and each takes one lookup.
             p.produto = 7;
             p.camara = 3;
         },
         "", 2},
        {"unknown product", [](auto& p) { p.produto = 9; }, "Produto não cadastrado no Sistema!",
         1},
        {"product with a null description", [](auto& p) { p.produto = 8; },
         "Produto não cadastrado no Sistema!", 1},
        {"unknown chamber after a good product",
         [](auto& p) {
             // Product 7 is found first, so chamber 5 is still asked for: two lookups, and the
             // message is the chamber's.
             p.produto = 7;
             p.camara = 5;
         },
         "Câmara não cadastrada no Sistema!", 2},
        {"product checked before dates",
         [](auto& p) {
             // Two errors at once. The unknown product is reported after one lookup and the
             // reversed dates are not mentioned.
             p.produto = 9;
             p.producao = Intervalo{k31Jan, k1Jan};
         },
         "Produto não cadastrado no Sistema!", 1},
        {"one-day range",
         [](auto& p) {
             // Equal ends are accepted; only an initial day after the final one is an error.
             p.producao = Intervalo{k1Jan, k1Jan};
         },
         "", 0},
        {"reversed production range",
         [](auto& p) {
             p.producao = Intervalo{k31Jan, k1Jan};
         },
         "Data de Produção inicial maior que a final!", 0},
        {"malformed validity day",
         [](auto& p) {
             // A default QDate is invalid. It must give the message for a malformed day, not the
             // one for a reversed range.
             p.validade = Intervalo{QDate(), k1Jan};
         },
         "Data de Validade inválida!", 0},
        {"reversed range of a filter not in use is no error", [](auto& p) { p.validade.reset(); },
         "", 0},
        {"status outside the list", [](auto& p) { p.status = 4; }, "Status inválido!", 0},
        {"unknown option", [](auto& p) { p.opcao = "X"; }, "Opção inválida!", 0},
        {"unknown address option", [](auto& p) { p.enderecos = ""; },
         "Opção de endereços inválida!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh request and a fresh counter for each case, so that no setting or count carries
        // over from the one before.
        PedidoRelacaoPallets pedido;
        c.set(pedido);
        int consultas = 0;
        // The lambda passes the validation's three arguments on to cadastro() and adds the counter
        // of this case.
        const ValidacaoPedido v =
            validaPedido(pedido, [&](const QString& t, const QString& k, double n) {
                return cadastro(t, k, n, consultas);
            });
        EXPECT_EQ(v.mensagem.toStdString(), std::string(c.message));
        EXPECT_EQ(consultas, c.lookups);
    }

    // Besides the message, the validation hands back descriptions. The product's comes from the
    // lookup, while the chamber, which was not asked for, gets the text that stands for all.
    PedidoRelacaoPallets conhecido;
    conhecido.produto = 7;
    int consultas = 0;
    const ValidacaoPedido v = validaPedido(
        conhecido,
        [&](const QString& t, const QString& k, double n) { return cadastro(t, k, n, consultas); });
    EXPECT_EQ(v.descricoes.produto, "PICANHA");
    EXPECT_EQ(v.descricoes.camara, "<Todas>");
}

// What the statement and the header get, as a readable map.
struct Resultado {
    // The blocks stay a list because their order is compared too. Parameters and texts are keyed
    // by name, so their order does not matter in the checks.
    QStringList blocos;
    std::map<QString, QString> parametros;  // name -> "F:1" (type letter and value)
    std::map<QString, QString> textos;
};

// Flattens the mapping's result so that a whole request can be compared with one literal. A wrong
// parameter type shows up as a wrong letter, even where the value reads the same.
Resultado resultado(const MapaRelacaoPallets& m) {
    Resultado r{m.blocos, {}, {}};
    for (const ParametroRelatorio& p : m.parametros) {
        const char tipo = p.tipo == platform::db::FieldType::Float      ? 'F'
                          : p.tipo == platform::db::FieldType::DateTime ? 'D'
                                                                        : 'S';
        // Dates are written with their time, so a time of day slipping into a range parameter
        // would fail the comparison; the expected values end in 00:00.
        const QString valor =
            tipo == 'D' ? p.valor.toDateTime().toString("dd/MM/yyyy hh:mm") : p.valor.toString();
        r.parametros[p.nome] = QString(QChar(tipo)) + ':' + valor;
    }
    for (const auto& [elemento, texto] : m.textos) r.textos[elemento] = texto;
    return r;
}

// Three steps: a default request, a request with every filter set, and the second mapping applied
// to a real query and layout.
TEST(PalletRequest, MappingTable) {
    // The expected text 1,234 needs the comma as thousands separator. The default locale belongs
    // to the whole process, so the last line of the test sets it back.
    QLocale::setDefault(QLocale::c());
    // The window's defaults, company 1.
    PedidoRelacaoPallets padrao;
    padrao.empresa = 1;
    padrao.textoEmpresa = "(01) FRIGORIFICO";
    // Without filters the numeric parameters are still sent, with 0 for all, and the status as an
    // empty string. The whole maps are compared, so an extra date or text parameter would fail as
    // well.
    const Resultado a = resultado(mapeiaPedido(padrao, Descricoes{}));
    EXPECT_EQ(a.blocos, QStringList({"P_ATIVAS", "P_ALOCADOS"}));
    EXPECT_EQ(a.parametros, (std::map<QString, QString>{{"CODIGO_EMPRESA", "F:1"},
                                                        {"CODIGO_PRODUTO", "F:0"},
                                                        {"CODIGO_CAMARA", "F:0"},
                                                        {"STATUS", "S:"},
                                                        {"TIPO_DATA", "S:F"}}));
    EXPECT_EQ(a.textos, (std::map<QString, QString>{{"ppTxtEmpresa", "(01) FRIGORIFICO"},
                                                    {"ppTxtDataProducao", "<Todas>"},
                                                    {"ppTxtDataValidade", "<Todas>"},
                                                    {"ppTxtRua", "<Todas>"},
                                                    {"ppTxtEstante", "<Todas>"},
                                                    {"ppTxtNivel", "<Todos>"},
                                                    {"ppTxtProduto", "<Todos>"},
                                                    {"ppTxtCamara", "<Todas>"},
                                                    {"pptxtsituacao", "TODOS"},
                                                    {"ppLblOpcao", "por Faixa de Validade"},
                                                    {"ppLblListarEndereco", "Alocados"}}));
    EXPECT_TRUE(mapeiaPedido(padrao, Descricoes{}).faixaValidade);
    EXPECT_TRUE(mapeiaPedido(padrao, Descricoes{}).listarAtivas);

    // Every filter in use.
    PedidoRelacaoPallets todos = padrao;
    // Company 0 means all companies, and the text to print comes with the request because the
    // mapping does not look it up.
    todos.empresa = 0;
    todos.textoEmpresa = "<Todas>";
    todos.produto = 1234;
    todos.camara = 3;
    // Status 2 reaches the statement as the letter A and the header as VAGO.
    todos.status = 2;
    todos.producao = Intervalo{k1Jan, k31Jan};
    todos.validade = Intervalo{k31Jan, QDate(2024, 3, 1)};
    // The blanks test two uses of one value: the parameter is trimmed to A1, the header keeps the
    // text as it was entered.
    todos.rua = " A1 ";
    todos.estante = "B";
    todos.nivel = "";
    todos.opcao = "D";
    todos.enderecos = "T";
    // Together with the address option T, this takes both default blocks out: P_ATIVAS and
    // P_ALOCADOS must be missing from the list below.
    todos.ativas = false;
    const MapaRelacaoPallets mapa = mapeiaPedido(todos, Descricoes{"PICANHA", "CAMARA 03"});
    const Resultado b = resultado(mapa);
    EXPECT_EQ(b.blocos,
              QStringList({"P_DATA_PRODUCAO", "P_DATA_VALIDADE", "P_RUA", "P_ESTANTE", "P_NIVEL"}));
    EXPECT_EQ(b.parametros,
              (std::map<QString, QString>{{"CODIGO_EMPRESA", "F:0"},
                                          {"CODIGO_PRODUTO", "F:1234"},
                                          {"CODIGO_CAMARA", "F:3"},
                                          {"STATUS", "S:A"},
                                          {"TIPO_DATA", "S:D"},
                                          {"DATA_PRODUCAO_INICIAL", "D:01/01/2024 00:00"},
                                          {"DATA_PRODUCAO_FINAL", "D:31/01/2024 00:00"},
                                          {"DATA_VALIDADE_INICIAL", "D:31/01/2024 00:00"},
                                          {"DATA_VALIDADE_FINAL", "D:01/03/2024 00:00"},
                                          {"RUA", "S:A1"},
                                          {"ESTANTE", "S:B"},
                                          {"NIVEL", "S:"}}));
    // The same range goes out twice: as two midnight parameters for the statement and as one text
    // with both days for the header.
    EXPECT_EQ(b.textos.at("ppTxtDataProducao"), QString::fromUtf8("01/01/2024 à 31/01/2024"));
    EXPECT_EQ(b.textos.at("ppTxtRua"), " A1 ") << "printed as typed";
    EXPECT_EQ(b.textos.at("ppTxtNivel"), "");
    EXPECT_EQ(b.textos.at("ppTxtProduto"), "1,234 - PICANHA")
        << "the code as the numeric edit shows it";
    EXPECT_EQ(b.textos.at("ppTxtCamara"), "3 - CAMARA 03");
    EXPECT_EQ(b.textos.at("pptxtsituacao"), "VAGO");
    EXPECT_EQ(b.textos.at("ppLblOpcao"), QString::fromUtf8("por Data de Produção e Validade"));
    EXPECT_EQ(b.textos.at("ppLblListarEndereco"), "<Todos>");
    EXPECT_FALSE(mapa.faixaValidade);
    EXPECT_FALSE(mapa.listarAtivas);

    // Applied to the stored query: exactly those blocks are on, in both branches.
    platform::db::Query query{"Data_Base"};
    // The stored text and the layout are both in place before aplicaMapa() runs, since it switches
    // blocks in the one and sets captions and visibility in the other.
    query.setSql(Q_RelatorioStoredText());
    platform::report::Report report;
    constroiRelacaoPallets(report);
    aplicaMapa(mapa, query, report);
    const QString sql = query.sql().join('\n');
    for (const QString& bloco : Q_RelatorioBlocks()) {
        SCOPED_TRACE(bloco.toStdString());
        // Each block occurs twice in the statement, once per branch. P_RUA is on here, so its (I)
        // marker must be found twice and its (R) marker not at all; for P_ATIVAS it is the other
        // way round.
        const bool ligado = mapa.blocos.contains(bloco);
        EXPECT_EQ(sql.count("/*" + bloco + "(I)*/"), ligado ? 2 : 0);
        EXPECT_EQ(sql.count("/*" + bloco + "(R)"), ligado ? 0 : 2);
    }
    EXPECT_EQ(query.paramByName("RUA").value().toString(), "A1");
    EXPECT_EQ(report.element<platform::report::Label>("ppTxtProduto").caption(), "1,234 - PICANHA");
    EXPECT_FALSE(
        report.element<platform::report::CheckBox>("ppChkListarEtiquetasAtivas").isChecked());
    // With option D the first date column reads the production date and the validity frame is
    // hidden, in line with faixaValidade being false.
    EXPECT_EQ(report.element<platform::report::DataField>("ppDBDataInicial").fieldName(),
              "DATA_PRODUCAO");
    EXPECT_FALSE(report.element<platform::report::Rectangle>("ppQuadroValidade").isVisible());
    QLocale::setDefault(QLocale::system());
}

// The layout alone, on rows in memory: chamber groups kept together, subtotals, the columns.
TEST(PalletRequest, LayoutBuildsWithoutAWindow) {
    using platform::report::FieldKind;
    // appendRow() below gives its values by position, so their order must follow this field list.
    // Both pairs of dates are present because the column mode decides which pair is printed.
    platform::report::MemoryPipeline linhas({{"PALLET", FieldKind::Number},
                                             {"ENDERECO", FieldKind::Text},
                                             {"CODIGO_PRODUTO", FieldKind::Number},
                                             {"DESCRICAO_PRODUTO", FieldKind::Text},
                                             {"QUANTIDADE", FieldKind::Number},
                                             {"PESO_BRUTO", FieldKind::Number},
                                             {"DATA_PRODUCAO", FieldKind::DateTime},
                                             {"DATA_VENCIMENTO", FieldKind::DateTime},
                                             {"DATA_MINIMA_VALIDADE", FieldKind::DateTime},
                                             {"DATA_MAXIMA_VALIDADE", FieldKind::DateTime},
                                             {"STATUS", FieldKind::Text},
                                             {"CODIGO_CAMARA", FieldKind::Number},
                                             {"NOME_CAMARA", FieldKind::Text}});
    // Chamber 1 with 40 rows, chamber 2 with 55: chamber 2 does not fit under chamber 1.
    const QDateTime dia(QDate(2024, 5, 2), QTime(0, 0));
    // Quantity 2 and weight 10.5 in every row make the totals easy to work out: chamber 1 gives 40
    // x 2 = 80, and the report's weight is 95 x 10.5 = 997.50.
    for (int i = 0; i < 95; ++i) {
        const int camara = i < 40 ? 1 : 2;
        linhas.appendRow({i + 1, QString("R%1").arg(i), 10, "PRODUTO", 2, 10.5, dia,
                          dia.addDays(30), dia, dia.addDays(30), "COMPLETO", camara,
                          QString("CAMARA %1").arg(camara)});
    }
    platform::report::Report report;
    constroiRelacaoPallets(report);
    // true selects the validity range columns, which is why the heading checked on page two reads
    // Inicial and not Produção.
    modoColunas(report, true);
    report.setPipeline(&linhas);
    ASSERT_EQ(report.groupCount(), 1);
    // Breaking on the chamber code and keeping the group together are what move chamber 2 to a new
    // page, where it would otherwise begin under chamber 1.
    EXPECT_TRUE(report.group(0).keepTogether());
    EXPECT_EQ(report.group(0).breakField(), "CODIGO_CAMARA");

    const auto run = report.start();
    run->paginate();
    // Chamber 1 takes the first page, and the 55 rows of chamber 2 begin on the second and run
    // past it. This also guards the layoutPage() calls for pages 0 and 1.
    ASSERT_GE(run->pageCount(), 3);
    const platform::report::PageModel pagina1 = run->layoutPage(0);
    const platform::report::PageModel pagina2 = run->layoutPage(1);
    // Exactly one chamber heading on page one: if chamber 2 had begun there, two would be found.
    ASSERT_EQ(pagina1.findAll("ppDBText7").size(), 1u);
    EXPECT_EQ(pagina1.find("ppDBCalc2")->text, "80") << "chamber 1 closes on page 1";
    ASSERT_EQ(pagina2.findAll("ppDBText7").size(), 1u);
    EXPECT_EQ(pagina2.find("ppDBText7")->text, "CAMARA 2") << "chamber 2 starts on a new page";
    EXPECT_EQ(pagina2.find("ppLblDataInicial")->text, "Inicial");
    EXPECT_EQ(pagina2.find("ppDBText8")->text, "10.50");
    // The total is read from the last page, where the running weight has taken in all 95 rows.
    EXPECT_EQ(run->layoutPage(run->pageCount() - 1).find("ppDBCalc4")->text, "997.50");
}

// Goes from option texts to a request. Errors found here are thrown as ErroLote; those that the
// request's own validation covers are left to it.
TEST(PalletRequest, BatchOptionsTable) {
    struct Case {
        const char* name;
        OpcoesLote opcoes;
        const char* erro;  // a part of the message; empty: accepted
    };
    // The second entry is used again after the loop as cases[1], so new cases belong below it.
    const std::vector<Case> cases = {
        {"defaults", {}, ""},
        {"every option",
         {{"empresa", "2"},
          {"produto", "7"},
          {"camara", "3"},
          {"status", "vago"},
          {"producao", "01/01/2024:31/01/2024"},
          {"validade", "1/2/2024:3/2/2024"},
          {"rua", "a1"},
          {"estante", "b"},
          {"nivel", "c"},
          {"opcao", "D"},
          {"enderecos", "T"},
          {"ativas", "0"}},
         ""},
        {"unknown option", {{"cor", "azul"}}, "Opção desconhecida: cor"},
        {"fractional code", {{"produto", "1.5"}}, "produto"},
        {"negative code", {{"camara", "-1"}}, "camara"},
        {"code out of range", {{"empresa", "99999999999"}}, "empresa"},
        {"unknown status", {{"status", "CHEIO"}}, "COMPLETO, INCOMPLETO, VAGO, TODOS"},
        {"range without two days", {{"producao", "01/01/2024"}}, "DD/MM/AAAA:DD/MM/AAAA"},
        {"option outside D and F", {{"opcao", "X"}}, "opcao"},
        {"ativas must be 0 or 1", {{"ativas", "sim"}}, "ativas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            pedidoDasOpcoes(c.opcoes, 1);
            // Reached only when nothing was thrown, so a case that expects an error fails here by
            // comparing its text with the empty string.
            EXPECT_STREQ("", c.erro);
        } catch (const ErroLote& e) {
            // Needed besides the search below: an empty text is found in any message, so an
            // accepted case that threw would otherwise pass unnoticed.
            EXPECT_NE(c.erro[0], '\0') << e.what();
            EXPECT_NE(std::string(e.what()).find(c.erro), std::string::npos) << e.what();
        }
    }
    const PedidoRelacaoPallets p = pedidoDasOpcoes(cases[1].opcoes, 1);
    EXPECT_EQ(p.empresa, 2);
    // The status was given as vago in small letters and still resolves to the list's index 2.
    EXPECT_EQ(p.status, 2);
    // Given as 1/2/2024: the day comes first and may have a single digit, so this is 1 February.
    EXPECT_EQ(p.validade->inicial, QDate(2024, 2, 1));
    EXPECT_EQ(*p.rua, "A1") << "as the window's upper-case edit takes it";
    EXPECT_EQ(p.opcao, "D");
    EXPECT_FALSE(p.ativas);
    // The second argument is used only when empresa is not given; above, the option's 2 won over
    // the session's 1.
    EXPECT_EQ(pedidoDasOpcoes({}, 5).empresa, 5) << "the session's company by default";
    // A malformed day is left to the request's validation, which names the range.
    const PedidoRelacaoPallets ruim = pedidoDasOpcoes({{"producao", "32/01/2024:01/02/2024"}}, 1);
    // The 32nd becomes an invalid day in the range and throws nothing. No code is set, so the
    // lookup that returns an empty QVariant has no influence on the message.
    EXPECT_EQ(validaPedido(ruim, [](auto&&...) { return QVariant(); }).mensagem,
              QString::fromUtf8("Data de Produção inválida!"));
}

// The window's date boxes and the batch read a typed day by one rule.
TEST(PalletRequest, TypedDays) {
    // Day and month may have one digit when separators stand between them. Without separators all
    // eight digits are needed: 1112026 could be 1/11 or 11/1, and it is refused.
    const std::pair<const char*, QDate> cases[] = {
        {"01/11/2026", QDate(2026, 11, 1)},
        {"1/11/2026", QDate(2026, 11, 1)},
        {"01112026", QDate(2026, 11, 1)},
        {" 1.2.2024 ", QDate(2024, 2, 1)},
        {"29-02-2024", QDate(2024, 2, 29)},
        {"31/02/2025", QDate()},  // a day its month does not have
        {"29/02/2025", QDate()},
        {"00/01/2025", QDate()},
        {"01/13/2025", QDate()},
        {"01/01/0000", QDate()},
        {"1/1/25", QDate()},  // the batch takes four-digit years
        {"2025-01-01", QDate()},
        {"1112026", QDate()},
        {"", QDate()},
    };
    // A refused text gives an invalid QDate, which compares equal to the default QDate() in the
    // table.
    for (const auto& [text, want] : cases)
        EXPECT_EQ(module::parseTypedDate(QString::fromUtf8(text)), want) << text;
}

// The batch's two outputs name one file when their resolved paths are equal, whatever the
// spelling: written one after the other, the second would replace the first.
TEST(PalletRequest, TwoOutputsNamingOneFile) {
    QTemporaryDir dir;
    // The target is created on disk because the link case depends on resolving to a file that
    // exists. The r.out cases leave theirs uncreated, since an output usually does not exist yet
    // when the paths are compared.
    QFile old(dir.filePath("ontem.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // The first argument is the existing file and the second the new link. The differing
    // extensions show that the name alone does not decide.
    ASSERT_TRUE(QFile::link(dir.filePath("ontem.pdf"), dir.filePath("atalho.xlsx")));
    // The folder's own name, used to leave the directory and come back into it:
    // dir/./../name/r.out is dir/r.out again.
    const QString base = QFileInfo(dir.path()).fileName();
    const struct {
        QString a, b;
        bool same;
    } cases[] = {
        {dir.filePath("r.out"), dir.filePath("r.out"), true},
        {dir.filePath("r.out"), dir.path() + "/./../" + base + "/r.out", true},
        {dir.filePath("ontem.pdf"), dir.filePath("atalho.xlsx"), true},
        {dir.filePath("r.pdf"), dir.filePath("r.xlsx"), false},
        {dir.filePath("r.out"), dir.filePath("sub/r.out"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.a + " " + c.b).toStdString());
        EXPECT_EQ(mesmoArquivo(c.a, c.b), c.same);
    }
}

}  // namespace
