/*
 * Builds the filter window of the general pallet list and turns its settings into a previewed or
 * printed report. The constructor creates the controls, loads both stored queries, links the
 * report to Q_Relatorio through ppDBPipeline1, connects the events and then runs FormCreate, which
 * fills the company list and the dates. On a report request the controls are copied into one
 * request value, which is validated and mapped onto the query and the report before the query
 * opens. Q_Relatorio and ppReport1 are reused from one request to the next, so the query is closed
 * before they are changed.
 */
#include "module/reports/pallets/U_RRelacaoGeralPallets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QValidator>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "module/data/ModuleClock.h"
#include "module/data/U_DRAXO.h"
#include "module/forms/DateField.h"
#include "module/forms/ProgressoSaida.h"
#include "module/forms/TextFit.h"
#include "module/forms/U_Preview.h"
#include "module/lookup/C_PesquisaGlobal5Report.h"
#include "module/lookup/NumEdit.h"
#include "module/reports/pallets/LayoutRelacaoPallets.h"
#include "module/reports/pallets/MapaRelacaoPallets.h"
#include "module/reports/pallets/StoredQueries.h"
#include "platform/core/day_number.h"
#include "platform/report/viewer/print_output.h"
#include "platform/ui/guard.h"
#include "platform/ui/ui_services.h"
#include "platform/ui/wait_cursor.h"

using platform::ui::guardedConnect;
namespace rpt = platform::report;

