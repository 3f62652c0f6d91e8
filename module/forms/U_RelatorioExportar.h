#pragma once
// TF_RelatorioExportar: the export window. The user picks a format ("Excel" or "PDF") and a
// path and presses "&Salvar"; the window stays open for further exports until it is closed.
// The exports run on a hidden print window (F_Print_Form5) that the window creates for its
// lifetime: the spreadsheet with exportar_excel2 on Q_Registro and the path as typed, the PDF
// with exportar_pdf on ppRelatorio and the path named for PDF (caminhoDoFormato).
//
//   auto* janela = app.create<TF_RelatorioExportar>();
//   janela->Q_Registro = &query;  janela->ppRelatorio = &report;  janela->NumeroTotalColunas = 0;
//   app.showModal(*janela);  app.release(janela);
//
// The query and the report are not owned and must outlive the window's showing. UI thread only.

#include "module/forms/C_Consult_Form5.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TF_Print_Form5;

namespace platform::report {
class Report;
}

namespace module {

// The export formats, in the order of the format list.
enum class FormatoExportacao { Excel = 0, Pdf = 1 };

// `caminho` named for `formato`: a name ending in the other format's extension (".xlsx", ".pdf",
// letter case ignored) gets this format's instead; a name without it gets it appended. Empty
// stays empty.
QString caminhoDoFormato(const QString& caminho, FormatoExportacao formato);

}  // namespace module

class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
  public:
    // Builds the window and runs FormCreate, which creates the hidden print window.
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    // Set by the opener before showing.
    platform::db::Query* Q_Registro = nullptr;
    platform::report::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;  // not used by the window

    // Components (objectName as the member name).
    QLabel* Label1 = nullptr;
    QComboBox* cxComboFormaExportar = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* caminho = nullptr;
    QToolButton* b_arquivo = nullptr;

    void FormCreate(QObject* sender) override;
    // Selects the first format, "Excel".
    void FormShow(QObject* sender) override;
    // Releases the hidden print window.
    void FormDestroy(QObject* sender) override;
    // The save-file dialog, filtered to the chosen format, whose extension a name typed without
    // one gets; a confirmed name goes into caminho. Choosing the other format renames the path in
    // caminho to it.
    void b_arquivoClick(QObject* sender);
    // The save action ("&Salvar").
    void B_LocalizaClick(QObject* sender) override;

  private:
    TF_Print_Form5* impressao_ = nullptr;
};
