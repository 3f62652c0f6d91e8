#include "module/forms/ProgressoSaida.h"

#include <QApplication>
#include <QProgressDialog>
#include <utility>

#include "platform/ui/application.h"

namespace module {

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

int atraso = 500;

}  // namespace

int ProgressoSaida::defineAtraso(int ms) { return std::exchange(atraso, ms); }

ProgressoSaida::ProgressoSaida(QWidget* parent, Tarefa tarefa) : parent_(parent), tarefa_(tarefa) {
    desde_.start();
}

ProgressoSaida::~ProgressoSaida() { fecha(); }

void ProgressoSaida::fecha() {
    if (!dialogo_) return;
    // The window it covered takes the keys again, also where no window manager hands them back.
    const bool ativa = dialogo_->isActiveWindow();
    dialogo_.reset();
    if (ativa && parent_ && parent_->isVisible()) parent_->window()->activateWindow();
}

void ProgressoSaida::abre() {
    // QProgressDialog's own delay runs on a timer, which would open the window from whatever
    // event loop is current, a dialog's included: the window opens here, shown at once.
    dialogo_ = std::make_unique<QProgressDialog>(parent_.data());
    dialogo_->setWindowTitle(
        texto(tarefa_ == Tarefa::Imprimindo ? Texto::Imprimindo : Texto::Exportando));
    dialogo_->setCancelButtonText(texto(Texto::Cancelar));
    dialogo_->setWindowModality(Qt::WindowModal);
    dialogo_->setMinimumDuration(0);
    dialogo_->setAutoClose(false);
    dialogo_->setAutoReset(false);
    dialogo_->setRange(0, 0);
    QObject::connect(dialogo_.get(), &QProgressDialog::canceled, dialogo_.get(),
                     [this] { cancelado_ = true; });
    dialogo_->show();
}

void ProgressoSaida::afasta() {
    fecha();
    relogio_.invalidate();
    desde_.start();
}

bool ProgressoSaida::mostra(const QString& texto, int valor, int maximo) {
    if (cancelado_) return false;
    if (!dialogo_) {
        if (desde_.elapsed() < atraso) return true;
        abre();
    } else if (relogio_.isValid() && relogio_.elapsed() < 100 && valor != maximo) {
        // A tenth of a second between updates: a run of many rows is not slowed by its progress.
        return true;
    }
    relogio_.start();
    dialogo_->setLabelText(texto);
    dialogo_->setMaximum(maximo);
    dialogo_->setValue(valor);
    // The window's painting and its cancel button.
    QCoreApplication::processEvents();
    return !cancelado_;
}

platform::report::Progress ProgressoSaida::funcao() {
    using Stage = platform::report::ProgressStep::Stage;
    return [this](const platform::report::ProgressStep& passo) {
        switch (passo.stage) {
            case Stage::Rows:
                return linhas(passo.page, passo.pageCount);
            case Stage::Counting:
                return mostra(texto(Texto::Calculando).arg(passo.page), 0, 0);
            case Stage::Writing:
                return mostra(texto(Texto::Pagina).arg(passo.page).arg(passo.pageCount), passo.page,
                              passo.pageCount);
            case Stage::Asking:
                afasta();
                break;
        }
        return !cancelado_;
    };
}

bool ProgressoSaida::linhas(int feitas, int total) {
    return mostra(texto(Texto::Linha).arg(feitas).arg(total), feitas, total);
}

}  // namespace module
