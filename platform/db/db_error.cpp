/*
 * Builds errors whose text starts with the zero-padded Oracle code: 1017 gives "ORA-01017: ".
 */
#include "platform/db/db_error.h"

#include <cstdio>

namespace platform::db {

DbError DbError::oracle(int code, const std::string& text, int position) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
    return DbError(code, prefix + text, position);
}

}  // namespace platform::db
