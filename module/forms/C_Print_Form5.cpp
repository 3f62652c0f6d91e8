/*
 * Runs a report window: its buttons start viewing and printing, and its methods preview a report,
 * print it, or export data to a workbook or PDF. Clicks on the view and print buttons pass through
 * one dispatcher that lets a single handler run at a time. Handlers are bound first and then
 * copied by FormCreate, which also connects the buttons, so binding has to come before it. The
 * exports share one pattern: write under a progress window, stop quietly on cancel, then tell the
 * user.
 */
#include "module/forms/C_Print_Form5.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPrinter>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "module/forms/C_Global_Form5.h"
#include "module/forms/EnterKey.h"
#include "module/forms/ModuleWindows.h"
#include "module/forms/Planilha.h"
#include "module/forms/ProgressoSaida.h"
#include "module/forms/U_Preview.h"
#include "module/forms/U_RelatorioExportar.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/report/viewer/print_output.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "platform/ui/wait_cursor.h"

using platform::db::Query;
using platform::ui::MessageBoxRequest;
using platform::ui::MsgIcon;
using platform::ui::services;

TF_Print_Form5* F_Print_Form5 = nullptr;

namespace {

const QString kArquivoExiste = QString::fromUtf8(
    "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kExportado = QString::fromUtf8("Relatório exportado com sucesso");
const QString kExportacaoConcluida =
    QString::fromUtf8("Exportação concluída! \r\nDeseja visualizar a planilha?");
const QString kTituloConcluido = QString::fromUtf8(".:: Processo Concluído ::.");
const QString kErroGerarArquivo = QString::fromUtf8(
    "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou "
    "OpenOffice.");
const QString kSemPlanilha = QString::fromUtf8(
    "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes "
    "softwares estão instalado!");
const QString kTituloAdvertencia = QString::fromUtf8(".:: Advertência ::.");

// Each row holds a component name and its texts in the order Portuguese, Spanish, English. The row
// keyed by the class name stands for the window's own title. The keys must match the object names
// given in the constructor.
platform::ui::TranslationTable translationTable() {
    using platform::ui::TextSection;
    // Keys are plain ASCII, so Latin-1 is enough; the texts hold accented letters and need UTF-8.
    auto row = [](TextSection section, const char* key, const char* pt, const char* es,
                  const char* en) {
        return platform::ui::TranslatedText{
            section,
            QString::fromLatin1(key),
            {QString::fromUtf8(pt), QString::fromUtf8(es), QString::fromUtf8(en)}};
    };
    return {
        row(TextSection::Captions, "TF_Print_Form5", "Relatorio", "Reporte", "Report"),
        row(TextSection::Captions, "B_Visualiza", "&Visualiza", "&Ver", "&View"),
        row(TextSection::Captions, "B_Imprime", "&Imprime", "&Imprime", "&Print"),
        row(TextSection::Captions, "B_Envia", "&Envia", "&Envia", "&Send"),
        row(TextSection::Captions, "B_Sair", "&Sair", "&Salir", "E&xit"),
        row(TextSection::Hints, "B_Visualiza", "Exibir o relatório em vídeo",
            "Vea el informe en video", "View the report on video"),
        row(TextSection::Hints, "B_Imprime", "Imprimir o relatório", "Imprimir el informe",
            "Print the report"),
        row(TextSection::Hints, "B_Envia", "Enviar E-mail", "Enviar correo", "Send E-mail"),
        row(TextSection::Hints, "B_Sair", "Fechar a janela", "Cierre la ventana",
            "Close the window"),
    };
}

// Turns a null instance into an exception, so the callers can use the reference without a check.
// They call it first, before anything is created that would need releasing.
platform::ui::Application& application() {
    platform::ui::Application* app = platform::ui::Application::instance();
    if (!app) throw std::runtime_error("The module's application object does not exist");
    return *app;
}

}  // namespace

// ---- window ---------------------------------------------------------------------------------

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : TF_Print_Form5(parent, Inherit) {
    // By now the delegated constructor has set both click handlers, which FormCreate copies.
    FormCreate(this);
}

// Builds the components and default handlers but does not connect the view and print buttons; that
// is left to FormCreate. A descendant can therefore rebind them with bindOnClick in between.
TF_Print_Form5::TF_Print_Form5(QWidget* parent, InheritTag) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(481, 199);
    module::showFocusAlways(*this);

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setFrameShape(QFrame::NoFrame);
    // The panel is placed by hand, as the window itself has no layout; resizeEvent keeps the width
    // in step.
    Panel_ToolBar->setGeometry(0, 0, width(), module::toolbar::kStripHeight);
    module::toolbar::paintWhite(*Panel_ToolBar);
    auto* strip = new QVBoxLayout(Panel_ToolBar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);

