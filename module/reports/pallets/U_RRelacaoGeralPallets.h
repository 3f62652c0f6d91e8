#pragma once
// TF_RRelacaoGeralPallets: the general pallet list window ("Relação Geral de Pallets"), the
// report window the module opens for its host. The user picks a company, product, chamber,
// status, production and validity date ranges, a storage address and two options; "&Visualiza"
// previews and "&Imprime" prints ppReport1, the pallets grouped by cold chamber, read from
// Q_Relatorio with its optional blocks switched to match the filters.
//
// Both report buttons run B_VisualizaClick through the print window base's guard; the sender
// tells them apart. The product and chamber code fields look codes up through the module-wide
// F_PesquisaGlobal5Report and check them against the database when the focus leaves them.
// The window's own texts are Portuguese in every language; only the tool bar follows it.
//
// Needs the module's start-up (F_PesquisaGlobal5Report) and the alias "Data_Base"; creation
// opens the company list. UI thread only.

#include <QString>
#include <QWidget>

#include "module/data/DataBaseAlias.h"
#include "module/forms/C_Print_Form5.h"
#include "module/forms/QueryPipeline.h"
#include "module/forms/RadioGroupValores.h"
#include "module/reports/pallets/PedidoRelacaoPallets.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

class QCheckBox;
class QComboBox;
namespace module {
class DateField;
}
class QLabel;
class QLineEdit;
class QToolButton;
class TNumEdit;

class TF_RRelacaoGeralPallets : public TF_Print_Form5 {
    Q_OBJECT
  public:
    // Builds the window and runs FormCreate.
    explicit TF_RRelacaoGeralPallets(QWidget* parent = nullptr);
    ~TF_RRelacaoGeralPallets() override;

    // Filter controls and their caption labels (objectName as the member name).
    QLabel* Label1 = nullptr;
    QComboBox* DBLookupComboBox1 = nullptr;  // item data: CODIGO_EMPRESA; text: RAZAO_SOCIAL
    QLabel* Label2 = nullptr;
    TNumEdit* edtProduto = nullptr;
    QToolButton* btnProduto = nullptr;
    QLabel* lblProduto = nullptr;
    QLabel* Label4 = nullptr;
    TNumEdit* edtCamara = nullptr;
    QToolButton* btnCamara = nullptr;
    QLabel* lblCamara = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QCheckBox* chkProducao = nullptr;
    QCheckBox* chkValidade = nullptr;
    QCheckBox* chkRua = nullptr;
    QCheckBox* chkEstante = nullptr;
    QCheckBox* chkNivel = nullptr;
    module::DateField* edtDataProducaoInicial = nullptr;
    module::DateField* edtDataProducaoFinal = nullptr;
    module::DateField* edtDataValidadeFinal = nullptr;
    module::DateField* edtDataValidadeInicial = nullptr;
    QLineEdit* edtRua = nullptr;
    QLineEdit* edtEstante = nullptr;
    QLineEdit* edtNivel = nullptr;
    QLabel* Label3 = nullptr;
    TRadioGroupValores* grbOpcao =
        nullptr;  // "D" by production and validity date, "F" validity range
    QLabel* Label5 = nullptr;
    TRadioGroupValores* rdgEnderecos = nullptr;  // "A" allocated addresses, "T" all
    QCheckBox* chkEtiquetasAtivas = nullptr;

    // The company list, open for the window's life, and the report query.
    platform::db::Query Q_Empresa{module::kDataBaseAlias};
    platform::db::Query Q_Relatorio{module::kDataBaseAlias};
    module::QueryPipeline ppDBPipeline1{Q_Relatorio};
    // The report; its elements are found by name (ppReport1.element<Label>("ppTxtEmpresa")).
    platform::report::Report ppReport1;

    // Handlers.
    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    void chkProducaoClick(QObject* sender);
    void chkValidadeClick(QObject* sender);
    void chkRuaClick(QObject* sender);
    void chkEstanteClick(QObject* sender);
    void chkNivelClick(QObject* sender);
    void btnProdutoClick(QObject* sender);
    void btnCamaraClick(QObject* sender);
    void edtProdutoKeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift);
    void edtCamaraKeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift);
    void edtProdutoExit(QObject* sender);
    void edtCamaraExit(QObject* sender);
    // The report request of "&Visualiza" and "&Imprime" (printed when the sender is B_Imprime).
    void B_VisualizaClick(QObject* sender) override;
    // The request the controls hold.
    module::PedidoRelacaoPallets pedido() const;
    // Start of every report run: the company logo once per window, the user name every time.
    void ppReport1BeforePrint();

  private:
    void criaControles();
    void ligaEventos();
    void pesquisaCodigo(TNumEdit* campo, const QString& sql,
                        void (TF_RRelacaoGeralPallets::*saida)(QObject*));
    void validaCodigo(TNumEdit* campo, QLabel* rotulo, const QString& tabela, const QString& chave,
                      const QString& todos, const QString& mensagem);

    bool logoCarregado_ = false;
};
