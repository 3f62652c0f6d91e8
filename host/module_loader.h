#pragma once
// Loads the report module with dlopen and resolves its three entry points, and its batch
// export where the module has one.

#include <QString>
#include <cstdint>

#include "module/library/RelacaoPalletsLote.h"

class ModuleLoader {
  public:
    using DBSyncFn = void (*)(std::uintptr_t, std::uintptr_t, std::uintptr_t);
    using ReportFn = void (*)(std::uintptr_t, unsigned char);
    using LibExitFn = void (*)();
    using LoteFn = decltype(&Ex_RelacaoGeralPalletsLote_v1);

    // Throws std::runtime_error with dlerror()'s text when the library or an export is missing.
    explicit ModuleLoader(const QString& path);
    ~ModuleLoader();  // unloads the library
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    DBSyncFn DBSync = nullptr;
    ReportFn Ex_F_RRelacaoGeralPallets = nullptr;
    LibExitFn LibExit = nullptr;
    // The batch export; null for a module without it.
    LoteFn RelacaoGeralPalletsLote = nullptr;

  private:
    void* handle_ = nullptr;
};
