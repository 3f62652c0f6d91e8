/*
 * Lists recorded accounting inconsistencies in a grid and prints the same query as a report. The
 * constructor builds the grid and the report around Q_Inconsistencia, then opens the query and
 * calls FormCreate, which reads the company name and the period. Those two texts reach the report
 * header just before printing, through the report's before-print hook. The grid model and the
 * report pipeline both refer to the one query object, so its lifetime and its open state matter to
 * both.
 */
#include "module/errors/U_ProcessarContabilizacaoInconsistencia.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "module/data/DataBaseAlias.h"
#include "module/data/U_DRAXO.h"
#include "platform/core/day_number.h"
#include "platform/grid/data_grid_view.h"
#include "platform/report/display_format.h"
#include "platform/report/viewer/print_output.h"
#include "platform/ui/guard.h"

using namespace platform::report;
using platform::ui::guardedConnect;

namespace {

// One visible column. The grid uses all three members; the report takes the captions alone and has
// its own positions and fields.
struct GridColumn {
    const char* caption;
    const char* field;
    int width;  // 0: the rest of the grid
};
// The index in this table is also the model's column number, the grid's column number and the
// index of the report heading. A change of order or count must be carried into headLefts and the
// heading loop in buildReport. The column of width 0 has to be the last, because the grid
// stretches its last section.
const GridColumn kColumns[] = {
    {"Empresa", "CODIGO_EMPRESA", 76},
    {"Data", "DATA", 74},
    {"Chave", "CHAVE", 69},
    {"Espécie", "ESPECIE", 126},
    {"Documento", "DOCUMENTO", 146},
    {"Descrição", "DESCRICAO", 0},
};

// Millimetres. The lines run over the whole width of the header and footer.
constexpr double kLineWidth = 202.142;

// Sets the size and style; the face stays whatever Font starts with.
Font arial(double points, bool bold = false, bool italic = false) {
    Font font;
    font.pointSize = points;
    font.bold = bold;
    font.italic = italic;
    return font;
}

// The element starts with width and height 0. Callers that need a fixed box or right alignment set
// the rectangle afterwards through the returned reference.
Label& label(Band& band, const QString& name, const QString& caption, double left, double top,
             const Font& font) {
    Label& element = band.add<Label>(name, {left, top, 0, 0});
    element.setCaption(caption);
    element.setFont(font);
    return element;
}

// A height of 0.265 mm corresponds to the weight of 0.75 point: 0.75 / 72 x 25.4 = 0.265.
void line(Band& band, const QString& name, double top) {
    band.add<Line>(name, {0, top, kLineWidth, 0.265}).setWeight(0.75);
}

// The name serves both as the element's name and as the database field, so it must match a column
// that the query returns.
DataField& field(Band& band, const QString& name, double left, double width,
                 Qt::Alignment alignment = Qt::AlignLeft) {
    DataField& element = band.add<DataField>(name, {left, 0, width, 3.704});
    element.setFieldName(name);
    element.setFont(arial(8));
    element.setAlignment(alignment);
    return element;
}

// In Qt's date patterns MM is the month, while mm would mean minutes.
QString dataCurta(double dia) { return platform::core::fromDayNumber(dia).toString("dd/MM/yyyy"); }

}  // namespace

// DS_Inconsistencia and Q_Relatorio are built from Q_Inconsistencia. Members are initialized in
// the order of their declaration, so the query must stay declared ahead of both.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent, Inherit),
      Q_Inconsistencia(module::kDataBaseAlias),
      DS_Inconsistencia(Q_Inconsistencia),
      Q_Relatorio(Q_Inconsistencia) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(885, 560);

    ToolButton1 = addToolDivider(QStringLiteral("ToolButton1"));
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    guardedConnect(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(B_Imprime); });

    // The statement returns the description twice: whole as DESCRICAO_ERRO, which the report
    // prints, and cut to 250 characters as DESCRICAO, which the grid shows.
    Q_Inconsistencia.setSql({
        QStringLiteral("select i.*,"),
        QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
        QStringLiteral("  from draxo_fis.inconsistencia_contabilizacao i"),
        QStringLiteral("order by i.data,"),
        QStringLiteral("         i.especie"),
        QStringLiteral(" "),
    });
    // Grid and report are built before the query is opened, so the column bindings and the
    // footer's connection to the model already exist when the rows arrive.
    buildGrid();
    buildReport();

    Q_Inconsistencia.open();
    // Called from within the constructor, this runs the FormCreate of this class, even if a
    // derived class overrides it. It follows buildReport, which is why the header texts cannot be
    // filled in there.
    FormCreate(this);
}

// Members are destroyed before the base class deletes its child widgets. Left to the base class,
// the grid would outlive DS_Inconsistencia and still point to it; deleting it here also takes it
// off its parent's list.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    // The grid goes before the model it shows.
    delete cxGrid1;
}

