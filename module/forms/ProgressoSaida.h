#pragma once
// The progress window of long outputs (printing, PDF, spreadsheets): pages counted, pages
// written, and a "Cancelar" button that stops the run, in the module's language. It appears
// only when the run lasts (QProgressDialog's delay), and the wait cursor covers the whole run.
//
//   ProgressoSaida progresso(this, ProgressoSaida::Tarefa::Imprimindo);
//   printReport(report, this, progresso.funcao());   // Cancelled when the user stops it
//
// UI thread only.

#include <QElapsedTimer>
#include <QString>
#include <memory>

#include "platform/report/progress.h"
#include "platform/ui/wait_cursor.h"

class QProgressDialog;
class QWidget;

class ProgressoSaida {
  public:
    // What the run does: the window's title.
    enum class Tarefa { Imprimindo, Exportando };

    ProgressoSaida(QWidget* parent, Tarefa tarefa);
    ~ProgressoSaida();

    // The function the output calls after every page; false once the user cancelled.
    platform::report::Progress funcao();
    // For outputs that count rows rather than pages.
    bool linhas(int feitas, int total);

  private:
    bool mostra(const QString& texto, int valor, int maximo);

    platform::ui::WaitCursor espera_{platform::ui::WaitCursor::Kind::Hourglass};
    std::unique_ptr<QProgressDialog> dialogo_;
    QElapsedTimer relogio_;
};
