#pragma once
// TF_Print_Form5: the base of the report windows. A small fixed window (481 x 199 client
// pixels, tool bar strip included) with the white tool bar "&Visualiza", "&Imprime", the hidden
// "E&xportar" and "&Envia", and "&Sair"; its tool bar texts follow the module's language.
//
// The report buttons are guarded. The window definition binds B_Visualiza to
// B_VisualizaClick and B_Imprime to B_ImprimeClick (virtual, so a descendant's handler of
// the same name is the one bound); a descendant may rebind them in its constructor, before
// FormCreate captures them. On a click the guard takes the focus off the focused control (so
// that its leave handling, e.g. a code field's validation, runs first), refuses the click
// silently while a report handler of the window is still running, and calls the captured
// handler with the button as sender.
//
//   class TF_RMine : public TF_Print_Form5 {
//   public:
//       explicit TF_RMine(QWidget* parent = nullptr) : TF_Print_Form5(parent, Inherit) {
//           ... components, at their pixel positions in the window ...
//           bindOnClick(B_Imprime, [this](QObject* s) { B_VisualizaClick(s); });
//           FormCreate(this);                     // the most derived class runs it, once
//       }
//       void FormCreate(QObject* sender) override { TF_Print_Form5::FormCreate(sender); ... }
//       void B_VisualizaClick(QObject* sender) override;
//   };
//
// Export services for descendants: exportar_excel / exportar_excel2 (query rows to an xlsx
// file), exportar_pdf (a report to a PDF file) and exportar_relatorio (the export window).
// Every file is written under a temporary name in its folder and replaces the old one only when
// complete; a failed or cancelled export leaves the old file as it was. Long exports show their
// progress with a cancel button.
// Key preview: the window sees Enter before the focused control does (FormKeyPress).
// UI thread only.

#include <QChar>
#include <QMetaObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/report/progress.h"
#include "platform/ui/ui_services.h"

class QFrame;
class QPrinter;
class QToolButton;

namespace platform::db {
class Query;
}
namespace platform::report {
class Report;
}

class TF_Print_Form5 : public QWidget {
    Q_OBJECT
  public:
    using Handler = std::function<void(QObject* sender)>;

    // Builds the window and runs FormCreate.
    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    // Components (objectName as the member name).
    QFrame* Panel_ToolBar = nullptr;
    QWidget* Panel_TopToolBar = nullptr;
    QFrame* Bevel_Panel = nullptr;
    QWidget* ToolBar1 = nullptr;
    QToolButton* B_Visualiza = nullptr;
    QToolButton* B_Imprime = nullptr;
    QToolButton* B_Exportar = nullptr;  // hidden, no handler
    QToolButton* B_Envia = nullptr;     // hidden, no handler
    QToolButton* B_Sair = nullptr;
    QFrame* ToolButton1 = nullptr;
    platform::ui::PrintDialogOptions PrintDialog1;  // page range allowed

    // Not read by the base; for descendants that export.
    platform::db::Query* MainTable = nullptr;
    platform::report::Report* ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    QString caminho;

    // Lets the application process its pending events, then installs the button guard.
    virtual void FormCreate(QObject* sender);
    // Enter (character 13): in a data grid (a QTableView) the next column, wrapping to the
    // first, the key kept; in a memo nothing; anywhere else the key is cleared (null
    // character) and the focus moves to the next control in tab order.
    virtual void FormKeyPress(QObject* sender, QChar& key);
    // Does nothing; descendants call it first.
    virtual void FormShow(QObject* sender);
    // Do nothing; descendants replace them and call them first.
    virtual void B_VisualizaClick(QObject* sender);
    virtual void B_ImprimeClick(QObject* sender);
    // Close the window.
    virtual void B_SairClick(QObject* sender);
    void ToolButton6Click(QObject* sender);
    // Runs the print dialog (PrintDialog1); a confirmed choice is kept for the window's next
    // prints (printOnChosenPrinter).
    void B_ConfiguraClick(QObject* sender);
    // The printer B_ConfiguraClick chose last; nullptr while none was chosen.
    QPrinter* chosenPrinter() const { return impressora_.get(); }
    // Prints `report` as printReport does, but on the chosen printer when there is one (the print
    // dialog, when the report shows it, starts from it). False when the user cancelled.
    bool printOnChosenPrinter(platform::report::Report& report,
                              const platform::report::Progress& progress = {});

    // Shows `report` in a preview window created for the purpose and released afterwards,
    // also when showing fails.
    void Preview(QObject* sender, platform::report::Report& report);

    // The rows of `Q_Registro` to the xlsx file `caminho`, the type of each cell decided by the
    // field's text: asks before overwriting an existing file (No: nothing happens), writes the
    // display names as the header, the first `NumeroTotalColunas` fields (0: all), widens the
    // columns to their texts and reports success. Failures propagate.
    void exportar_excel(platform::db::Query& Q_Registro, const QString& caminho,
                        int NumeroTotalColunas);
    // The rows of `Q_Registro` to the xlsx file `caminho`, overwritten without a question: the
    // worksheet "Relatório" (header row, cells typed by the field's type) followed by the empty
    // worksheets this window's writer has gathered, one more per call. Offers to open the file.
    // Every failure is caught and reported in a message box: the system's text, then the real
    // cause on a line of its own.
    void exportar_excel2(platform::db::Query& Q_Registro, const QString& caminho);
    // `ppRelatorio` to the PDF file `caminho` (device "PDFFile", no print dialog; the settings
    // stay), after the overwrite question. Failures propagate.
    void exportar_pdf(platform::report::Report& ppRelatorio, const QString& caminho);
    // Runs the export window modally with the query, the report and the column count.
    void exportar_relatorio(platform::db::Query& Q_Registro, platform::report::Report& ppRelatorio,
                            int NumeroTotalColunas);

  protected:
    struct InheritTag {};
    static constexpr InheritTag Inherit{};
    // For descendants: builds the components without running FormCreate.
    TF_Print_Form5(QWidget* parent, InheritTag);

    // The window definition's binding of a report button's OnClick (B_Visualiza or B_Imprime).
    // Takes effect when FormCreate captures it.
    void bindOnClick(QToolButton* button, Handler handler);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void VisualizaClickProtegido(QObject* sender);
    void ImprimeClickProtegido(QObject* sender);
    void despachaProtegido(const Handler& handler, QObject* sender);
    // Opens the file with the desktop's spreadsheet program; a warning when none can.
    void abrir_planilha(const QString& caminho);
    bool confirmaSobrescrever(const QString& caminho);
    void informa(const QString& texto);

    bool BotaoClicado = false;
    Handler EventoVisualizaFilho;
    Handler EventoImprimeFilho;
    Handler onClickVisualiza_;
    Handler onClickImprime_;
    QMetaObject::Connection guardaVisualiza_;
    QMetaObject::Connection guardaImprime_;
    // Worksheets of the XLS writer's workbook: "Relatório" plus the appended empty ones.
    int planilhasXLS_ = 1;
    bool centred_ = false;
    std::unique_ptr<QPrinter> impressora_;
};

// The module-wide reference to the hidden print window of the export window.
extern TF_Print_Form5* F_Print_Form5;