void TF_ProcessarContabilizacaoInconsistencia::buildGrid() {
    // The query returns more columns than the grid shows, among them the full description. The
    // fixed count and the bindings below limit the model to the entries of kColumns.
    DS_Inconsistencia.setFixedColumnCount(static_cast<int>(std::size(kColumns)));
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        DS_Inconsistencia.bindColumn(i, QString::fromLatin1(kColumns[i].field));
        DS_Inconsistencia.setColumnTitle(i, QString::fromUtf8(kColumns[i].caption));
    }

    // A plain container that holds the table and, below it, the footer strip, so both are laid out
    // and deleted together.
    cxGrid1 = new QWidget(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto* layout = new QVBoxLayout(cxGrid1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    cxGrid1DBTableView1 = new platform::grid::DataGridView(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setQueryModel(&DS_Inconsistencia);
    QHeaderView* titles = cxGrid1DBTableView1->horizontalHeader();
    titles->setDefaultAlignment(Qt::AlignCenter);
    // The last column takes the remaining width, which is why its entry of width 0 is skipped in
    // the loop below.
    titles->setStretchLastSection(true);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        if (kColumns[i].width > 0) cxGrid1DBTableView1->setColumnWidth(i, kColumns[i].width);
    layout->addWidget(cxGrid1DBTableView1, 1);

    auto* footer = new QFrame(cxGrid1);
    footer->setFrameShape(QFrame::StyledPanel);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(0, 2, 0, 2);
    footerLayout->setSpacing(0);
    cxGrid1DBTableView1Footer = new QLabel(footer);
    cxGrid1DBTableView1Footer->setObjectName(QStringLiteral("cxGrid1DBTableView1Footer"));
    // Under the first column: past the row indicator, as wide as the column.
    footerLayout->addSpacing(cxGrid1DBTableView1->verticalHeader()->sizeHint().width());
    footerLayout->addWidget(cxGrid1DBTableView1Footer);
    footerLayout->addStretch(1);
    // The column widths were set before the connection below exists, so the starting width of 76
    // has to be given here. Later changes of the first column arrive through the signal.
    cxGrid1DBTableView1Footer->setFixedWidth(kColumns[0].width);
    // The label is the connection's context object, so the connection ends with the label and the
    // captured pointer is not used after that.
    connect(titles, &QHeaderView::sectionResized, cxGrid1DBTableView1Footer,
            [label = cxGrid1DBTableView1Footer](int section, int, int size) {
                if (section == 0) label->setFixedWidth(size);
            });
    layout->addWidget(footer);
    clientLayout()->addWidget(cxGrid1, 1);

    connect(&DS_Inconsistencia, &QAbstractItemModel::modelReset, this, [this] { updateFooter(); });
    // Gives the footer a text before the first model reset.
    updateFooter();
}

void TF_ProcessarContabilizacaoInconsistencia::updateFooter() {
    cxGrid1DBTableView1Footer->setText(formatFloat(DS_Inconsistencia.rowCount(), u"Total: ,0"));
}

void TF_ProcessarContabilizacaoInconsistencia::buildReport() {
    Relatorio.page().paperSize = QSizeF(210.079, 296.863);
    // The order is left, top, right, bottom, in millimetres; the bottom margin is the larger one.
    Relatorio.page().margins = QMarginsF(6.35, 6.35, 6.35, 19.05);
    Relatorio.setDocumentName(QStringLiteral("Report"));
    Relatorio.setPipeline(&Q_Relatorio);
    // The header texts are still empty when the report is built, because FormCreate runs later.
    // The hook fetches them when printing starts.
    Relatorio.setBeforePrint([this] { RelatorioBeforePrint(nullptr); });

    Band& header = Relatorio.header();
    header.setHeight(38.1);
    // Right-aligned and sized to its text, the title keeps its right edge at 196.85.
    Label& title = label(header, QStringLiteral("ppLabel1"),
                         QStringLiteral("Relação Inconsistências Contabilização"), 99.748, 11.377,
                         arial(14, true));
    // The width is 196.85 - 99.748 = 97.102, so the right edge lands on 196.85 whatever the length
    // of the title.
    title.setRect({99.748, 11.377, 196.85 - 99.748, 5.821});
    title.setAlignment(Qt::AlignRight);
    line(header, QStringLiteral("ppLine1"), 18.256);
    label(header, QStringLiteral("ppLabel2"), QStringLiteral("Empresa:"), 0.794, 20.638,
          arial(9, false, true));
    Label& empresa = label(header, QStringLiteral("pplbEmpresa"), QStringLiteral("-"), 15.61,
                           20.638, arial(9, false, true));
    // Automatic sizing is switched off before the rectangle is set, so the box keeps its width
    // when the placeholder "-" is replaced by the real text. The period label below is treated the
    // same way.
    empresa.setAutoSize(false);
    empresa.setRect({15.61, 20.638, 113.242, 3.969});
    label(header, QStringLiteral("ppLabel3"), QStringLiteral("Período:"), 2.117, 25.4,
          arial(9, false, true));
    Label& periodo = label(header, QStringLiteral("pplbPeriodo"), QStringLiteral("-"), 15.61, 25.4,
                           arial(9, false, true));
    periodo.setAutoSize(false);
    periodo.setRect({15.61, 25.4, 67.733, 3.969});
    line(header, QStringLiteral("ppLine2"), 32.808);
    line(header, QStringLiteral("ppLine3"), 37.306);
    const double headLefts[] = {0.794, 13.229, 40.217, 49.477, 86.519, 107.95};
    // Creates ppLabel4 to ppLabel9, one for each entry of kColumns. The limit 6 must equal the
    // number of entries in both kColumns and headLefts, or the loop would read past an array or
    // leave out a heading.
    for (int i = 0; i < 6; ++i)
        label(header, QStringLiteral("ppLabel%1").arg(4 + i),
              QString::fromUtf8(kColumns[i].caption), headLefts[i], 33.338, arial(8));

    Band& detail = Relatorio.detail();
    detail.setHeight(3.704);
    field(detail, QStringLiteral("CODIGO_EMPRESA"), 0.529, 11.113, Qt::AlignRight);
    field(detail, QStringLiteral("DATA"), 13.229, 16.933);
    // The box runs from 30.956 to 30.956 + 17.463 = 48.419. As the value is right-aligned, its
    // heading starts further right, at 40.217, rather than at the box's left edge.
    field(detail, QStringLiteral("CHAVE"), 30.956, 17.463, Qt::AlignRight);
    field(detail, QStringLiteral("ESPECIE"), 49.213, 35.983);
    field(detail, QStringLiteral("DOCUMENTO"), 86.519, 20.638);
    // The full description may be longer than the 85.461 mm of its box. Word wrap breaks it into
    // lines and stretching lets the element grow beyond its starting height of 3.704.
    DataField& descricao = field(detail, QStringLiteral("DESCRICAO_ERRO"), 107.95, 85.461);
    descricao.setWordWrap(true);
    descricao.setStretch(true);

    Band& footer = Relatorio.footer();
    footer.setHeight(5.027);
    footer.add<Line>(QStringLiteral("ppLine4"), {0, 0, kLineWidth, 0.265}).setWeight(0.75);
    label(footer, QStringLiteral("ppLabel10"), QStringLiteral("Draxo - Sistemas Corporativos - RB"),
          0, 0.529, arial(9));
    label(footer, QStringLiteral("ppLabel11"), QStringLiteral("Emissão:"), 138.377, 0.529,
          arial(9));
    SystemValue& emissao =
        footer.add<SystemValue>(QStringLiteral("ppSystemVariable1"), {153.723, 0.529, 0, 0});
    emissao.setValueKind(SystemValueKind::PrintDateTime);
    // The value is the moment of printing; the pattern leaves out its time of day.
    emissao.setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    emissao.setFont(arial(9));
    label(footer, QStringLiteral("ppLabel12"), QStringLiteral("Pag.:"), 178.859, 0.529, arial(9));
    // Right-aligned in a box that ends at 194.998 + 6.35 = 201.348, just short of the end of the
    // footer line at 202.142, so page numbers of different lengths share one right edge.
    SystemValue& pagina =
        footer.add<SystemValue>(QStringLiteral("ppSystemVariable2"), {194.998, 0.529, 6.35, 3.969});
    pagina.setValueKind(SystemValueKind::PageNumber);
    pagina.setAlignment(Qt::AlignRight);
    pagina.setFont(arial(9));
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* sender) {
    TF_Single_Form5::FormCreate(sender);
    // The company code is converted to a number for the name lookup; a value that does not convert
    // gives 0.
    sEmpresaContabil = GetNomeEmpresa(GetEmpresa().toDouble());
    // The server date is read twice, as the period's start and its end.
    sPeriodoContabil = dataCurta(GetDataServidor());
    // Both halves of the period are the same day unless the server's date changes between the two
    // reads.
    sPeriodoContabil += QStringLiteral(" a ") + dataCurta(GetDataServidor());
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* sender) {
    TF_Single_Form5::FormShow(sender);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {
    Relatorio.setDeviceType(QStringLiteral("Printer"));
    printReport(Relatorio, this);
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject*) {
    // The elements are found by name and type. The names must match those given in buildReport, so
    // a label renamed there has to be renamed here too.
    Relatorio.element<Label>(QStringLiteral("pplbEmpresa")).setCaption(sEmpresaContabil);
    Relatorio.element<Label>(QStringLiteral("pplbPeriodo")).setCaption(sPeriodoContabil);
}
