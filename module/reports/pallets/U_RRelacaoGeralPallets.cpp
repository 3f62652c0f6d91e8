#include "reports/pallets/U_RRelacaoGeralPallets.h"

#include <QCheckBox>
#include <QFont>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QValidator>
#include <memory>
#include <stdexcept>

#include "data/U_DRAXO.h"
#include "forms/U_Preview.h"
#include "library/Library.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "lookup/NumEdit.h"
#include "platform/report/viewer/print_output.h"
#include "platform/ui/guard.h"
#include "platform/ui/ui_services.h"
#include "platform/ui/wait_cursor.h"
#include "reports/pallets/StoredQueries.h"

using platform::ui::guardedConnect;
namespace rpt = platform::report;

namespace {

const QString kTodos = QStringLiteral("<Todos>");
const QString kTodas = QStringLiteral("<Todas>");

const QString kSqlProduto =
    QString::fromUtf8("SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM DRAXO_VEN.PRODUTO");
const QString kSqlCamara = QString::fromUtf8(
    "SELECT E.CODIGO_CAMARA \"Código\", E.DESCRICAO \"Descrição\" , ATIVO   FROM DRAXO_MAT.CAMARA E");

// ---- controls -------------------------------------------------------------------------------

// Typed letters become capitals, as the address parts are stored.
class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

template <class W>
W* controle(QWidget* pai, const char* nome, int left, int top, int width, int height) {
    auto* w = new W(pai);
    w->setObjectName(QString::fromLatin1(nome));
    w->setGeometry(left, top, width, height);
    return w;
}

QLabel* rotulo(QWidget* pai, const char* nome, const char* texto, int left, int top) {
    auto* label = new QLabel(QString::fromUtf8(texto), pai);
    label->setObjectName(QString::fromLatin1(nome));
    label->adjustSize();
    label->move(left, top);
    return label;
}

// The bold navy description beside a code field.
QLabel* descricao(QWidget* pai, const char* nome, const QString& texto, int left, int top) {
    QLabel* label = controle<QLabel>(pai, nome, left, top, 213, 13);
    label->setText(texto);
    QFont fonte = label->font();
    fonte.setBold(true);
    label->setFont(fonte);
    QPalette paleta = label->palette();
    paleta.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(paleta);
    return label;
}

TNumEdit* campoCodigo(QWidget* pai, const char* nome, int top) {
    TNumEdit* edit = controle<TNumEdit>(pai, nome, 168, top, 101, 21);
    edit->setAlignment(Qt::AlignRight);
    edit->setDecimals(0);
    edit->setShowSeparator(true);
    edit->setValue(0);
    return edit;
}

QToolButton* botaoPesquisa(QWidget* pai, const char* nome, int top) {
    QToolButton* b = controle<QToolButton>(pai, nome, 270, top, 21, 21);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(pai->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    return b;
}

QCheckBox* caixa(QWidget* pai, const char* nome, const char* texto, int left, int top, int width) {
    QCheckBox* c = controle<QCheckBox>(pai, nome, left, top, width, 17);
    c->setText(QString::fromUtf8(texto));
    QFont fonte(QStringLiteral("MS Sans Serif"));
    fonte.setPointSize(8);
    c->setFont(fonte);
    QPalette paleta = c->palette();
    paleta.setColor(QPalette::WindowText, Qt::black);
    c->setPalette(paleta);
    return c;
}

QDateEdit* campoData(QWidget* pai, const char* nome, int left, int top) {
    QDateEdit* d = controle<QDateEdit>(pai, nome, left, top, 101, 21);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

QLineEdit* textoMaiusculo(QWidget* pai, const char* nome, int top) {
    QLineEdit* e = controle<QLineEdit>(pai, nome, 168, top, 101, 21);
    e->setValidator(new Maiusculas(e));
    return e;
}

// ---- report layout (millimetres) --------------------------------------------------------------

constexpr double kLinha = 3.704;       // one line of 8-point text
constexpr double kLarguraUtil = 197.3;  // A4 less the two side margins

rpt::Font fonte(double tamanho = 8, bool negrito = false, bool italico = false) {
    rpt::Font f;
    f.pointSize = tamanho;
    f.bold = negrito;
    f.italic = italico;
    return f;
}

rpt::Label& rotulo(rpt::Band& banda, const char* nome, const char* texto, double left, double top, double width,
                   const rpt::Font& f = fonte(), Qt::Alignment alinhamento = Qt::AlignLeft) {
    auto& label = banda.add<rpt::Label>(QString::fromLatin1(nome), {left, top, width, kLinha});
    label.setCaption(QString::fromUtf8(texto));
    label.setFont(f);
    label.setAlignment(alinhamento);
    return label;
}

// An italic caption of the filter summary, right-aligned against its value.
void resumo(rpt::Band& banda, const char* nome, const char* texto, double left, double top, double width) {
    rotulo(banda, nome, texto, left, top, width, fonte(8, false, true), Qt::AlignRight);
}

void valorResumo(rpt::Band& banda, const char* nome, double left, double top, double width) {
    rotulo(banda, nome, "", left, top, width, fonte(8, false, true));
}

rpt::DataField& campo(rpt::Band& banda, const char* nome, const char* field, double left, double width,
                      Qt::Alignment alinhamento = Qt::AlignLeft, const char* formato = "") {
    auto& f = banda.add<rpt::DataField>(QString::fromLatin1(nome), {left, 0.529, width, kLinha});
    f.setFieldName(QString::fromLatin1(field));
    f.setAlignment(alinhamento);
    f.setDisplayFormat(QString::fromLatin1(formato));
    return f;
}

void soma(rpt::Band& banda, const char* nome, const char* field, double left, double top, const QString& grupo,
          const char* formato) {
    auto& s = banda.add<rpt::Sum>(QString::fromLatin1(nome), {left, top, 17.198, kLinha});
    s.setFieldName(QString::fromLatin1(field));
    s.setResetGroup(grupo);
    s.setFont(fonte(8, true));
    s.setAlignment(Qt::AlignRight);
    s.setDisplayFormat(QString::fromLatin1(formato));
}

void linha(rpt::Band& banda, const char* nome, double left, double top, double width) {
    banda.add<rpt::Line>(QString::fromLatin1(nome), {left, top, width, 0.265}).setWeight(0.75);
}

constexpr const char* kQuantidade = "#,0;-#,0";
constexpr const char* kPeso = "#,0.00;(#,0.00)";

void cabecalho(rpt::Band& b) {
    b.setHeight(56.356);
    auto& logo = b.add<rpt::Image>(QStringLiteral("ppImage1"), {1.058, 0.529, 47.889, 16.139});
    logo.setStretch(true);
    logo.setCenter(true);
    auto& titulo = rotulo(b, "ppLabel1", "Relação Geral de Pallets", 110.066, 10.058, 85.990, fonte(16, true),
                          Qt::AlignRight);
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
    b.add<rpt::CheckBox>(QStringLiteral("ppChkListarEtiquetasAtivas"), {26.738, 40.481, 6.350, 5.025})
        .setColor(Qt::black);
    rotulo(b, "ppLabel3", "Listar apenas Etiquetas Ativas", 31.485, 41.010, 39.423, fonte(8, false, true));
    resumo(b, "ppLabel23", "Listar Endereços:", 126.736, 40.481, 23.018);
    valorResumo(b, "ppLblListarEndereco", 151.342, 40.481, 39.158);

    // The validity frame lies under the headings it encloses.
    b.add<rpt::Rectangle>(QStringLiteral("ppQuadroValidade"), {143.685, 44.995, 33.340, 10.579});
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

void constroiRelatorio(rpt::Report& r) {
    rpt::PageSetup& pagina = r.page();
    pagina.paperSize = QSizeF(210, 297);
    pagina.orientation = rpt::PageSetup::Orientation::Portrait;
    pagina.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r.setDocumentName(QStringLiteral("Report"));
    r.setDevice(rpt::Device::Screen);
    r.setDateFormat(QString::fromLatin1(module::shortDateFormat()));

    cabecalho(r.header());

    rpt::Group& camara = r.addGroup(QStringLiteral("ppGroup1"), QStringLiteral("CODIGO_CAMARA"));
    camara.setKeepTogether(true);
    camara.header().setHeight(7.673);
    rotulo(camara.header(), "ppLabel6", "Câmara:", 1.058, 2.381, 11.907, fonte(8, true));
    auto& nomeCamara =
        camara.header().add<rpt::DataField>(QStringLiteral("ppDBText7"), {14.770, 2.646, 71.980, kLinha});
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
    campo(d, "ppDBDataInicial", "DATA_PRODUCAO", 144.742, 15.087, Qt::AlignRight).setDisplayFormat(dataCurta);
    campo(d, "ppDBDataFinal", "DATA_VENCIMENTO", 161.407, 15.081, Qt::AlignRight).setDisplayFormat(dataCurta);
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
    rotulo(f, "ppNomeUsuario", "Usuário: ", 74.920, 1.058, 16.933);
    auto& quando = f.add<rpt::SystemValue>(QStringLiteral("ppSystemVariable2"), {150.553, 0.794, 22.225, kLinha});
    quando.setValueKind(rpt::SystemValueKind::PrintDateTime);
    quando.setDisplayFormat(QStringLiteral("d/mm/yyyy h:nn"));
    auto& pagina_ = f.add<rpt::SystemValue>(QStringLiteral("ppSystemVariable1"), {182.565, 0.794, 10.848, kLinha});
    pagina_.setValueKind(rpt::SystemValueKind::PageNumberOfCount);
}

// A code returned by a lookup, read with the application's number format.
double numeroDoCodigo(const QString& texto) {
    bool ok = false;
    double valor = QLocale().toDouble(texto.trimmed(), &ok);
    if (!ok) valor = QLocale::c().toDouble(texto.trimmed(), &ok);
    if (!ok) throw std::runtime_error("'" + texto.toStdString() + "' is not a valid floating point value");
    return valor;
}

QString intervalo(const QDateEdit* inicial, const QDateEdit* final_) {
    return inicial->date().toString(QStringLiteral("dd/MM/yyyy")) + QString::fromUtf8(" à ") +
           final_->date().toString(QStringLiteral("dd/MM/yyyy"));
}

QDateTime inicioDoDia(const QDateEdit* edit) { return edit->date().startOfDay(); }

}  // namespace

// ---- radio group ------------------------------------------------------------------------------

TRadioGroupValores::TRadioGroupValores(QWidget* parent, const QString& name, int columns,
                                       const std::vector<std::pair<QString, QString>>& items)
    : QWidget(parent) {
    setObjectName(name);
    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setSpacing(0);
    int i = 0;
    for (const auto& [caption, value] : items) {
        auto* botao = new QRadioButton(caption, this);
        botao->setObjectName(name + QString::number(i));
        grade->addWidget(botao, i / columns, i % columns);
        buttons_.push_back(botao);
        values_ << value;
        ++i;
    }
}

int TRadioGroupValores::itemIndex() const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

void TRadioGroupValores::setItemIndex(int index) {
    if (index >= 0 && index < count()) buttons_[static_cast<size_t>(index)]->setChecked(true);
}

QString TRadioGroupValores::value() const {
    const int i = itemIndex();
    return i < 0 ? QString() : values_.at(i);
}

QString TRadioGroupValores::caption() const {
    const int i = itemIndex();
    return i < 0 ? QString() : buttons_[static_cast<size_t>(i)]->text();
}

// ---- window -----------------------------------------------------------------------------------

TF_RRelacaoGeralPallets::TF_RRelacaoGeralPallets(QWidget* parent) : TF_Print_Form5(parent, Inherit) {
    setObjectName(QStringLiteral("F_RRelacaoGeralPallets"));
    // The window's controls are laid out in pixels for its 8-point font; a larger desktop font
    // would clip the captions.
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setWindowTitle(QString::fromUtf8("Relação Geral de Pallets"));
    setFixedSize(555, 424);
    criaControles();

    Q_Empresa.setSql(Q_EmpresaStoredText());
    Q_Relatorio.setSql(Q_RelatorioStoredText());
    constroiRelatorio(ppReport1);
    ppReport1.setPipeline(&ppDBPipeline1);
    ppReport1.setBeforePrint([this] { ppReport1BeforePrint(); });

    ligaEventos();
    // Both report buttons run the one report handler.
    bindOnClick(B_Imprime, [this](QObject* sender) { B_VisualizaClick(sender); });
    FormCreate(this);
}

TF_RRelacaoGeralPallets::~TF_RRelacaoGeralPallets() = default;

void TF_RRelacaoGeralPallets::criaControles() {
    Label1 = rotulo(this, "Label1", "Empresa", 122, 74);
    DBLookupComboBox1 = controle<QComboBox>(this, "DBLookupComboBox1", 168, 70, 342, 21);

    Label2 = rotulo(this, "Label2", "Produto", 126, 101);
    edtProduto = campoCodigo(this, "edtProduto", 97);
    btnProduto = botaoPesquisa(this, "btnProduto", 97);
    lblProduto = descricao(this, "lblProduto", kTodos, 297, 101);

    Label4 = rotulo(this, "Label4", "Câmara", 127, 128);
    edtCamara = campoCodigo(this, "edtCamara", 124);
    btnCamara = botaoPesquisa(this, "btnCamara", 124);
    lblCamara = descricao(this, "lblCamara", kTodas, 297, 128);

    Label6 = rotulo(this, "Label6", "Status", 133, 155);
    ComboBox1 = controle<QComboBox>(this, "ComboBox1", 168, 151, 140, 21);
    ComboBox1->addItems({QStringLiteral("COMPLETO"), QStringLiteral("INCOMPLETO"), QStringLiteral("VAGO"),
                         QStringLiteral("TODOS")});

    chkProducao = caixa(this, "chkProducao", "Data Produção", 72, 181, 97);
    chkValidade = caixa(this, "chkValidade", "Data Validade", 72, 207, 97);
    chkRua = caixa(this, "chkRua", "Rua", 72, 234, 97);
    chkEstante = caixa(this, "chkEstante", "Estante", 72, 260, 97);
    chkNivel = caixa(this, "chkNivel", "Nível", 72, 287, 97);

    edtDataProducaoInicial = campoData(this, "edtDataProducaoInicial", 168, 179);
    edtDataProducaoFinal = campoData(this, "edtDataProducaoFinal", 275, 179);
    edtDataValidadeFinal = campoData(this, "edtDataValidadeFinal", 275, 205);
    edtDataValidadeInicial = campoData(this, "edtDataValidadeInicial", 168, 205);
    edtRua = textoMaiusculo(this, "edtRua", 232);
    edtEstante = textoMaiusculo(this, "edtEstante", 258);
    edtNivel = textoMaiusculo(this, "edtNivel", 285);

    Label3 = rotulo(this, "Label3", "Opção", 131, 324);
    grbOpcao = new TRadioGroupValores(this, QStringLiteral("grbOpcao"), 2,
                                      {{QString::fromUtf8("por Data de Produção e Validade"), QStringLiteral("D")},
                                       {QString::fromUtf8("por Faixa de Validade"), QStringLiteral("F")}});
    grbOpcao->setGeometry(163, 306, 379, 34);
    grbOpcao->setItemIndex(1);
    Label5 = rotulo(this, "Label5", "Listar Endereços", 84, 347);
    rdgEnderecos = new TRadioGroupValores(this, QStringLiteral("rdgEnderecos"), 2,
                                          {{QStringLiteral("Alocados"), QStringLiteral("A")},
                                           {QStringLiteral("Todos"), QStringLiteral("T")}});
    rdgEnderecos->setGeometry(163, 330, 379, 34);
    rdgEnderecos->setItemIndex(0);
    chkEtiquetasAtivas = caixa(this, "chkEtiquetasAtivas", "Listar apenas Etiquetas Ativas", 168, 372, 207);
    chkEtiquetasAtivas->setChecked(true);

    const QList<QWidget*> ordem = {DBLookupComboBox1,      edtProduto,           edtCamara,
                                   ComboBox1,              chkProducao,          chkValidade,
                                   chkRua,                 chkEstante,           chkNivel,
                                   edtDataProducaoInicial, edtDataProducaoFinal, edtDataValidadeFinal,
                                   edtDataValidadeInicial, edtRua,               edtEstante,
                                   edtNivel,               grbOpcao->button(0),  grbOpcao->button(1),
                                   rdgEnderecos->button(0), rdgEnderecos->button(1), chkEtiquetasAtivas};
    for (qsizetype i = 1; i < ordem.size(); ++i) setTabOrder(ordem[i - 1], ordem[i]);
}

void TF_RRelacaoGeralPallets::ligaEventos() {
    // A check box's click handler also runs when code changes its state.
    guardedConnect(chkProducao, &QCheckBox::toggled, this, [this] { chkProducaoClick(chkProducao); });
    guardedConnect(chkEtiquetasAtivas, &QCheckBox::toggled, this, [this] { chkProducaoClick(chkEtiquetasAtivas); });
    guardedConnect(chkValidade, &QCheckBox::toggled, this, [this] { chkValidadeClick(chkValidade); });
    guardedConnect(chkRua, &QCheckBox::toggled, this, [this] { chkRuaClick(chkRua); });
    guardedConnect(chkEstante, &QCheckBox::toggled, this, [this] { chkEstanteClick(chkEstante); });
    guardedConnect(chkNivel, &QCheckBox::toggled, this, [this] { chkNivelClick(chkNivel); });
    guardedConnect(btnProduto, &QToolButton::clicked, this, [this] { btnProdutoClick(btnProduto); });
    guardedConnect(btnCamara, &QToolButton::clicked, this, [this] { btnCamaraClick(btnCamara); });
    guardedConnect(edtProduto, &TNumEdit::OnKeyDown, this,
                   [this](int key, Qt::KeyboardModifiers shift) { edtProdutoKeyDown(edtProduto, key, shift); });
    guardedConnect(edtCamara, &TNumEdit::OnKeyDown, this,
                   [this](int key, Qt::KeyboardModifiers shift) { edtCamaraKeyDown(edtCamara, key, shift); });
    guardedConnect(edtProduto, &TNumEdit::OnExit, this, [this] { edtProdutoExit(edtProduto); });
    guardedConnect(edtCamara, &TNumEdit::OnExit, this, [this] { edtCamaraExit(edtCamara); });
}

void TF_RRelacaoGeralPallets::FormCreate(QObject* sender) {
    TF_Print_Form5::FormCreate(sender);
    Q_Empresa.open();
    DBLookupComboBox1->clear();
    for (Q_Empresa.first(); !Q_Empresa.eof(); Q_Empresa.next())
        DBLookupComboBox1->addItem(Q_Empresa.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(),
                                   Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    Q_Empresa.first();
    // A company outside the list leaves the selector empty.
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(GetEmpresa().toDouble()));
    ComboBox1->setCurrentIndex(3);
    const QDate hoje = platform::db::fromDayNumber(module::localClock()).date();
    for (QDateEdit* d : {edtDataProducaoInicial, edtDataProducaoFinal, edtDataValidadeFinal, edtDataValidadeInicial})
        d->setDate(hoje);
}

void TF_RRelacaoGeralPallets::FormShow(QObject* sender) {
    TF_Print_Form5::FormShow(sender);
    chkProducaoClick(chkProducao);
    chkValidadeClick(chkValidade);
    chkRuaClick(chkRua);
    chkEstanteClick(chkEstante);
    chkNivelClick(chkNivel);
}

namespace {

// The check box's edits follow its state; when the user toggled it (it holds the focus), the
// first edit takes the focus.
void regraDaCaixa(QCheckBox* caixa, std::initializer_list<QWidget*> edits) {
    for (QWidget* e : edits) e->setEnabled(caixa->isChecked());
    QWidget* primeiro = *edits.begin();
    if (caixa->hasFocus() && primeiro->isEnabled() && primeiro->isVisible()) primeiro->setFocus();
}

}  // namespace

void TF_RRelacaoGeralPallets::chkProducaoClick(QObject*) {
    regraDaCaixa(chkProducao, {edtDataProducaoInicial, edtDataProducaoFinal});
}

void TF_RRelacaoGeralPallets::chkValidadeClick(QObject*) {
    regraDaCaixa(chkValidade, {edtDataValidadeInicial, edtDataValidadeFinal});
}

void TF_RRelacaoGeralPallets::chkRuaClick(QObject*) { regraDaCaixa(chkRua, {edtRua}); }

void TF_RRelacaoGeralPallets::chkEstanteClick(QObject*) { regraDaCaixa(chkEstante, {edtEstante}); }

void TF_RRelacaoGeralPallets::chkNivelClick(QObject*) { regraDaCaixa(chkNivel, {edtNivel}); }

// ---- code fields ----------------------------------------------------------------------------

void TF_RRelacaoGeralPallets::pesquisaCodigo(TNumEdit* campo, const QString& sql,
                                             void (TF_RRelacaoGeralPallets::*saida)(QObject*)) {
    if (!F_PesquisaGlobal5Report) throw std::runtime_error("The lookup dialog does not exist");
    campo->setFocus();
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = sql;
    std::unique_ptr<QStringList> escolha = F_PesquisaGlobal5Report->Open();
    if (!escolha || escolha->isEmpty()) return;
    const double codigo = numeroDoCodigo(escolha->at(0));
    escolha.reset();
    campo->setValue(codigo);
    (this->*saida)(campo);
}

void TF_RRelacaoGeralPallets::btnProdutoClick(QObject*) {
    pesquisaCodigo(edtProduto, kSqlProduto, &TF_RRelacaoGeralPallets::edtProdutoExit);
}

void TF_RRelacaoGeralPallets::btnCamaraClick(QObject*) {
    pesquisaCodigo(edtCamara, kSqlCamara, &TF_RRelacaoGeralPallets::edtCamaraExit);
}

void TF_RRelacaoGeralPallets::edtProdutoKeyDown(QObject*, int key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_F3) btnProdutoClick(btnProduto);
}

void TF_RRelacaoGeralPallets::edtCamaraKeyDown(QObject*, int key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_F3) btnCamaraClick(btnCamara);
}

void TF_RRelacaoGeralPallets::validaCodigo(TNumEdit* campo, QLabel* rotulo, const QString& tabela,
                                           const QString& chave, const QString& todos, const QString& mensagem) {
    const double codigo = campo->Value();
    if (codigo <= 0) {
        rotulo->setText(todos);
        return;
    }
    const QVariant descricao = GetValorCampo(tabela, QStringLiteral("DESCRICAO"), chave, codigo);
    if (descricao.isNull()) {
        platform::ui::services().messageBox(
            {QString(), mensagem, platform::ui::MsgIcon::Information, platform::ui::Ok, this});
        campo->setValue(0);
        rotulo->setText(todos);
        platform::ui::silentAbort();
    }
    rotulo->setText(descricao.toString());
}

void TF_RRelacaoGeralPallets::edtProdutoExit(QObject*) {
    validaCodigo(edtProduto, lblProduto, QStringLiteral("DRAXO_VEN.PRODUTO"), QStringLiteral("CODIGO_PRODUTO"),
                 kTodos, QString::fromUtf8("Produto não cadastrado no Sistema!"));
}

void TF_RRelacaoGeralPallets::edtCamaraExit(QObject*) {
    validaCodigo(edtCamara, lblCamara, QStringLiteral("DRAXO_MAT.CAMARA"), QStringLiteral("CODIGO_CAMARA"), kTodas,
                 QString::fromUtf8("Câmara não cadastrada no Sistema!"));
}

// ---- report request -------------------------------------------------------------------------

void TF_RRelacaoGeralPallets::B_VisualizaClick(QObject* sender) {
    TF_Print_Form5::B_VisualizaClick(sender);
    using rpt::Label;
    auto texto = [this](const char* nome) -> Label& { return ppReport1.element<Label>(QString::fromLatin1(nome)); };
    auto bloco = [this](const char* nome, bool ativar) {
        AtivaBlocosSQL(Q_Relatorio, {QString::fromLatin1(nome)}, ativar);
    };
    auto param = [this](const char* nome) -> platform::db::Param& {
        return Q_Relatorio.paramByName(QString::fromLatin1(nome));
    };

    // 2. Column mode.
    const bool faixaDeValidade = grbOpcao->value() == QLatin1String("F");
    ppReport1.element<Label>(QStringLiteral("ppLblValidade")).setVisible(faixaDeValidade);
    ppReport1.element<rpt::Rectangle>(QStringLiteral("ppQuadroValidade")).setVisible(faixaDeValidade);
    texto("ppLblDataInicial").setCaption(faixaDeValidade ? QStringLiteral("Inicial") : QString::fromUtf8("Produção"));
    texto("ppLblDataFinal").setCaption(faixaDeValidade ? QStringLiteral("Final") : QStringLiteral("Validade"));
    ppReport1.element<rpt::DataField>(QStringLiteral("ppDBDataInicial"))
        .setFieldName(faixaDeValidade ? QStringLiteral("DATA_MINIMA_VALIDADE") : QStringLiteral("DATA_PRODUCAO"));
    ppReport1.element<rpt::DataField>(QStringLiteral("ppDBDataFinal"))
        .setFieldName(faixaDeValidade ? QStringLiteral("DATA_MAXIMA_VALIDADE") : QStringLiteral("DATA_VENCIMENTO"));

    // 3, 4. Every run starts from all blocks off.
    Q_Relatorio.close();
    AtivaBlocosSQL(Q_Relatorio, Q_RelatorioBlocks(), false);

    // 5, 6. Date ranges.
    if (chkProducao->isChecked()) {
        bloco("P_DATA_PRODUCAO", true);
        texto("ppTxtDataProducao").setCaption(intervalo(edtDataProducaoInicial, edtDataProducaoFinal));
        param("DATA_PRODUCAO_INICIAL").setAsDateTime(inicioDoDia(edtDataProducaoInicial));
        param("DATA_PRODUCAO_FINAL").setAsDateTime(inicioDoDia(edtDataProducaoFinal));
    } else {
        texto("ppTxtDataProducao").setCaption(kTodas);
    }
    if (chkValidade->isChecked()) {
        bloco("P_DATA_VALIDADE", true);
        texto("ppTxtDataValidade").setCaption(intervalo(edtDataValidadeInicial, edtDataValidadeFinal));
        param("DATA_VALIDADE_INICIAL").setAsDateTime(inicioDoDia(edtDataValidadeInicial));
        param("DATA_VALIDADE_FINAL").setAsDateTime(inicioDoDia(edtDataValidadeFinal));
    } else {
        texto("ppTxtDataValidade").setCaption(kTodas);
    }

    // 7 to 9. Address parts: compared trimmed, printed as typed.
    struct Parte {
        QCheckBox* caixa;
        QLineEdit* edit;
        const char* bloco;
        const char* parametro;
        const char* elemento;
        const QString& todos;
    };
    for (const Parte& p : {Parte{chkRua, edtRua, "P_RUA", "RUA", "ppTxtRua", kTodas},
                           Parte{chkEstante, edtEstante, "P_ESTANTE", "ESTANTE", "ppTxtEstante", kTodas},
                           Parte{chkNivel, edtNivel, "P_NIVEL", "NIVEL", "ppTxtNivel", kTodos}}) {
        if (p.caixa->isChecked()) {
            bloco(p.bloco, true);
            param(p.parametro).setAsString(p.edit->text().trimmed());
            texto(p.elemento).setCaption(p.edit->text());
        } else {
            texto(p.elemento).setCaption(p.todos);
        }
    }

    // 10, 11. Active labels and allocated addresses.
    if (chkEtiquetasAtivas->isChecked()) bloco("P_ATIVAS", true);
    ppReport1.element<rpt::CheckBox>(QStringLiteral("ppChkListarEtiquetasAtivas"))
        .setChecked(chkEtiquetasAtivas->isChecked());
    if (rdgEnderecos->value() == QLatin1String("A")) bloco("P_ALOCADOS", true);

    // 12. Codes and status.
    param("CODIGO_EMPRESA").setAsFloat(DBLookupComboBox1->currentData().toDouble());
    param("CODIGO_PRODUTO").setAsFloat(edtProduto->Value());
    param("CODIGO_CAMARA").setAsFloat(edtCamara->Value());
    static const char* const kSituacao[] = {"C", "I", "A"};
    const int status = ComboBox1->currentIndex();
    param("STATUS").setAsString(status >= 0 && status < 3 ? QString::fromLatin1(kSituacao[status]) : QString(""));

    // 13 to 17. The filter summary.
    texto("ppTxtEmpresa").setCaption(DBLookupComboBox1->currentText());
    texto("ppTxtProduto").setCaption(edtProduto->Value() != 0
                                         ? edtProduto->paintedText() + " - " + lblProduto->text()
                                         : lblProduto->text());
    texto("ppTxtCamara").setCaption(edtCamara->Value() != 0 ? edtCamara->paintedText() + " - " + lblCamara->text()
                                                              : lblCamara->text());
    texto("pptxtsituacao").setCaption(ComboBox1->currentText());
    texto("ppLblOpcao").setCaption(grbOpcao->caption());
    texto("ppLblListarEndereco")
        .setCaption(rdgEnderecos->value() == QLatin1String("T") ? kTodos : rdgEnderecos->caption());

    // 18, 19.
    param("TIPO_DATA").setAsString(grbOpcao->value());
    {
        platform::ui::WaitCursor espera;
        Q_Relatorio.open();
    }

    // 20. Printing: the print dialog offers printing to a file; the query stays open.
    if (sender == B_Imprime) {
        ppReport1.setDevice(rpt::Device::Printer);
        rpt::printReport(ppReport1, this);
        return;
    }

    // 21. Preview, released with the query closed whatever happens in it.
    ppReport1.setDevice(rpt::Device::Screen);
    auto preview = std::make_unique<TF_Preview>(this);
    try {
        preview->Execute(ppReport1);
    } catch (...) {
        preview.reset();
        Q_Relatorio.close();
        throw;
    }
    preview.reset();
    Q_Relatorio.close();
}

void TF_RRelacaoGeralPallets::ppReport1BeforePrint() {
    auto& logo = ppReport1.element<rpt::Image>(QStringLiteral("ppImage1"));
    if (logo.isVisible() && !logoCarregado_) {
        // Marked first: a logo that cannot be had is not asked for again by this window.
        logoCarregado_ = true;
        if (std::optional<QImage> imagem = GetLogotipoEmpresa()) logo.setImage(*imagem);
    }
    ppReport1.element<rpt::Label>(QStringLiteral("ppNomeUsuario"))
        .setCaption(QString::fromUtf8("Usuário: ") + GetUsuario());
}
