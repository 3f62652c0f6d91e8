/*
 * Builds the printed pallet list and adapts it to a request and a run. constroiRelacaoPallets
 * fills an empty report through small helpers that place one element by name and position, in
 * millimetres. Those names tie the functions together: modoColunas and inicioDaImpressao look
 * elements up again by name and type, so a rename in the builder has to be repeated there. The
 * build comes first; modoColunas then settles what the two date columns show, and
 * inicioDaImpressao fills in the logo and the user when a run starts. Row values arrive through
 * field names resolved against the report's pipeline.
 */
#include "module/reports/pallets/LayoutRelacaoPallets.h"

#include <QString>
#include <optional>

#include "module/data/ModuleClock.h"
#include "module/data/U_DRAXO.h"
#include "platform/report/report.h"

namespace rpt = platform::report;

namespace module {

namespace {

// ---- report layout (millimetres) --------------------------------------------------------------

constexpr double kLinha = 3.704;        // one line of 8-point text
// 210 mm of paper less 6.35 mm on either side: 210 - 12.7 = 197.3. A change of the margins in
// constroiRelacaoPallets has to be carried over to this width.
constexpr double kLarguraUtil = 197.3;  // A4 less the two side margins

rpt::Font fonte(double tamanho = 8, bool negrito = false, bool italico = false) {
    rpt::Font f;
    f.pointSize = tamanho;
    f.bold = negrito;
    f.italic = italico;
    return f;
}

// The caption is read as UTF-8 because the texts carry accents; element names are plain ASCII. The
// box is one 8-point line high, so a caller with larger type sets its own rectangle through the
// returned reference, as the title does.
rpt::Label& rotulo(rpt::Band& banda, const char* nome, const char* texto, double left, double top,
                   double width, const rpt::Font& f = fonte(),
                   Qt::Alignment alinhamento = Qt::AlignLeft) {
    auto& label = banda.add<rpt::Label>(QString::fromLatin1(nome), {left, top, width, kLinha});
    label.setCaption(QString::fromUtf8(texto));
    label.setFont(f);
    label.setAlignment(alinhamento);
    return label;
}

// An italic caption of the filter summary, right-aligned against its value.
void resumo(rpt::Band& banda, const char* nome, const char* texto, double left, double top,
            double width) {
    rotulo(banda, nome, texto, left, top, width, fonte(8, false, true), Qt::AlignRight);
}

// Made with an empty caption; the element name is the handle by which the text can be set once the
// request is known.
void valorResumo(rpt::Band& banda, const char* nome, double left, double top, double width) {
    rotulo(banda, nome, "", left, top, width, fonte(8, false, true));
}

// The fixed top of 0.529 and the line height of 3.704 add up to 4.233, exactly the height of the
// detail band, so a taller field needs a taller band. Without a format argument an empty one is
// set; the date columns replace it through the returned reference.
rpt::DataField& campo(rpt::Band& banda, const char* nome, const char* field, double left,
                      double width, Qt::Alignment alinhamento = Qt::AlignLeft,
                      const char* formato = "") {
    auto& f = banda.add<rpt::DataField>(QString::fromLatin1(nome), {left, 0.529, width, kLinha});
    f.setFieldName(QString::fromLatin1(field));
    f.setAlignment(alinhamento);
    f.setDisplayFormat(QString::fromLatin1(formato));
    return f;
}

// The fixed width makes the totals end where their columns end: 109.265 + 17.198 = 126.463 is also
// the right edge of the quantity field (115.086 + 11.377), and 125.435 + 17.198 = 142.633 that of
// the weight (128.868 + 13.765). To move a column, move its heading, its field and both of its
// sums.
void soma(rpt::Band& banda, const char* nome, const char* field, double left, double top,
          const QString& grupo, const char* formato) {
    auto& s = banda.add<rpt::Sum>(QString::fromLatin1(nome), {left, top, 17.198, kLinha});
    s.setFieldName(QString::fromLatin1(field));
    // With a group name the sum starts again for each chamber; the page summary passes an empty
    // name, so its totals run on across chambers.
    s.setResetGroup(grupo);
    s.setFont(fonte(8, true));
    s.setAlignment(Qt::AlignRight);
    s.setDisplayFormat(QString::fromLatin1(formato));
}

void linha(rpt::Band& banda, const char* nome, double left, double top, double width) {
    banda.add<rpt::Line>(QString::fromLatin1(nome), {left, top, width, 0.265}).setWeight(0.75);
}

// The part before the semicolon serves positive values, the part after it negative ones: a
// quantity of -1234 keeps its minus sign, a weight of -1234.5 stands in parentheses with two
// decimals. Fields and sums share the formats, so a total reads like its column.
constexpr const char* kQuantidade = "#,0;-#,0";
constexpr const char* kPeso = "#,0.00;(#,0.00)";

// The summary captions end on two common right edges, about 25.4 and 149.75, just left of their
// values: 5.287 + 20.108 and 12.960 + 12.435 both give 25.395. A wider caption therefore has to
// start further left by the width it gains.
void cabecalho(rpt::Band& b) {
    b.setHeight(56.356);
    auto& logo = b.add<rpt::Image>(QStringLiteral("ppImage1"), {1.058, 0.529, 47.889, 16.139});
    logo.setStretch(true);
    logo.setCenter(true);
    auto& titulo = rotulo(b, "ppLabel1", "Relação Geral de Pallets", 110.066, 10.058, 85.990,
                          fonte(16, true), Qt::AlignRight);
    // The helper's height of 3.704 mm is too low for 16-point type, which is about 5.6 mm high, so
    // the rectangle is given again with 6.613. Automatic sizing is off so that the box stays as
    // given.
    titulo.setRect({110.066, 10.058, 85.990, 6.613});
    titulo.setAutoSize(false);
    linha(b, "ppLine4", 0, 17.727, kLarguraUtil);

    resumo(b, "ppLabel10", "Empresa:", 12.960, 20.109, 12.435);
    valorResumo(b, "ppTxtEmpresa", 26.979, 20.100, 62.971);
    resumo(b, "ppLabel14", "Situação:", 137.579, 20.109, 12.170);
    valorResumo(b, "pptxtsituacao", 151.337, 20.109, 38.061);
    resumo(b, "ppLabel13", "Data Produção:", 5.287, 24.078, 20.108);
    valorResumo(b, "ppTxtDataProducao", 26.983, 24.078, 62.971);
    resumo(b, "ppLabel19", "Rua:", 143.664, 24.078, 6.085);
    valorResumo(b, "ppTxtRua", 151.337, 24.078, 39.158);
    resumo(b, "ppLabel18", "Data Validade:", 6.345, 28.047, 19.050);
    valorResumo(b, "ppTxtDataValidade", 26.983, 28.050, 62.971);
    resumo(b, "ppLabel20", "Estante:", 139.166, 28.047, 10.583);
    valorResumo(b, "ppTxtEstante", 151.337, 28.047, 39.158);
    resumo(b, "ppLabel12", "Produto:", 14.547, 32.015, 10.848);
    valorResumo(b, "ppTxtProduto", 26.983, 32.015, 62.971);
    resumo(b, "ppLabel21", "Nível:", 142.341, 32.015, 7.408);
    valorResumo(b, "ppTxtNivel", 151.337, 32.015, 39.158);
    resumo(b, "ppLabel7", "Câmara:", 14.283, 36.249, 11.112);
    valorResumo(b, "ppTxtCamara", 26.979, 36.252, 62.971);
    resumo(b, "ppLabel4", "Opção:", 140.229, 36.248, 9.525);
    valorResumo(b, "ppLblOpcao", 151.342, 36.248, 39.158);
    b.add<rpt::CheckBox>(QStringLiteral("ppChkListarEtiquetasAtivas"),
                         {26.738, 40.481, 6.350, 5.025})
        .setColor(Qt::black);
    rotulo(b, "ppLabel3", "Listar apenas Etiquetas Ativas", 31.485, 41.010, 39.423,
           fonte(8, false, true));
    resumo(b, "ppLabel23", "Listar Endereços:", 126.736, 40.481, 23.018);
    valorResumo(b, "ppLblListarEndereco", 151.342, 40.481, 39.158);

    // The validity frame lies under the headings it encloses.
    b.add<rpt::Rectangle>(QStringLiteral("ppQuadroValidade"), {143.685, 44.995, 33.340, 10.579});
    // Centred in the frame: 154.782 + 5.556 = 160.338 against 143.685 + 16.670 = 160.355. The
    // frame's bottom, 44.995 + 10.579 = 55.574, meets that of the lower rule, 55.308 + 0.265.
    // modoColunas shows or hides frame and caption together.
    rotulo(b, "ppLblValidade", "Validade", 154.782, 45.784, 11.112, fonte(), Qt::AlignHCenter);
    linha(b, "ppLine2", 0, 50.041, 197.644);
    rotulo(b, "ppLabel2", "Pallet", 1.058, 51.079, 6.615);
    rotulo(b, "ppLabel16", "Endereço", 20.890, 51.099, 18.531);
    rotulo(b, "ppLabel5", "Produto", 51.601, 51.099, 9.789);
    rotulo(b, "ppLabel17", "Descrição", 65.619, 51.099, 12.965);
    rotulo(b, "ppLabel9", "Quantidade", 110.056, 51.099, 16.407, fonte(), Qt::AlignRight);
    rotulo(b, "ppLabel15", "Peso", 132.043, 51.099, 10.590, fonte(), Qt::AlignRight);
    rotulo(b, "ppLblDataInicial", "Produção", 145.272, 51.099, 13.495);
    rotulo(b, "ppLblDataFinal", "Validade", 162.202, 51.099, 11.112);
    rotulo(b, "ppLabel11", "Status", 178.598, 51.099, 8.202);
    linha(b, "ppLine1", 0, 55.308, 197.644);
}

}  // namespace

// Expects an empty report, since it adds elements and clears nothing first.
void constroiRelacaoPallets(rpt::Report& r) {
    rpt::PageSetup& pagina = r.page();
    pagina.paperSize = QSizeF(210, 297);
    pagina.orientation = rpt::PageSetup::Orientation::Portrait;
    pagina.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r.setDocumentName(QStringLiteral("Report"));
    r.setTitle(QString::fromUtf8("Relação Geral de Pallets"));  // of the files written from it
    r.setDevice(rpt::Device::Screen);
    r.setShowThumbnails(true);  // the preview shows the page thumbnails
    r.setDateFormat(QString::fromLatin1(module::shortDateFormat()));

    cabecalho(r.header());

    // The group is keyed by the chamber's code while its header prints the name, so two chambers
    // sharing a name still get separate subtotals.
    rpt::Group& camara = r.addGroup(QStringLiteral("ppGroup1"), QStringLiteral("CODIGO_CAMARA"));
    camara.setKeepTogether(true);
    camara.header().setHeight(7.673);
    rotulo(camara.header(), "ppLabel6", "Câmara:", 1.058, 2.381, 11.907, fonte(8, true));
    auto& nomeCamara = camara.header().add<rpt::DataField>(QStringLiteral("ppDBText7"),
                                                           {14.770, 2.646, 71.980, kLinha});
    nomeCamara.setFieldName(QStringLiteral("NOME_CAMARA"));
    nomeCamara.setFont(fonte(8, true));

    rpt::Band& d = r.detail();
    d.setHeight(4.233);
    const QString dataCurta = QString::fromLatin1(module::shortDateFormat());
    campo(d, "ppDBText1", "PALLET", 1.060, 18.793);
    campo(d, "ppDBText2", "ENDERECO", 20.890, 29.389);
    campo(d, "ppDBText3", "CODIGO_PRODUTO", 51.601, 12.695);
    campo(d, "ppDBText4", "DESCRICAO_PRODUTO", 65.619, 48.682);
    campo(d, "ppDBText13", "QUANTIDADE", 115.086, 11.377, Qt::AlignRight, kQuantidade);
    campo(d, "ppDBText8", "PESO_BRUTO", 128.868, 13.765, Qt::AlignRight, kPeso);
    // Headings and fields start out as production and validity date. For a validity range
    // modoColunas changes the field name on the same elements, so position, alignment and date
    // format serve both modes.
    campo(d, "ppDBDataInicial", "DATA_PRODUCAO", 144.742, 15.087, Qt::AlignRight)
        .setDisplayFormat(dataCurta);
    campo(d, "ppDBDataFinal", "DATA_VENCIMENTO", 161.407, 15.081, Qt::AlignRight)
        .setDisplayFormat(dataCurta);
    campo(d, "ppDBText9", "STATUS", 178.598, 18.517);

    camara.footer().setHeight(4.498);
    linha(camara.footer(), "ppLine5", 110.067, 0, 33.869);
    soma(camara.footer(), "ppDBCalc2", "QUANTIDADE", 109.265, 1.058, camara.name(), kQuantidade);
    soma(camara.footer(), "ppDBCalc1", "PESO_BRUTO", 125.435, 1.058, camara.name(), kPeso);

    rpt::Band& s = r.pageSummary();
    s.setHeight(6.085);
    linha(s, "ppLine6", 0, 0.529, kLarguraUtil);
    rotulo(s, "ppLabel22", "TOTAL", 1.058, 1.323, 9.790, fonte(8, true));
    soma(s, "ppDBCalc3", "QUANTIDADE", 109.265, 1.323, QString(), kQuantidade);
    soma(s, "ppDBCalc4", "PESO_BRUTO", 125.435, 1.323, QString(), kPeso);
    linha(s, "ppLine7", 0, 5.296, kLarguraUtil);

    rpt::Band& f = r.footer();
    f.setHeight(4.763);
    linha(f, "ppLine3", 0, 0, 197.380);
    rotulo(f, "ppLabel8", "QUELMORA Software", 1.058, 1.058, 27.517);
    // Holds the bare caption until inicioDaImpressao appends the user's name.
    rotulo(f, "ppNomeUsuario", "Usuário: ", 74.920, 1.058, 16.933);
    auto& quando = f.add<rpt::SystemValue>(QStringLiteral("ppSystemVariable2"),
                                           {150.553, 0.794, 22.225, kLinha});
    quando.setValueKind(rpt::SystemValueKind::PrintDateTime);
    // Here mm is the month and nn the minutes. The day, month, year order is fixed and does not
    // follow shortDateFormat().
    quando.setDisplayFormat(QStringLiteral("d/mm/yyyy h:nn"));
    auto& pagina_ = f.add<rpt::SystemValue>(QStringLiteral("ppSystemVariable1"),
                                            {182.565, 0.794, 10.848, kLinha});
    pagina_.setValueKind(rpt::SystemValueKind::PageNumberOfCount);
}

// Writes a value for both modes in each property it touches, so it can be called repeatedly and
// switches back as well as forth. The pipeline has to supply the date fields of the chosen mode.
void modoColunas(rpt::Report& report, bool faixaValidade) {
    report.element<rpt::Label>(QStringLiteral("ppLblValidade")).setVisible(faixaValidade);
    report.element<rpt::Rectangle>(QStringLiteral("ppQuadroValidade")).setVisible(faixaValidade);
    report.element<rpt::Label>(QStringLiteral("ppLblDataInicial"))
        .setCaption(faixaValidade ? QStringLiteral("Inicial") : QString::fromUtf8("Produção"));
    report.element<rpt::Label>(QStringLiteral("ppLblDataFinal"))
        .setCaption(faixaValidade ? QStringLiteral("Final") : QStringLiteral("Validade"));
    report.element<rpt::DataField>(QStringLiteral("ppDBDataInicial"))
        .setFieldName(faixaValidade ? QStringLiteral("DATA_MINIMA_VALIDADE")
                                    : QStringLiteral("DATA_PRODUCAO"));
    report.element<rpt::DataField>(QStringLiteral("ppDBDataFinal"))
        .setFieldName(faixaValidade ? QStringLiteral("DATA_MAXIMA_VALIDADE")
                                    : QStringLiteral("DATA_VENCIMENTO"));
}

// The flag belongs to the caller and has to live as long as the report. A hidden logo leaves it
// false, so the logo is still fetched at the first run that shows it.
void inicioDaImpressao(rpt::Report& report, bool& logoCarregado) {
    auto& logo = report.element<rpt::Image>(QStringLiteral("ppImage1"));
    if (logo.isVisible() && !logoCarregado) {
        // Marked first: a logo that cannot be had is not asked for again.
        logoCarregado = true;
        // Without a logo the image element stays as it is and the run goes on.
        if (std::optional<QImage> imagem = GetLogotipoEmpresa()) logo.setImage(*imagem);
    }
    // The whole caption is written anew, so names do not pile up over repeated runs.
    report.element<rpt::Label>(QStringLiteral("ppNomeUsuario"))
        .setCaption(QString::fromUtf8("Usuário: ") + GetUsuario());
}

}  // namespace module