namespace {

// Shown beside a code field whose value is zero or less; these are also the first texts of the two
// descriptions, matching the initial value 0.
const QString kTodos = module::todosProdutos();
const QString kTodas = module::todasCamaras();

// The code column comes first because pesquisaCodigo reads item 0 of the chosen row as the code.
const QString kSqlProduto = QString::fromUtf8(
    "SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM DRAXO_VEN.PRODUTO");
const QString kSqlCamara = QString::fromUtf8(
    "SELECT E.CODIGO_CAMARA \"Código\", E.DESCRICAO \"Descrição\" , ATIVO   FROM DRAXO_MAT.CAMARA "
    "E");

// ---- controls -------------------------------------------------------------------------------

// Typed letters become capitals, as the address parts are stored.
class Maiusculas : public QValidator {
  public:
    using QValidator::QValidator;
    // The text is rewritten in place and reported as acceptable whatever it holds, so no keystroke
    // is refused: "a1" simply becomes "A1".
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// The parent owns the new control and deletes it, so callers keep plain pointers. W needs a
// constructor that takes just the parent widget.
template <class W>
W* controle(QWidget* pai, const char* nome, int left, int top, int width, int height) {
    auto* w = new W(pai);
    w->setObjectName(QString::fromLatin1(nome));
    w->setGeometry(left, top, width, height);
    return w;
}

// The caption of `campo`, at its stored place unless a wider font would run it into the field.
QLabel* rotulo(QWidget* pai, const char* nome, const char* texto, int left, int top,
               QWidget* campo) {
    // The field must already exist, since the caption is placed in relation to it; that is why
    // criaControles creates each field before its label.
    auto* label = new QLabel(QString::fromUtf8(texto), pai);
    label->setObjectName(QString::fromLatin1(nome));
    module::textfit::placeCaption(*label, {left, top}, campo);
    return label;
}

// The bold navy description beside a code field; a long one ends in "…".
QLabel* descricao(QWidget* pai, const char* nome, const QString& texto, int left, int top) {
    QLabel* label = controle<module::textfit::ElidedLabel>(pai, nome, left, top, 213, 13);
    label->setText(texto);
    QFont fonte = label->font();
    fonte.setBold(true);
    label->setFont(fonte);
    // The height is measured after the bold font is set. With a font 16 pixels high the label
    // grows from 13 to 16; with a lower one it stays at 13.
    label->resize(label->width(), std::max(label->height(), label->fontMetrics().height()));
    QPalette paleta = label->palette();
    paleta.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(paleta);
    return label;
}

// Holds whole codes only, and starts at 0, which validaCodigo reads as "no code chosen".
TNumEdit* campoCodigo(QWidget* pai, const char* nome, int top) {
    TNumEdit* edit = controle<TNumEdit>(pai, nome, 168, top, 101, 21);
    edit->setAlignment(Qt::AlignRight);
    edit->setDecimals(0);
    edit->setShowSeparator(true);
    edit->setValue(0);
    return edit;
}

// A picture-only button: its tool tip and accessible name say what it does and its key.
QToolButton* botaoPesquisa(QWidget* pai, const char* nome, int top, const char* dica) {
    QToolButton* b = controle<QToolButton>(pai, nome, 270, top, 21, 21);
    b->setToolTip(QString::fromUtf8(dica));
    b->setAccessibleName(QString::fromUtf8(dica));
    b->setAutoRaise(true);
    // Without a focus policy a click leaves the focus where it is, so pressing the button does not
    // by itself count as leaving the code field. The button is therefore also missing from the tab
    // order.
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
    // Fitted last, because the room the caption needs depends on the font set above; the width
    // passed in is only the starting size.
    module::textfit::fitToText(*c);
    return c;
}

// `campo` is the field name put into the refusal message; both ends of a date range pass the same
// name.
module::DateField* campoData(QWidget* pai, const char* nome, const char* campo, int left, int top) {
    auto* d = controle<module::DateField>(pai, nome, left, top, 101, 21);
    d->setRefusal(module::mensagemDataInvalida(campo));
    return d;
}

QLineEdit* textoMaiusculo(QWidget* pai, const char* nome, int top) {
    QLineEdit* e = controle<QLineEdit>(pai, nome, 168, top, 101, 21);
    // The edit is the validator's parent, so the two are deleted together.
    e->setValidator(new Maiusculas(e));
    return e;
}

// A code returned by a lookup, read with the application's number format.
double numeroDoCodigo(const QString& texto) {
    // The default locale is tried first and the C locale only when that fails. Where the point
    // separates thousands, "1.234" is therefore read as 1234 and not as 1.234.
    bool ok = false;
    double valor = QLocale().toDouble(texto.trimmed(), &ok);
    if (!ok) valor = QLocale::c().toDouble(texto.trimmed(), &ok);
    // Reached when neither format fits, which includes an empty or blank text; the caller's field
    // has not been changed at that point.
    if (!ok)
        throw std::runtime_error("'" + texto.toStdString() +
                                 "' is not a valid floating point value");
    return valor;
}

}  // namespace

// ---- window -----------------------------------------------------------------------------------

TF_RRelacaoGeralPallets::TF_RRelacaoGeralPallets(QWidget* parent)
    : TF_Print_Form5(parent, Inherit) {
    setObjectName(QStringLiteral("F_RRelacaoGeralPallets"));
    // The window's controls are laid out in pixels for its 8-point font; a larger desktop font
    // would clip the captions.
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setWindowTitle(QString::fromUtf8("Relação Geral de Pallets"));
    setFixedSize(555, 424);
    // Comes before ligaEventos and FormCreate, which both use the control pointers without testing
    // them for null.
    criaControles();

    Q_Empresa.setSql(module::Q_EmpresaStoredText());
    Q_Relatorio.setSql(module::Q_RelatorioStoredText());
    module::constroiRelacaoPallets(ppReport1);
    ppReport1.setPipeline(&ppDBPipeline1);
    ppReport1.setBeforePrint([this] { ppReport1BeforePrint(); });

    // Connected only after criaControles has set the starting states, so ticking
    // chkEtiquetasAtivas there runs no handler.
    ligaEventos();
    // Both report buttons run the one report handler.
    bindOnClick(B_Imprime, [this](QObject* sender) { B_VisualizaClick(sender); });
    // A virtual call made inside a constructor reaches this class's own version; a FormCreate
    // overridden in a derived class would not run here.
    FormCreate(this);
}

// Members go in reverse order of declaration: the report first, then the pipeline it reads, then
// the queries. Keep that order in the class, as the report holds a pointer to the pipeline and the
// pipeline is built on Q_Relatorio. The child controls are deleted later, by the QWidget base.
TF_RRelacaoGeralPallets::~TF_RRelacaoGeralPallets() = default;

// Creates the controls at fixed pixel positions, sets their starting states, and ends with the tab
// order and the accessible names, which need all the pointers filled in.
void TF_RRelacaoGeralPallets::criaControles() {
    DBLookupComboBox1 = controle<QComboBox>(this, "DBLookupComboBox1", 168, 70, 342, 21);
    Label1 = rotulo(this, "Label1", "Empresa", 122, 74, DBLookupComboBox1);

    edtProduto = campoCodigo(this, "edtProduto", 97);
    Label2 = rotulo(this, "Label2", "Produto", 126, 101, edtProduto);
    btnProduto = botaoPesquisa(this, "btnProduto", 97, "Pesquisar produto (F3)");
    lblProduto = descricao(this, "lblProduto", kTodos, 297, 101);

    edtCamara = campoCodigo(this, "edtCamara", 124);
    Label4 = rotulo(this, "Label4", "Câmara", 127, 128, edtCamara);
    btnCamara = botaoPesquisa(this, "btnCamara", 124, "Pesquisar câmara (F3)");
    lblCamara = descricao(this, "lblCamara", kTodas, 297, 128);

    ComboBox1 = controle<QComboBox>(this, "ComboBox1", 168, 151, 140, 21);
    // The order of these entries matters: pedido passes on the chosen index, not the text, and
    // FormCreate selects an entry by its index.
    ComboBox1->addItems(module::statusItens());
    Label6 = rotulo(this, "Label6", "Status", 133, 155, ComboBox1);

    chkProducao = caixa(this, "chkProducao", "Data Produção", 72, 181, 97);
    chkValidade = caixa(this, "chkValidade", "Data Validade", 72, 207, 97);
    chkRua = caixa(this, "chkRua", "Rua", 72, 234, 97);
    chkEstante = caixa(this, "chkEstante", "Estante", 72, 260, 97);
    chkNivel = caixa(this, "chkNivel", "Nível", 72, 287, 97);

    edtDataProducaoInicial =
        campoData(this, "edtDataProducaoInicial", "Data de Produção", 168, 179);
    edtDataProducaoFinal = campoData(this, "edtDataProducaoFinal", "Data de Produção", 275, 179);
    edtDataValidadeFinal = campoData(this, "edtDataValidadeFinal", "Data de Validade", 275, 205);
    edtDataValidadeInicial =
        campoData(this, "edtDataValidadeInicial", "Data de Validade", 168, 205);
    edtRua = textoMaiusculo(this, "edtRua", 232);
    edtEstante = textoMaiusculo(this, "edtEstante", 258);
    edtNivel = textoMaiusculo(this, "edtNivel", 285);

    grbOpcao = new TRadioGroupValores(this, QStringLiteral("grbOpcao"), 2, module::itensOpcao());
    grbOpcao->setGeometry(163, 306, 379, 34);
    grbOpcao->setItemIndex(1);
    Label3 = rotulo(this, "Label3", "Opção", 131, 324, grbOpcao);
    rdgEnderecos =
        new TRadioGroupValores(this, QStringLiteral("rdgEnderecos"), 2, module::itensEnderecos());
    rdgEnderecos->setGeometry(163, 330, 379, 34);
    rdgEnderecos->setItemIndex(0);
    Label5 = rotulo(this, "Label5", "Listar Endereços", 84, 347, rdgEnderecos);
    chkEtiquetasAtivas =
        caixa(this, "chkEtiquetasAtivas", "Listar apenas Etiquetas Ativas", 168, 372, 207);
    // Label status is restricted to active ones from the start; the user has to clear the box to
    // lift that.
    chkEtiquetasAtivas->setChecked(true);

    const QList<QWidget*> ordem = {DBLookupComboBox1,
                                   edtProduto,
                                   edtCamara,
                                   ComboBox1,
                                   chkProducao,
                                   chkValidade,
                                   chkRua,
                                   chkEstante,
                                   chkNivel,
                                   edtDataProducaoInicial,
                                   edtDataProducaoFinal,
                                   edtDataValidadeFinal,
                                   edtDataValidadeInicial,
                                   edtRua,
                                   edtEstante,
                                   edtNivel,
                                   grbOpcao->button(0),
                                   grbOpcao->button(1),
                                   rdgEnderecos->button(0),
                                   rdgEnderecos->button(1),
                                   chkEtiquetasAtivas};
    // Links each control to the one before it, so the 21 entries give 20 calls, made from first to
    // last because each call builds on the previous one. A new input control has to be added to
    // the list to get its place in the chain.
    for (qsizetype i = 1; i < ordem.size(); ++i) setTabOrder(ordem[i - 1], ordem[i]);

    // Fields named by the check box before them rather than by a label.
    const std::pair<QWidget*, const char*> nomes[] = {
        {edtDataProducaoInicial, "Data Produção inicial"},
        {edtDataProducaoFinal, "Data Produção final"},
        {edtDataValidadeInicial, "Data Validade inicial"},
        {edtDataValidadeFinal, "Data Validade final"},
        {edtRua, "Rua"},
        {edtEstante, "Estante"},
        {edtNivel, "Nível"},
    };
    for (const auto& [campo, nome] : nomes) campo->setAccessibleName(QString::fromUtf8(nome));
}

// Called once, from the constructor; a second call would connect the handlers again and run them
// twice per event.
void TF_RRelacaoGeralPallets::ligaEventos() {
    // A check box's click handler also runs when code changes its state.
    guardedConnect(chkProducao, &QCheckBox::toggled, this,
                   [this] { chkProducaoClick(chkProducao); });
    guardedConnect(chkEtiquetasAtivas, &QCheckBox::toggled, this,
                   [this] { chkProducaoClick(chkEtiquetasAtivas); });
    guardedConnect(chkValidade, &QCheckBox::toggled, this,
                   [this] { chkValidadeClick(chkValidade); });
    guardedConnect(chkRua, &QCheckBox::toggled, this, [this] { chkRuaClick(chkRua); });
    guardedConnect(chkEstante, &QCheckBox::toggled, this, [this] { chkEstanteClick(chkEstante); });
    guardedConnect(chkNivel, &QCheckBox::toggled, this, [this] { chkNivelClick(chkNivel); });
    guardedConnect(btnProduto, &QToolButton::clicked, this,
                   [this] { btnProdutoClick(btnProduto); });
    guardedConnect(btnCamara, &QToolButton::clicked, this, [this] { btnCamaraClick(btnCamara); });
    guardedConnect(edtProduto, &TNumEdit::OnKeyDown, this,
                   [this](int key, Qt::KeyboardModifiers shift) {
                       edtProdutoKeyDown(edtProduto, key, shift);
                   });
    guardedConnect(
        edtCamara, &TNumEdit::OnKeyDown, this,
        [this](int key, Qt::KeyboardModifiers shift) { edtCamaraKeyDown(edtCamara, key, shift); });
    // Leaving a code field checks its code at once, so the description beside it matches the
    // number before the user moves on.
    guardedConnect(edtProduto, &TNumEdit::OnExit, this, [this] { edtProdutoExit(edtProduto); });
    guardedConnect(edtCamara, &TNumEdit::OnExit, this, [this] { edtCamaraExit(edtCamara); });
}

void TF_RRelacaoGeralPallets::FormCreate(QObject* sender) {
    TF_Print_Form5::FormCreate(sender);
    Q_Empresa.open();
    DBLookupComboBox1->clear();
    // The company code is stored as a number in the item data; the search below and pedido both
    // read it back as a number.
    for (Q_Empresa.first(); !Q_Empresa.eof(); Q_Empresa.next())
        DBLookupComboBox1->addItem(
            Q_Empresa.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(),
            Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    // The loop leaves the cursor past the last row, so it is put back on the first one.
    Q_Empresa.first();
    // A company outside the list leaves the selector empty.
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(GetEmpresa().toDouble()));
    // Index 3 is the fourth entry of statusItens; reordering that list would change the default
    // filter.
    ComboBox1->setCurrentIndex(3);
    // The clock is read once, so the four date fields start on the same day even if midnight
    // passes while the window is being created.
    const QDate hoje = platform::core::fromDayNumber(module::localClock()).date();
    for (module::DateField* d : {edtDataProducaoInicial, edtDataProducaoFinal, edtDataValidadeFinal,
                                 edtDataValidadeInicial})
        d->setDate(hoje);
}

// The toggle signals report changes only, so the first state has to be applied by hand. The five
// filter boxes start cleared, and without these calls their edits would stay enabled until the
// first click.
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
    // The edits are switched before the focus test below, which needs the first edit's new state.
    // Ticking chkRua enables edtRua and moves the focus into it; clearing it disables edtRua and
    // leaves the focus on the box.
    for (QWidget* e : edits) e->setEnabled(caixa->isChecked());
    // The list must hold at least one edit, as its first element is read without a check. For a
    // date range that is the initial date.
    QWidget* primeiro = *edits.begin();
    if (caixa->hasFocus() && primeiro->isEnabled() && primeiro->isVisible()) primeiro->setFocus();
}

}  // namespace

