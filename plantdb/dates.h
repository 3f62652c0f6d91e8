#pragma once
// Dates of the plant database: DATE values are stored as day numbers (platform/core/
// day_number.h); whole days may be stored as integers.

#include "platform/core/day_number.h"

namespace plantdb {

// Today's day number by the local clock (whole days).
int today();

}  // namespace plantdb
