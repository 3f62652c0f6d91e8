#include "C_PesquisaGlobal5.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/guard.h"
#include "platform/ui/ui_services.h"
#include "platform/ui/wait_cursor.h"

using platform::ui::guardedConnect;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : QDialog(parent) {
    setObjectName("F_PesquisaGlobal5");
    setWindowTitle("Pesquisa ");
    resize(600, 400);
    criaComponentes();
    ligaEventos();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

void TF_PesquisaGlobal5::criaComponentes() {
    pnlBarra = pesquisa::criaBarraSuperior(this);
    B_OK = pesquisa::criaBotaoBarra(pnlBarra, "B_OK", "&OK");
    B_Cancela = pesquisa::criaBotaoBarra(pnlBarra, "B_Cancela", "&Cancela");
    B_Localiza = pesquisa::criaBotaoBarra(pnlBarra, "B_Localiza", "&Localizar");
    B_Localiza->setEnabled(false);

    painel_ = pesquisa::criaPainelPesquisa(this, pesquisa::operadoresPesquisa5());
    Panel1 = painel_.Panel1;
    ComboBox1 = painel_.ComboBox1;
    ComboBox2 = painel_.ComboBox2;
    Word_Search = painel_.Word_Search;
    RadioMaiuscula = painel_.caixa.RadioMaiuscula;
    RadioMinuscula = painel_.caixa.RadioMinuscula;
    RadioIdentico = painel_.caixa.RadioIdentico;

    DBGrid1 = new platform::grid::DataGridView(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setQueryModel(&DataSource1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    Pesquisar1 = pesquisa::criaComando(PopupMenu1, "Pesquisar1", "&Localizar", "F3");
    PopupMenu1->addSeparator();
    OK1 = pesquisa::criaComando(PopupMenu1, "OK1", "OK", "Return");
    Cancela1 = pesquisa::criaComando(PopupMenu1, "Cancela1", "Cancela", "Esc");
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    Localizar1 = pesquisa::criaComando(PopupMenu2, "Localizar1", "Localizar", "Return");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlBarra);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);

    atalhos_ = new pesquisa::AtalhosDeMenu(this);
    atalhos_->associa(this, PopupMenu1);
    atalhos_->associa(DBGrid1, PopupMenu1);
    atalhos_->associa(Word_Search, PopupMenu2);
    atalhos_->instala();
    selecaoInicial_ = new pesquisa::SelecaoAoMostrar(this, Word_Search);
}

void TF_PesquisaGlobal5::ligaEventos() {
    guardedConnect(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    guardedConnect(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    guardedConnect(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    guardedConnect(Pesquisar1, &QAction::triggered, this, [this] { Pesquisar1Click(); });
    guardedConnect(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    guardedConnect(OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    guardedConnect(Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    guardedConnect(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    guardedConnect(DBGrid1, &platform::grid::DataGridView::gridDoubleClicked, this, [this] { B_OKClick(); });
    guardedConnect(DBGrid1, &platform::grid::DataGridView::titleClicked, this,
                   [this](int column) { DBGrid1TitleClick(column); });
    guardedConnect(&DataSource1, &platform::grid::QueryTableModel::queryOpened, this, [this] { QueryAfterOpen(); });
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField) {
    QStringList linhas{"SELECT * FROM (", SQL, ")", pesquisa::kMarcadorWhere, pesquisa::kMarcadorOrderBy};
    if (!OrderField.trimmed().isEmpty()) linhas << "ORDER BY " + pesquisa::nomeEntreAspas(OrderField.trimmed());
    Query.close();
    Query.setSql(linhas);
    Query.open();

    modo_ = Style;
    const bool palavras = Style == pgWordSearch;
    B_Localiza->setVisible(palavras);
    Panel1->setVisible(palavras);
    Pesquisar1->setEnabled(palavras);
    if (palavras) {
        const QStringList campos = pesquisa::nomesDosCampos(Query);
        int rowid = -1;
        for (int i = 0; i < campos.size(); ++i)
            if (campos[i].toUpper() == "ROWID") rowid = i;
        ComboBox1->clear();
        ComboBox1->addItems(campos);
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        // Removed after selecting, so that DefaultField counts the ROWID column.
        if (rowid >= 0) ComboBox1->removeItem(rowid);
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

void TF_PesquisaGlobal5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    pesquisa::centraNaTela(this);
    platform::ui::runGuarded(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal5::FormShow() {
    if (modo_ == pgWordSearch) {
        Word_Search->setFocus();
        selecaoInicial_->seleciona();  // also once the activation has brought the focus
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
    {
        platform::ui::WaitCursor wait;
        pesquisa::filtraNoMarcador(Query, painel_.condicao());
    }
    if (Query.isEmpty()) return;
    Query.first();
    if (Query.recordCount() == 1) {
        B_OKClick();
        return;
    }
    DBGrid1->followQuery();
}

void TF_PesquisaGlobal5::Pesquisar1Click() { B_LocalizaClick(); }

void TF_PesquisaGlobal5::Localizar1Click() {
    B_LocalizaClick();
    if (isVisible()) DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::Word_SearchChange() { B_Localiza->setEnabled(!Word_Search->text().isEmpty()); }

void TF_PesquisaGlobal5::B_OKClick() { done(QDialog::Accepted); }

void TF_PesquisaGlobal5::B_CancelaClick() { done(QDialog::Rejected); }

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column) { pesquisa::ordenaPeloTitulo(*DBGrid1, column); }

void TF_PesquisaGlobal5::QueryAfterOpen() {
    for (int i = 0; i < Query.fieldCount(); ++i)
        DBGrid1->setColumnHidden(i, Query.field(i).fieldName().toUpper() == "ROWID");
}
