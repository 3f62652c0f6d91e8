#include "module/forms/U_RelatorioExportar.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "module/forms/C_Print_Form5.h"
#include "module/forms/ModuleWindows.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/ui_services.h"

using platform::ui::guardedConnect;

namespace {

const QString kSemCaminho =
    QString::fromUtf8("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");

// Positions of the window definition are from the top of the client area, tool bar strip
// included; the controls sit in the area under the strip.
constexpr int kTopoDaArea = 37;

QLabel* rotulo(QWidget* pai, const char* nome, const char* texto, int left, int top) {
    auto* label = new QLabel(QString::fromUtf8(texto), pai);
    label->setObjectName(QString::fromLatin1(nome));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->adjustSize();
    label->move(left, top - kTopoDaArea);
    return label;
}

}  // namespace

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent) : TF_Consult_Form5(parent, Inherit) {
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    resize(489, 168);

    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    b_detalhe->setVisible(false);
    b_imprime->setVisible(false);

    auto* area = new QWidget(clientArea());
    area->setObjectName(QStringLiteral("Painel"));
    clientLayout()->addWidget(area);

    Label1 = rotulo(area, "Label1", "Formato", 24, 78);
    cxComboFormaExportar = new QComboBox(area);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(75, 74 - kTopoDaArea, 219, 21);

    Label11 = rotulo(area, "Label11", "Caminho", 23, 108);
    caminho = new QLineEdit(area);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(75, 104 - kTopoDaArea, 331, 21);

    b_arquivo = new QToolButton(area);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setAutoRaise(true);
    b_arquivo->setFocusPolicy(Qt::NoFocus);
    b_arquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    b_arquivo->setGeometry(412, 103 - kTopoDaArea, 20, 22);

    setTabOrder(cxComboFormaExportar, caminho);
    guardedConnect(b_arquivo, &QToolButton::clicked, this, [this] { b_arquivoClick(b_arquivo); });

    FormCreate(this);
}

TF_RelatorioExportar::~TF_RelatorioExportar() { runFormDestroy(); }

void TF_RelatorioExportar::FormCreate(QObject* sender) {
    TF_Consult_Form5::FormCreate(sender);
    platform::ui::Application* app = platform::ui::Application::instance();
    if (!app) throw std::runtime_error("The module's application object does not exist");
    impressao_ = app->create<TF_Print_Form5>();
    F_Print_Form5 = impressao_;
}

void TF_RelatorioExportar::FormShow(QObject* sender) {
    TF_Consult_Form5::FormShow(sender);
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject* sender) {
    TF_Consult_Form5::FormDestroy(sender);
    TF_Print_Form5* impressao = impressao_;
    impressao_ = nullptr;
    if (F_Print_Form5 == impressao) F_Print_Form5 = nullptr;
    module::releaseWindow(impressao);
}

void TF_RelatorioExportar::b_arquivoClick(QObject*) {
    QString escolhido = platform::ui::services().saveFileName(this, QString(), QString(), QString());
    if (escolhido.isEmpty()) return;
    // The dialog's default extension: a name typed without one gets ".xlsx".
    if (QFileInfo(escolhido).suffix().isEmpty()) escolhido += QStringLiteral(".xlsx");
    caminho->setText(escolhido);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* sender) {
    TF_Consult_Form5::B_LocalizaClick(sender);
    if (caminho->text().isEmpty()) {
        platform::ui::services().messageBox(platform::ui::MessageBoxRequest{
            QString(), kSemCaminho, platform::ui::MsgIcon::Information, platform::ui::Ok, this});
        caminho->setFocus();
        return;
    }
    if (cxComboFormaExportar->currentIndex() == 0) {
        if (!Q_Registro) throw std::logic_error("TF_RelatorioExportar: no query to export");
        impressao_->exportar_excel2(*Q_Registro, caminho->text());
    } else {
        if (!ppRelatorio) throw std::logic_error("TF_RelatorioExportar: no report to export");
        impressao_->exportar_pdf(*ppRelatorio, caminho->text() + QStringLiteral(".pdf"));
    }
}
