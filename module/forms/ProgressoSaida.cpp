#include "module/forms/ProgressoSaida.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include "platform/ui/application.h"

namespace {

enum class Texto { Imprimindo, Exportando, Cancelar, Calculando, Pagina, Linha };

// The window's texts in the module's active language (Portuguese without one).
QString texto(Texto qual) {
    // Columns in the dispatcher's language order: Portuguese, Spanish, English.
    static const char* const kTextos[][3] = {
        {"Imprimindo", "Imprimiendo", "Printing"},
        {"Exportando", "Exportando", "Exporting"},
        {"Cancelar", "Cancelar", "Cancel"},
        {"Calculando página %1", "Calculando página %1", "Counting page %1"},
        {"Página %1 de %2", "Página %1 de %2", "Page %1 of %2"},
        {"Linha %1 de %2", "Línea %1 de %2", "Row %1 of %2"},
    };
    return platform::ui::activeLanguageText(kTextos[static_cast<int>(qual)],
                                            platform::ui::LanguageDispatcher::Portuguese);
}

}  // namespace

ProgressoSaida::ProgressoSaida(QWidget* parent, Tarefa tarefa)
    : dialogo_(std::make_unique<QProgressDialog>(parent)) {
    dialogo_->setWindowTitle(
        texto(tarefa == Tarefa::Imprimindo ? Texto::Imprimindo : Texto::Exportando));
    dialogo_->setCancelButtonText(texto(Texto::Cancelar));
    dialogo_->setWindowModality(Qt::WindowModal);
    dialogo_->setMinimumDuration(500);
    dialogo_->setAutoClose(false);
    dialogo_->setAutoReset(false);
    dialogo_->setRange(0, 0);
}

ProgressoSaida::~ProgressoSaida() = default;

bool ProgressoSaida::mostra(const QString& texto, int valor, int maximo) {
    // A tenth of a second between updates: a run of many rows is not slowed by its progress.
    if (relogio_.isValid() && relogio_.elapsed() < 100 && valor != maximo)
        return !dialogo_->wasCanceled();
    relogio_.start();
    dialogo_->setLabelText(texto);
    dialogo_->setMaximum(maximo);
    dialogo_->setValue(valor);  // processes the events of a modal progress window
    QCoreApplication::processEvents();
    return !dialogo_->wasCanceled();
}

platform::report::Progress ProgressoSaida::funcao() {
    return [this](const platform::report::ProgressStep& passo) {
        if (passo.stage == platform::report::ProgressStep::Stage::Rows)
            return linhas(passo.page, passo.pageCount);
        if (passo.stage == platform::report::ProgressStep::Stage::Counting)
            return mostra(texto(Texto::Calculando).arg(passo.page), 0, 0);
        return mostra(texto(Texto::Pagina).arg(passo.page).arg(passo.pageCount), passo.page,
                      passo.pageCount);
    };
}

bool ProgressoSaida::linhas(int feitas, int total) {
    return mostra(texto(Texto::Linha).arg(feitas).arg(total), feitas, total);
}
