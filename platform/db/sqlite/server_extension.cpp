/*
 * Keeps one process-wide extension pointer, null until a caller installs one, and never deletes
 * it.
 */
#include "platform/db/sqlite/server_extension.h"

namespace platform::db::sqlite {

namespace {
ServerExtension* installed = nullptr;
}

void setServerExtension(ServerExtension* extension) { installed = extension; }
ServerExtension* serverExtension() { return installed; }

}  // namespace platform::db::sqlite
