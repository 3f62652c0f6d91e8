#include "module/forms/ProgressoSaida.h"

#include <QCoreApplication>
#include <QProgressDialog>

ProgressoSaida::ProgressoSaida(QWidget* parent, const QString& titulo)
    : dialogo_(std::make_unique<QProgressDialog>(parent)) {
    dialogo_->setWindowTitle(titulo);
    dialogo_->setCancelButtonText(QStringLiteral("Cancelar"));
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
            return mostra(QString::fromUtf8("Calculando página %1").arg(passo.page), 0, 0);
        return mostra(QString::fromUtf8("Página %1 de %2").arg(passo.page).arg(passo.pageCount),
                      passo.page, passo.pageCount);
    };
}

bool ProgressoSaida::linhas(int feitas, int total) {
    return mostra(QString::fromUtf8("Linha %1 de %2").arg(feitas).arg(total), feitas, total);
}
