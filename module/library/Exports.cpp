// The module's C entry points. The host loads the library, writes the session hand-over rows,
// calls DBSync with its connection's handle, opens reports with Ex_F_RRelacaoGeralPallets and
// calls LibExit before unloading. Errors reach the host as C++ exceptions.

#include <QApplication>
#include <cstdint>

#include "library/Library.h"

#if defined(__i386__)
#define HOST_CALL __attribute__((regparm(3)))
#else
#define HOST_CALL
#endif

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT HOST_CALL void DBSync(std::uintptr_t /*reserved*/, std::uintptr_t handle, std::uintptr_t /*reserved*/) {
    module::dbSync(handle);
}

EXPORT HOST_CALL void Ex_F_RRelacaoGeralPallets(std::uintptr_t /*reserved*/, unsigned char modal) {
    module::openPalletReport(modal != 0);
}

EXPORT HOST_CALL void LibExit() { module::libExit(); }

namespace {

// Start-up runs when the library is loaded into a process that already has its QApplication;
// otherwise the first DBSync runs it.
__attribute__((constructor)) void loadModule() { module::startup(); }

__attribute__((destructor)) void unloadModule() { module::shutdown(); }

}  // namespace