    // The 5-pixel top strip carries the bevel line at its bottom.
    Panel_TopToolBar = new QWidget(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(5);
    module::toolbar::paintWhite(*Panel_TopToolBar);
    auto* top = new QVBoxLayout(Panel_TopToolBar);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addStretch(1);
    Bevel_Panel = module::toolbar::makeBevel(Panel_TopToolBar);
    top->addWidget(Bevel_Panel);
    strip->addWidget(Panel_TopToolBar);

    ToolBar1 = new QWidget(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // 5 + 30 uses 35 of the strip's 37 pixels; the stretch added last takes the other 2.
    ToolBar1->setFixedHeight(30);
    module::toolbar::paintWhite(*ToolBar1);
    auto* buttons = new QHBoxLayout(ToolBar1);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto add = [&](const char* name, const char* caption, const char* hint) {
        QToolButton* b =
            module::toolbar::makeButton(ToolBar1, QString::fromLatin1(name),
                                        QString::fromUtf8(caption), QString::fromUtf8(hint));
        buttons->addWidget(b);
        return b;
    };
    B_Visualiza = add("B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo");
    B_Imprime = add("B_Imprime", "&Imprime", "Imprimir o relatório");
    B_Exportar = add("B_Exportar", "E&xportar", "Exportar");
    B_Envia = add("B_Envia", "&Envia", "Enviar E-mail");
    B_Sair = add("B_Sair", "&Sair", "Fechar a janela");
    // A layout gives hidden widgets no room, so B_Sair follows B_Imprime directly until these two
    // are shown.
    B_Exportar->setVisible(false);
    B_Envia->setVisible(false);
    ToolButton1 = module::toolbar::makeDivider(ToolBar1, QStringLiteral("ToolButton1"));
    buttons->addWidget(ToolButton1);
    strip->addWidget(ToolBar1);
    strip->addStretch(1);

    PrintDialog1.allowPageRange = true;

    // The window definition's bindings; the report buttons get theirs through the guard.
    onClickVisualiza_ = [this](QObject* sender) { B_VisualizaClick(sender); };
    // The lambda calls a virtual method at click time, so an override in a descendant runs without
    // any rebinding.
    onClickImprime_ = [this](QObject* sender) { B_ImprimeClick(sender); };
    platform::ui::guardedConnect(B_Sair, &QToolButton::clicked, this,
                                 [this] { B_SairClick(B_Sair); });

    // Without an application object the window keeps the Portuguese texts set above; unlike
    // application(), this is no error here.
    if (platform::ui::Application* app = platform::ui::Application::instance())
        app->languages().link(*this, translationTable());

    // Filtering at the application lets Enter be handled before the focused child control gets it.
    qApp->installEventFilter(this);
}

TF_Print_Form5::~TF_Print_Form5() {
    // The global is cleared only if it points at this window, so destroying a second instance
    // leaves the pointer to another one intact.
    if (F_Print_Form5 == this) F_Print_Form5 = nullptr;
}

// Replaces the stored handler only; the dispatcher uses the copies made by FormCreate, so a
// binding made later has no effect until FormCreate runs again. Buttons other than these two are
// ignored.
void TF_Print_Form5::bindOnClick(QToolButton* button, Handler handler) {
    if (button == B_Visualiza)
        onClickVisualiza_ = std::move(handler);
    else if (button == B_Imprime)
        onClickImprime_ = std::move(handler);
}

void TF_Print_Form5::FormCreate(QObject*) {
    QCoreApplication::processEvents();
    // These copies are what a click runs. They are taken after a descendant's constructor has done
    // its binding.
    EventoVisualizaFilho = onClickVisualiza_;
    EventoImprimeFilho = onClickImprime_;
    // Needed when FormCreate runs more than once: with the old connections left in place, one
    // click would start the handler twice.
    disconnect(guardaVisualiza_);
    disconnect(guardaImprime_);
    guardaVisualiza_ = platform::ui::guardedConnect(
        B_Visualiza, &QToolButton::clicked, this, [this] { VisualizaClickProtegido(B_Visualiza); });
    guardaImprime_ = platform::ui::guardedConnect(B_Imprime, &QToolButton::clicked, this,
                                                  [this] { ImprimeClickProtegido(B_Imprime); });
    // The window starts with no handler running, so the first click is let through.
    BotaoClicado = false;
}

void TF_Print_Form5::VisualizaClickProtegido(QObject* sender) {
    despachaProtegido(EventoVisualizaFilho, sender);
}

void TF_Print_Form5::ImprimeClickProtegido(QObject* sender) {
    despachaProtegido(EventoImprimeFilho, sender);
}

// Runs one handler under the shared BotaoClicado flag. Both buttons use the same flag, so a print
// click is also held off while a view handler is still at work, for example inside a dialog with
// its own event loop.
void TF_Print_Form5::despachaProtegido(const Handler& handler, QObject* sender) {
    // The focused control loses the focus first, so that its leave handling runs now.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    // Checked before Libera exists, so a click turned away here does not clear the flag that
    // belongs to the handler still running.
    if (BotaoClicado) platform::ui::silentAbort();
    BotaoClicado = true;
    // Clears the flag on a normal return and on an exception alike; otherwise one failing handler
    // would block both buttons for good. The QPointer turns null if the handler destroys the
    // window, and then no member is touched.
    struct Libera {
        QPointer<TF_Print_Form5> janela;
        ~Libera() {
            if (janela) janela->BotaoClicado = false;
        }
    } libera{this};
    const Handler chamada = handler;  // the handler may not outlive a rebinding it causes
    // An empty handler makes the click do nothing, and the flag is still released.
    if (chamada) chamada(sender);
}

void TF_Print_Form5::FormKeyPress(QObject*, QChar& key) {
    if (module::enterkey::enterMovesFocus(focusWidget(), key)) focusNextChild();
}

void TF_Print_Form5::FormShow(QObject*) {}

void TF_Print_Form5::B_VisualizaClick(QObject*) {}

void TF_Print_Form5::B_ImprimeClick(QObject*) {}

void TF_Print_Form5::B_SairClick(QObject*) { close(); }

void TF_Print_Form5::ToolButton6Click(QObject*) { close(); }

// The dialog works on a fresh printer object, not on impressora_, since it may change its printer
// before the user cancels. Printer name, output file and copy count are carried over; other
// settings start from the defaults.
void TF_Print_Form5::B_ConfiguraClick(QObject*) {
    // The dialog starts from the last choice; cancelling it keeps that choice as it was.
    auto escolha = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (impressora_) {
        escolha->setPrinterName(impressora_->printerName());
        escolha->setOutputFileName(impressora_->outputFileName());
        escolha->setCopyCount(impressora_->copyCount());
    }
    // Ownership moves only when the dialog is accepted. Otherwise the new object is dropped and
    // impressora_ stays, still null if nothing was chosen before.
    if (services().printDialog(*escolha, PrintDialog1, this)) impressora_ = std::move(escolha);
}

bool TF_Print_Form5::printOnChosenPrinter(platform::report::Report& report,
                                          const platform::report::Progress& progress) {
    // The chosen printer is used only for a report whose device is the printer. A report set to
    // write a file, or a window where B_ConfiguraClick has chosen nothing, goes the general way.
    if (!impressora_ || report.device() != platform::report::Device::Printer)
        return platform::report::printReport(report, this, progress);
    return platform::report::printOnPrinter(report, *impressora_, this, progress);
}

bool TF_Print_Form5::eventFilter(QObject* watched, QEvent* event) {
    return module::enterkey::previewEnter(*this, watched, event,
                                          [this](QChar& key) { FormKeyPress(this, key); });
}

void TF_Print_Form5::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shows caused by the window system neither centre the window nor run FormShow.
    if (event->spontaneous()) return;
    if (!centred_) {
        // Only the first show centres; FormShow below runs on later shows too.
        centred_ = true;
        module::centreOnScreen(this);
    }
    platform::ui::runGuarded(this, [this] { FormShow(this); });
}

void TF_Print_Form5::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Follows the window's width by hand, since no layout manages the panel.
    Panel_ToolBar->setGeometry(0, 0, width(), module::toolbar::kStripHeight);
}