// The sender is ignored and the state read from the box itself, so FormShow can call this as well
// as the signal.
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
    // The field takes the focus before the dialog opens, so the user comes back to it even when
    // the search began elsewhere.
    campo->setFocus();
    // The dialog is shared by the whole module, so its query is set again before each use.
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql = sql;
    std::unique_ptr<QStringList> escolha = F_PesquisaGlobal5Report->Open();
    // No choice made: the field keeps its code and its description.
    if (!escolha || escolha->isEmpty()) return;
    // Converted before the field is touched, so a text that is not a number throws and leaves the
    // old code in place.
    const double codigo = numeroDoCodigo(escolha->at(0));
    escolha.reset();
    // Setting the value does not move the focus out of the field, so the exit handler is called
    // directly to check the new code and show its description.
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
    // F3 takes the same path as the button; other keys are not acted on here.
    if (key == Qt::Key_F3) btnProdutoClick(btnProduto);
}

void TF_RRelacaoGeralPallets::edtCamaraKeyDown(QObject*, int key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_F3) btnCamaraClick(btnCamara);
}

void TF_RRelacaoGeralPallets::validaCodigo(TNumEdit* campo, QLabel* rotulo, const QString& tabela,
                                           const QString& chave, const QString& todos,
                                           const QString& mensagem) {
    const double codigo = campo->Value();
    if (codigo <= 0) {
        rotulo->setText(todos);
        return;
    }
    const QVariant descricao = GetValorCampo(tabela, QStringLiteral("DESCRICAO"), chave, codigo);
    // Null is what marks a code as unregistered; an empty description that is not null passes and
    // leaves the label blank.
    if (descricao.isNull()) {
        platform::ui::services().messageBox(
            {QString(), mensagem, platform::ui::MsgIcon::Information, platform::ui::Ok, this});
        // Reset before the focus returns, so leaving the field again takes the early exit above
        // instead of repeating the message.
        campo->setValue(0);
        rotulo->setText(todos);
        // The clerk stays in the field being left, as after any refused leave.
        if (campo->isVisible() && campo->isEnabled()) campo->setFocus(Qt::OtherFocusReason);
        platform::ui::silentAbort();
    }
    rotulo->setText(descricao.toString());
}

