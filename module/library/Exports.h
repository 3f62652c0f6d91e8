#pragma once
// The module's window-mode C entry points, in the order the host calls them: DBSync with its
// connection's handle, Ex_F_RRelacaoGeralPallets for each report window, LibExit before
// unloading. The host finds them by name (dlsym); the batch entry point is declared in
// RelacaoPalletsLote.h. Errors reach the host as C++ exceptions.

#include <cstdint>

// On 32-bit x86 the host's toolchain passes the three machine words in registers.
#if defined(__i386__)
#define HOST_CALL __attribute__((regparm(3)))
#else
#define HOST_CALL
#endif

extern "C" {

// Takes over the host's session: `handle` names its open connection; the other two are reserved.
HOST_CALL void DBSync(std::uintptr_t reserved, std::uintptr_t handle, std::uintptr_t reserved2);
// Opens a new general pallet list window, modally when `modal` is not 0.
HOST_CALL void Ex_F_RRelacaoGeralPallets(std::uintptr_t reserved, unsigned char modal);
// Releases the module-wide windows and the data module.
HOST_CALL void LibExit();
}
