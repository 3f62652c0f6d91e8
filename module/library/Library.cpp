#include "module/library/Library.h"

#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <memory>

#include "module/data/U_DRAXO.h"
#include "module/data/U_Datamodule_Library.h"
#include "module/errors/U_Erro.h"
#include "module/forms/ModuleWindows.h"
#include "module/lookup/C_PesquisaGlobal.h"
#include "module/lookup/C_PesquisaGlobal2.h"
#include "module/lookup/C_PesquisaGlobal5.h"
#include "module/lookup/C_PesquisaGlobal5Report.h"
#include "module/reports/pallets/U_RRelacaoGeralPallets.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_services.h"

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;
TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;
TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;
TF_Erro* F_Erro = nullptr;
TDataModule_Library* DataModule_Library = nullptr;

namespace module {

namespace {

// A plain pointer on purpose: at process exit, after the host's QApplication is gone, the
// windows it owns must not be destroyed any more (see shutdown()).
platform::ui::Application* app = nullptr;
bool started = false;
std::uintptr_t syncedHandle = 0;  // the host's session of the last DBSync

// Releases one module-wide instance: the reference is cleared before the object goes.
template <class T>
void releaseInstance(T*& reference) {
    T* object = reference;
    reference = nullptr;
    releaseWindow(object, app);
}

}  // namespace

platform::ui::Application* application() { return app; }

bool startup() {
    if (started) return true;
    if (!QApplication::instance()) return false;
    // The grid controls are plain Qt widgets and need no start-up of their own. The windows'
    // stored font is the classic 8-point sans serif; Liberation Sans has Arial's metrics.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    if (!app) app = new platform::ui::Application();
    F_PesquisaGlobal = app->create<TF_PesquisaGlobal>();
    F_PesquisaGlobal2 = app->create<TF_PesquisaGlobal2>();
    F_PesquisaGlobal5 = app->create<TF_PesquisaGlobal5>();
    F_PesquisaGlobal5Report = app->create<TF_PesquisaGlobal5Report>();
    F_Erro = app->create<TF_Erro>();
    DataModule_Library = new TDataModule_Library(app);
    // Dates the module formats or parses with its default settings use dd/mm/yyyy (see
    // shortDateFormat()); Qt keeps no process-wide date format to set.
    started = true;
    return true;
}

void dbSync(std::uintptr_t handle) {
    if (!startup())
        throw std::runtime_error("The module needs the host's QApplication before DBSync");
    // 1. The application object is the module's hidden application window; it exists.
    // 2. Unhandled exceptions of module windows go to the error dialog from now on.
    app->setExceptionHook([](QObject* sender, const std::exception& e) {
        if (F_Erro) F_Erro->Translate(sender, e);
    });
    platform::db::Database& db = DataModule_Library->Database1;
    // 3. Close every dataset, then end the adoption or the own connection.
    db.close();
    // 4. Adopt the host's connection.
    db.adoptHandle(handle);
    // 5. Read (and delete) the hand-over rows through it.
    QString params = DataModule_Library->LeParametrosSessao();
    QStringList lines = params.split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    syncedHandle = handle;
    useSessionValues(lines);
}

void useSessionValues(const QStringList& lines) {
    if (!DataModule_Library || !syncedHandle)
        throw std::runtime_error("The module is not synchronised with a session (DBSync)");
    platform::db::Database& db = DataModule_Library->Database1;
    // 6. Release: the parameters cannot change while connected.
    db.releaseHandle();
    // 7. The hand-over lines replace the whole parameter list.
    db.setParams(lines);
    // 8. Adopt again.
    db.adoptHandle(syncedHandle);
    // 9. Language: LANGUAGE as an integer, 1 when missing or not an integer.
    bool ok = false;
    int language = db.paramValue("LANGUAGE").trimmed().toInt(&ok);
    DataModule_Library->siLangDispatcher_Main().setActiveLanguage(ok ? language : 1);
}

void openPalletReport(bool modal) {
    if (!startup()) throw std::runtime_error("The module needs the host's QApplication");
    auto* window = app->create<TF_RRelacaoGeralPallets>();
    MostraFormulario(window, modal);
}

void MostraFormulario(QWidget* window, bool modal) {
    double server = 0;
    try {
        server = GetDataServidor();
    } catch (...) {
        app->release(window);  // the window never appears
        throw;
    }
    const double local = localClock();
    if (!modal) {
        app->showNonModal(*window);
        return;
    }
    // Three hours either way are accepted; the comparison is in whole milliseconds so that
    // exactly three hours is not lost to rounding of the day fractions.
    const long long diff = std::llround((server - local) * 86400000.0);
    if (diff > 3LL * 3600 * 1000 || diff < -3LL * 3600 * 1000) {
        platform::ui::MessageBoxRequest box;
        box.text =
            QString::fromUtf8("Data/hora do servidor é muito diferente do computador local.");
        box.icon = platform::ui::MsgIcon::Warning;
        box.buttons = platform::ui::Ok;
        platform::ui::services().messageBox(box);
    } else {
        try {
            app->showModal(*window);
        } catch (...) {
            app->release(window);
            throw;
        }
    }
    app->release(window);
}

void libExit() {
    releaseInstance(F_PesquisaGlobal);
    releaseInstance(F_PesquisaGlobal2);
    releaseInstance(F_PesquisaGlobal5);
    releaseInstance(F_PesquisaGlobal5Report);
    releaseInstance(F_Erro);
    // The handler named the error dialog, which is gone now.
    if (app) app->setExceptionHook({});
    TDataModule_Library* dm = DataModule_Library;
    DataModule_Library = nullptr;
    delete dm;
    started = false;
    syncedHandle = 0;
}

void shutdown() {
    if (!QApplication::instance()) return;  // too late to destroy widgets: the process is ending
    if (started) libExit();
    delete app;
    app = nullptr;
}

}  // namespace module