void TF_RRelacaoGeralPallets::edtProdutoExit(QObject*) {
    validaCodigo(edtProduto, lblProduto, QStringLiteral("DRAXO_VEN.PRODUTO"),
                 QStringLiteral("CODIGO_PRODUTO"), kTodos, module::mensagemProdutoNaoCadastrado());
}

void TF_RRelacaoGeralPallets::edtCamaraExit(QObject*) {
    validaCodigo(edtCamara, lblCamara, QStringLiteral("DRAXO_MAT.CAMARA"),
                 QStringLiteral("CODIGO_CAMARA"), kTodas, module::mensagemCamaraNaoCadastrada());
}

// ---- report request -------------------------------------------------------------------------

module::PedidoRelacaoPallets TF_RRelacaoGeralPallets::pedido() const {
    // A filter with a check box is copied only while its box is ticked. Otherwise that member
    // keeps its default, even though the disabled edit still holds a date or a text.
    module::PedidoRelacaoPallets p;
    // With no company selected the item data is invalid and converts to 0, and the text beside it
    // is empty.
    p.empresa = DBLookupComboBox1->currentData().toDouble();
    p.textoEmpresa = DBLookupComboBox1->currentText();
    p.produto = edtProduto->Value();
    p.camara = edtCamara->Value();
    p.status = ComboBox1->currentIndex();
    if (chkProducao->isChecked())
        p.producao =
            module::Intervalo{edtDataProducaoInicial->date(), edtDataProducaoFinal->date()};
    if (chkValidade->isChecked())
        p.validade =
            module::Intervalo{edtDataValidadeInicial->date(), edtDataValidadeFinal->date()};
    if (chkRua->isChecked()) p.rua = edtRua->text();
    if (chkEstante->isChecked()) p.estante = edtEstante->text();
    if (chkNivel->isChecked()) p.nivel = edtNivel->text();
    p.opcao = grbOpcao->value();
    p.enderecos = rdgEnderecos->value();
    p.ativas = chkEtiquetasAtivas->isChecked();
    return p;
}

