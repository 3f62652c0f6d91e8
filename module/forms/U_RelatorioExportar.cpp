/*
 * Lets the user choose a format and a path, then hands the query or the report to a print window
 * that does the writing. The constructor builds the controls and ends with FormCreate, which
 * obtains that print window; FormDestroy gives it back. The format list's index doubles as the
 * FormatoExportacao value, and the path box holds the target between actions. The list's change
 * handler, the file dialog and the PDF export pass the path through caminhoDoFormato, while the
 * spreadsheet export takes the box's text unchanged.
 */
#include "module/forms/U_RelatorioExportar.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "module/forms/C_Print_Form5.h"
#include "module/forms/ModuleWindows.h"
#include "module/forms/TextFit.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/ui_services.h"

using module::FormatoExportacao;
using platform::ui::guardedConnect;

namespace {

const QString kSemCaminho =
    QString::fromUtf8("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");

// Positions of the window definition are from the top of the client area, tool bar strip
// included; the controls sit in the area under the strip.
constexpr int kTopoDaArea = 37;

// The caption of `campo`; a font wider than the stored positions were drawn for moves it left
// rather than into the field.
QLabel* rotulo(QWidget* pai, const char* nome, const char* texto, int left, int top,
               QWidget* campo) {
    // `top` is given in window coordinates, so the strip height comes off here: 78 becomes 41
    // inside the area.
    auto* label = new QLabel(QString::fromUtf8(texto), pai);
    label->setObjectName(QString::fromLatin1(nome));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    module::textfit::placeCaption(*label, {left, top - kTopoDaArea}, campo);
    return label;
}

// Returns the extension without its dot; callers supply the dot or keep the one already in the
// path.
QString extensao(FormatoExportacao formato) {
    return formato == FormatoExportacao::Pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx");
}

}  // namespace

namespace module {

// Only the part after the last dot counts as the extension. For Pdf, "a.xlsx" loses its last 4
// characters and becomes "a." plus "pdf"; "vendas.v2" has a foreign suffix, so it is kept whole
// and becomes "vendas.v2.pdf". "a.PDF" comes back with its capitals.
QString caminhoDoFormato(const QString& caminho, FormatoExportacao formato) {
    if (caminho.isEmpty()) return caminho;
    const QString desejada = extensao(formato);
    const QString outra = extensao(formato == FormatoExportacao::Pdf ? FormatoExportacao::Excel
                                                                     : FormatoExportacao::Pdf);
    const QString sufixo = QFileInfo(caminho).suffix();
    if (sufixo.compare(desejada, Qt::CaseInsensitive) == 0) return caminho;
    if (sufixo.compare(outra, Qt::CaseInsensitive) == 0)
        return caminho.left(caminho.size() - sufixo.size()) + desejada;
    return caminho + u'.' + desejada;
}

}  // namespace module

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

    cxComboFormaExportar = new QComboBox(area);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    // The order must match FormatoExportacao, because the index is cast straight to it and
    // B_LocalizaClick treats 0 as the spreadsheet.
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(75, 74 - kTopoDaArea, 219, 21);
    Label1 = rotulo(area, "Label1", "Formato", 24, 78, cxComboFormaExportar);

    caminho = new QLineEdit(area);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(75, 104 - kTopoDaArea, 331, 21);
    Label11 = rotulo(area, "Label11", "Caminho", 23, 108, caminho);

    b_arquivo = new QToolButton(area);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setAutoRaise(true);
    b_arquivo->setFocusPolicy(Qt::NoFocus);
    b_arquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    b_arquivo->setGeometry(412, 103 - kTopoDaArea, 20, 22);

    b_arquivo->setToolTip(QStringLiteral("Escolher o arquivo"));
    b_arquivo->setAccessibleName(QStringLiteral("Escolher o arquivo"));

    setTabOrder(cxComboFormaExportar, caminho);
    guardedConnect(b_arquivo, &QToolButton::clicked, this, [this] { b_arquivoClick(b_arquivo); });
    // The path follows the chosen format, so that the name says what the file holds.
    connect(cxComboFormaExportar, &QComboBox::currentIndexChanged, this, [this](int formato) {
        // The index is -1 when the list has no selection, which is no valid format.
        if (formato < 0 || caminho->text().isEmpty()) return;
        caminho->setText(
            module::caminhoDoFormato(caminho->text(), static_cast<FormatoExportacao>(formato)));
    });

    // Inside a constructor this call reaches this class's FormCreate, even if a derived class
    // overrides it.
    FormCreate(this);
}

// Virtual calls still reach this class's FormDestroy here; from a base destructor they no longer
// would, and the print window would not be released.
TF_RelatorioExportar::~TF_RelatorioExportar() { runFormDestroy(); }

void TF_RelatorioExportar::FormCreate(QObject* sender) {
    TF_Consult_Form5::FormCreate(sender);
    platform::ui::Application* app = platform::ui::Application::instance();
    // Thrown during construction, so the opener gets no window at all.
    if (!app) throw std::runtime_error("The module's application object does not exist");
    impressao_ = app->create<TF_Print_Form5>();
    F_Print_Form5 = impressao_;
}

void TF_RelatorioExportar::FormShow(QObject* sender) {
    TF_Consult_Form5::FormShow(sender);
    // If PDF was left selected, this change fires the list's handler, and a path kept from the
    // last showing goes from ".pdf" to ".xlsx".
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject* sender) {
    TF_Consult_Form5::FormDestroy(sender);
    // Both pointers are cleared before the release, so neither names a window being released.
    // F_Print_Form5 is cleared only while it still points to this window's own instance, leaving
    // another one's value intact.
    TF_Print_Form5* impressao = impressao_;
    impressao_ = nullptr;
    if (F_Print_Form5 == impressao) F_Print_Form5 = nullptr;
    module::releaseWindow(impressao);
}

void TF_RelatorioExportar::b_arquivoClick(QObject*) {
    // No selection (-1) is raised to 0, Excel.
    const auto formato =
        static_cast<FormatoExportacao>(std::max(0, cxComboFormaExportar->currentIndex()));
    const QString filtro = formato == FormatoExportacao::Pdf ? QStringLiteral("PDF (*.pdf)")
                                                             : QStringLiteral("Excel (*.xlsx)");
    QString escolhido = platform::ui::services().saveFileName(this, QString(), QString(), filtro);
    // An empty name leaves the path box as it was.
    if (escolhido.isEmpty()) return;
    // The dialog's default extension: a name chosen without one gets the format's.
    if (QFileInfo(escolhido).suffix().isEmpty())
        escolhido = module::caminhoDoFormato(escolhido, formato);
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
    // Each format needs only its own source: Q_Registro for the spreadsheet, ppRelatorio for the
    // PDF. The other pointer may stay null.
    if (cxComboFormaExportar->currentIndex() == 0) {
        if (!Q_Registro) throw std::logic_error("TF_RelatorioExportar: no query to export");
        impressao_->exportar_excel2(*Q_Registro, caminho->text());
    } else {
        if (!ppRelatorio) throw std::logic_error("TF_RelatorioExportar: no report to export");
        // A path typed by hand after the format was chosen has not been through the list's
        // handler, so it is named here: "conta" is exported as "conta.pdf", while the box still
        // shows "conta".
        impressao_->exportar_pdf(*ppRelatorio,
                                 module::caminhoDoFormato(caminho->text(), FormatoExportacao::Pdf));
    }
}
