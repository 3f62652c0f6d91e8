/*
 * Opens the report module and fills the public function pointers, which can be called only while
 * the object lives, since its destructor unloads the library.
 */
#include "host/module_loader.h"

#include <dlfcn.h>

#include <stdexcept>

namespace {

template <class Fn>
Fn resolve(void* handle, const char* name) {
    // Clears any earlier error, so that the dlerror() after dlsym tells of this lookup alone.
    dlerror();
    void* symbol = dlsym(handle, name);
    if (const char* err = dlerror())
        throw std::runtime_error(std::string("The module lacks ") + name + ": " + err);
    return reinterpret_cast<Fn>(symbol);
}

}  // namespace

ModuleLoader::ModuleLoader(const QString& path) {
    handle_ = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw std::runtime_error(std::string("Cannot load the report module: ") + dlerror());
    try {
        DBSync = resolve<DBSyncFn>(handle_, "DBSync");
        Ex_F_RRelacaoGeralPallets = resolve<ReportFn>(handle_, "Ex_F_RRelacaoGeralPallets");
        LibExit = resolve<LibExitFn>(handle_, "LibExit");
        RelacaoGeralPalletsLote = reinterpret_cast<LoteFn>(dlsym(handle_, RELACAO_PALLETS_LOTE_V1));
    } catch (...) {
        // A constructor that throws gets no destructor call, so the library is closed here.
        dlclose(handle_);
        throw;
    }
}

ModuleLoader::~ModuleLoader() {
    if (handle_) dlclose(handle_);
}