void TF_RRelacaoGeralPallets::B_VisualizaClick(QObject* sender) {
    TF_Print_Form5::B_VisualizaClick(sender);
    // The controls are read once; validation, mapping and the author's name all work from this
    // copy, so they cannot disagree.
    const module::PedidoRelacaoPallets p = pedido();
    // Validation receives the database lookup as a function and hands back the descriptions, which
    // the mapping below takes as input.
    const module::ValidacaoPedido validacao =
        module::validaPedido(p, module::consultaDescricaoNoBanco);
    if (!validacao.ok()) {
        platform::ui::services().messageBox({QString(), validacao.mensagem,
                                             platform::ui::MsgIcon::Information, platform::ui::Ok,
                                             this});
        // The request has to end here, since the lines below would set up and open the query with
        // refused filters.
        platform::ui::silentAbort();
    }

    // A printed run leaves the query open, so it is closed here before the mapping changes it.
    Q_Relatorio.close();
    module::aplicaMapa(module::mapeiaPedido(p, validacao.descricoes), Q_Relatorio, ppReport1);
    // The files printed from the window name their author as the batch's do.
    ppReport1.setAuthor(module::autorDoRelatorio(p.empresa));

    // Printing: the print dialog offers printing to a file; the query stays open. The wait
    // cursor covers the query and the pages, and a progress window with a cancel button shows
    // when the run lasts.
    if (sender == B_Imprime) {
        // Created before the query opens, so that it covers the wait for the data as well as the
        // pages.
        module::ProgressoSaida progresso(this, module::ProgressoSaida::Tarefa::Imprimindo);
        Q_Relatorio.open();
        // Set on every run, because the same report object may last have been used for the
        // preview.
        ppReport1.setDevice(rpt::Device::Printer);
        try {
            printOnChosenPrinter(ppReport1, progresso.funcao());
        } catch (const rpt::Cancelled&) {
            // Stopped by the user: no file, nothing more to say.
        }
        // The query is still open on this path, also after a cancel; the next request closes it.
        return;
    }
    {
        // The inner block ends the wait cursor once the query is open, so it does not stay on
        // during the preview.
        platform::ui::WaitCursor espera;
        Q_Relatorio.open();
    }

    // Preview, released with the query closed whatever happens in it.
    ppReport1.setDevice(rpt::Device::Screen);
    // The window is the preview's parent, but the pointer here deletes it as soon as Execute is
    // done instead of keeping it until the window closes.
    auto preview = std::make_unique<TF_Preview>(this);
    try {
        preview->Execute(ppReport1);
    } catch (...) {
        // The preview goes first and the query second, because the report it shows draws its rows
        // from that query. The exception is then passed on unchanged; the normal path below keeps
        // the same order.
        preview.reset();
        Q_Relatorio.close();
        throw;
    }
    preview.reset();
    Q_Relatorio.close();
}

// Runs for both preview and print, since both use ppReport1. The flag is a member of the window,
// so it outlives a single run.
void TF_RRelacaoGeralPallets::ppReport1BeforePrint() {
    module::inicioDaImpressao(ppReport1, logoCarregado_);
}
