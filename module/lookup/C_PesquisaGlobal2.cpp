#include "C_PesquisaGlobal2.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/guard.h"
#include "platform/ui/ui_services.h"
#include "platform/ui/wait_cursor.h"

using platform::ui::guardedConnect;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : QDialog(parent) {
    setObjectName("F_PesquisaGlobal2");
    setWindowTitle("Pesquisa ");
    resize(600, 400);
    criaComponentes();
    ligaEventos();
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

void TF_PesquisaGlobal2::criaComponentes() {
    pnlBarra = pesquisa::criaBarraSuperior(this);
    B_OK = pesquisa::criaBotaoBarra(pnlBarra, "B_OK", "&OK");
    B_Cancela = pesquisa::criaBotaoBarra(pnlBarra, "B_Cancela", "&Cancela");

    painel_ = pesquisa::criaPainelPesquisa(this, pesquisa::operadoresPesquisa2());
    Panel1 = painel_.Panel1;
    ComboBox1 = painel_.ComboBox1;
    ComboBox2 = painel_.ComboBox2;
    QFont bold = ComboBox2->font();
    bold.setBold(true);
    ComboBox2->setFont(bold);
    Word_Search = painel_.Word_Search;
    RadioMaiuscula = painel_.caixa.RadioMaiuscula;
    RadioMinuscula = painel_.caixa.RadioMinuscula;
    RadioIdentico = painel_.caixa.RadioIdentico;
    B_Pesquisa = new QToolButton(Panel1);
    B_Pesquisa->setObjectName("B_Pesquisa");
    B_Pesquisa->setText("&Pesquisar");
    B_Pesquisa->setAutoRaise(true);
    B_Pesquisa->setFocusPolicy(Qt::NoFocus);
    if (auto* grade = qobject_cast<QGridLayout*>(Panel1->layout())) grade->addWidget(B_Pesquisa, 1, 3);

    DBGrid1 = new platform::grid::DataGridView(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setQueryModel(&DataSource1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    Pesquisar1 = pesquisa::criaComando(PopupMenu1, "Pesquisar1", "&Pesquisar", "F3");
    PopupMenu1->addSeparator();
    OK1 = pesquisa::criaComando(PopupMenu1, "OK1", "OK", "Return");
    Cancela1 = pesquisa::criaComando(PopupMenu1, "Cancela1", "Cancela", "Esc");
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    Localizar1 = pesquisa::criaComando(PopupMenu2, "Localizar1", "&Localizar", "Return");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlBarra);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);

    atalhos_ = new pesquisa::AtalhosDeMenu(this);
    atalhos_->associa(this, PopupMenu1);
    atalhos_->associa(DBGrid1, PopupMenu1);
    atalhos_->associa(Panel1, PopupMenu2);
    atalhos_->instala();
}

void TF_PesquisaGlobal2::ligaEventos() {
    guardedConnect(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    guardedConnect(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    guardedConnect(B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });
    guardedConnect(Pesquisar1, &QAction::triggered, this, [this] { Pesquisar1Click(); });
    guardedConnect(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    guardedConnect(OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    guardedConnect(Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    guardedConnect(DBGrid1, &platform::grid::DataGridView::gridDoubleClicked, this, [this] { B_OKClick(); });
    guardedConnect(DBGrid1, &platform::grid::DataGridView::titleClicked, this,
                   [this](int column) { DBGrid1TitleClick(column); });
    DBGrid1->keyDown = [this](QKeyEvent& event) {
        bool handled = false;
        platform::ui::runGuarded(DBGrid1, [&] { handled = DBGrid1KeyDown(event.key()); });
        return handled;
    };
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style) {
    Query.close();
    Query.setSql({"SELECT * FROM (", SQL, ")", pesquisa::kMarcadorWhere, pesquisa::kMarcadorOrderBy});
    Query.open();
    const bool palavras = Style == pgWordSearch;
    B_Pesquisa->setVisible(palavras);
    Panel1->setVisible(palavras);
    Pesquisar1->setEnabled(palavras);
    if (palavras) {
        ComboBox1->clear();
        ComboBox1->addItems(pesquisa::nomesDosCampos(Query));
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }

    QVariant result;
    try {
        if (platform::ui::services().runModal(*this) == QDialog::Accepted)
            result = Query.field(ResultField - 1).value();
    } catch (...) {
        Query.close();
        throw;
    }
    Query.close();
    return result;
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    pesquisa::centraNaTela(this);
    platform::ui::runGuarded(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal2::FormShow() {
    if (!Panel1->isHidden()) Word_Search->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick() {
    platform::ui::WaitCursor wait;
    pesquisa::filtraNoMarcador(Query, painel_.condicao());
}

void TF_PesquisaGlobal2::Pesquisar1Click() { B_PesquisaClick(); }

void TF_PesquisaGlobal2::Localizar1Click() {
    B_PesquisaClick();
    DBGrid1->setFocus();
}

bool TF_PesquisaGlobal2::DBGrid1KeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    B_OKClick();
    return true;
}

void TF_PesquisaGlobal2::B_OKClick() { done(QDialog::Accepted); }

void TF_PesquisaGlobal2::B_CancelaClick() { done(QDialog::Rejected); }

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column) { pesquisa::ordenaPeloTitulo(*DBGrid1, column); }