// ---- preview and export window ------------------------------------------------------------

void TF_Print_Form5::Preview(QObject*, platform::report::Report& report) {
    platform::ui::Application& app = application();
    auto* preview = app.create<TF_Preview>();
    // The preview window is released on both ways out, and an exception goes on to the caller
    // after that.
    try {
        preview->Execute(report);
    } catch (...) {
        app.release(preview);
        throw;
    }
    app.release(preview);
}

void TF_Print_Form5::exportar_relatorio(Query& Q_Registro, platform::report::Report& ppRelatorio,
                                        int NumeroTotalColunas) {
    platform::ui::Application& app = application();
    auto* janela = app.create<TF_RelatorioExportar>();
    // The export window gets plain pointers to the caller's objects. They stay valid because
    // showModal has returned, or thrown, before the window is released and the references end.
    janela->Q_Registro = &Q_Registro;
    janela->ppRelatorio = &ppRelatorio;
    janela->NumeroTotalColunas = NumeroTotalColunas;
    try {
        app.showModal(*janela);
    } catch (...) {
        app.release(janela);
        throw;
    }
    app.release(janela);
}

// ---- exports --------------------------------------------------------------------------------

bool TF_Print_Form5::confirmaSobrescrever(const QString& caminho) {
    // A path that does not exist yet needs no question and counts as agreed.
    if (!QFileInfo::exists(caminho)) return true;
    MessageBoxRequest box{QString(), kArquivoExiste, MsgIcon::Warning,
                          platform::ui::Yes | platform::ui::No, this};
    // Only Yes allows the overwrite; any other answer makes the calling export return without
    // writing.
    return services().messageBox(box) == platform::ui::Yes;
}

