#pragma once
// The progress window of long outputs (printing, PDF, spreadsheets): pages counted, pages
// written, and a "Cancelar" button that stops the run, in the module's language. It appears
// only when the run lasts (half a second), and the wait cursor covers the whole run.
//
//   ProgressoSaida progresso(this, ProgressoSaida::Tarefa::Imprimindo);
//   printReport(report, this, progresso.funcao());   // Cancelled when the user stops it
//
// The window is never open while a dialog waits for the user: it opens only from a step of the
// run (no timer of its own fires inside another window's modal loop), and a run that is about to
// ask (Stage::Asking, the print dialog) closes it; the next step after the dialog counts the
// half second anew. Dialogs asked outside the run (a file name, the overwrite question) come
// before the window is created or after it is gone.
//
// UI thread only.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <memory>

#include "platform/report/progress.h"
#include "platform/ui/wait_cursor.h"

class QProgressDialog;
class QWidget;

namespace module {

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
    // Closes the window while the run waits for the user; the next step opens it again once
    // the run has lasted the delay since then.
    void afasta();

    // How long a run lasts before its window opens: 500 ms; tests of the window set 0. Returns
    // the delay before.
    static int defineAtraso(int ms);

  private:
    bool mostra(const QString& texto, int valor, int maximo);
    void abre();
    void fecha();

    platform::ui::WaitCursor espera_{platform::ui::WaitCursor::Kind::Hourglass};
    QPointer<QWidget> parent_;
    Tarefa tarefa_;
    std::unique_ptr<QProgressDialog> dialogo_;  // while the window is open
    QElapsedTimer desde_;                       // since the start or the last dialog
    QElapsedTimer relogio_;                     // since the last update of the window
    bool cancelado_ = false;
};

}  // namespace module
