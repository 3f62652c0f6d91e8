#pragma once
// The module's lifecycle: start-up at load, the three entry points the host calls, and the
// module-wide instances they create and release. Exports.cpp wraps these in the C entry points.
//
// UI thread only; start-up needs the host's QApplication.

#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "module/data/ModuleClock.h"

class QWidget;
class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_Erro;
class TDataModule_Library;

namespace platform::ui {
class Application;
}

// Module-wide instances, from start-up to LibExit (null outside that time). The multi-select
// lookup dialog's, F_PesquisaGlobal5Report, is declared with its class (the report windows use it).
extern TF_PesquisaGlobal* F_PesquisaGlobal;
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
extern TF_Erro* F_Erro;
extern TDataModule_Library* DataModule_Library;

namespace module {

// The module's application object (nullptr before start-up).
platform::ui::Application* application();

// Creates the module-wide instances in their order and sets the short date format. Runs once;
// later calls do nothing. Returns false when there is no QApplication yet.
bool startup();

// Takes over the host's session: error handler, adoption, hand-over rows, parameters, language.
void dbSync(std::uintptr_t handle);

// The session's parameters ("NAME=value" lines, as the hand-over rows give them) from a host that
// wrote none, as the batch export receives them: they replace the parameter list and set the
// language, as DBSync does with the rows. Needs a DBSync before.
void useSessionValues(const QStringList& lines);

// Opens a new pallet report window, modally or not.
void openPalletReport(bool modal);

// Shows `window` (owned by the application object) after the server clock check.
void MostraFormulario(QWidget* window, bool modal);

// Releases the module-wide instances in creation order.
void libExit();

// Destroys the application object and every window it still owns (library unload).
void shutdown();

}  // namespace module