void TF_Print_Form5::informa(const QString& texto) {
    services().messageBox(
        MessageBoxRequest{QString(), texto, MsgIcon::Information, platform::ui::Ok, this});
}

// There is no spreadsheet application to automate on this system: the workbook is written
// here, with the rules the automated export follows (writeRowsTypedByText).
void TF_Print_Form5::exportar_excel(Query& Q_Registro, const QString& caminho,
                                    int NumeroTotalColunas) {
    // Asked before the progress window opens, so a refusal leaves the old file as it is.
    if (!confirmaSobrescrever(caminho)) return;
    {
        // The inner block ends the progress object before the success message appears. Only a
        // cancel is caught inside it; other exceptions leave this method for the caller.
        module::ProgressoSaida progresso(this, module::ProgressoSaida::Tarefa::Exportando);
        try {
            module::writeRowsTypedByText(Q_Registro, caminho, NumeroTotalColunas,
                                         progresso.funcao());
        } catch (const platform::report::Cancelled&) {
            // Leaves the whole method, so the success message is skipped.
            return;  // the unsaved workbook is dropped
        }
    }
    informa(kExportado);
}

void TF_Print_Form5::exportar_excel2(Query& Q_Registro, const QString& caminho) {
    // Unlike exportar_excel, failures are shown to the user here and do not reach the caller. This
    // method does not ask about an existing file either.
    try {
        // The writer keeps its workbook with the window: every export appends one more empty
        // worksheet after "Relatório".
        ++planilhasXLS_;
        {
            module::ProgressoSaida progresso(this, module::ProgressoSaida::Tarefa::Exportando);
            // The counter has already gone up, so the first export passes 0 extra sheets and the
            // third passes 2. A cancelled or failed export counts as well.
            module::writeRowsTypedByField(Q_Registro, caminho, planilhasXLS_ - 1,
                                          progresso.funcao());
        }

        MessageBoxRequest box{kTituloConcluido, kExportacaoConcluida, MsgIcon::Question,
                              platform::ui::Yes | platform::ui::No, this};
        // The file is written and the progress object gone by now; any answer but Yes just ends
        // the export.
        if (services().messageBox(box) == platform::ui::Yes) abrir_planilha(caminho);
    } catch (const platform::report::Cancelled&) {
        // This handler stands before the std::exception one, so that a cancel can never be
        // reported as an error.
        return;  // the unsaved workbook is dropped
    } catch (const std::exception& e) {
        // The system's text first, then the real cause on its own line.
        informa(kErroGerarArquivo + QStringLiteral("\r\n") + QString::fromUtf8(e.what()));
    } catch (...) {
        // Something thrown that is not a std::exception carries no text to add, so the general
        // message stands alone.
        informa(kErroGerarArquivo);
    }
}

// The spreadsheet is opened by whatever program the desktop associates with it.
void TF_Print_Form5::abrir_planilha(const QString& caminho) {
    // Stays false when openDocument throws, so an exception and a plain refusal both lead to the
    // same warning.
    bool aberta = false;
    try {
        aberta = services().openDocument(caminho);
    } catch (...) {
    }
    if (aberta) return;
    // Exceptions stop here because exportar_excel2 calls this inside its own try block: one let
    // out would be reported there as a failure to generate a file that was in fact written.
    try {
        services().messageBox(MessageBoxRequest{kTituloAdvertencia, kSemPlanilha, MsgIcon::Warning,
                                                platform::ui::Ok, this});
    } catch (...) {
    }
}

void TF_Print_Form5::exportar_pdf(platform::report::Report& ppRelatorio, const QString& caminho) {
    // The question comes before the report is touched, so a refusal leaves its settings unchanged.
    if (!confirmaSobrescrever(caminho)) return;
    // Device, file name and dialog setting stay on the caller's report after the export. Code that
    // prints the same report afterwards must set them again.
    ppRelatorio.setDeviceType(QStringLiteral("PDFFile"));
    ppRelatorio.setOutputFileName(caminho);
    ppRelatorio.setShowPrintDialog(false);
    {
        module::ProgressoSaida progresso(this, module::ProgressoSaida::Tarefa::Exportando);
        try {
            // Calls printReport directly, because a printer picked in B_ConfiguraClick plays no
            // part in writing a file.
            platform::report::printReport(ppRelatorio, this, progresso.funcao());
        } catch (const platform::report::Cancelled&) {
            return;  // no file, no message
        }
    }
    informa(kExportado);
}
