/*
 * Gives the local time as a day number, from the system clock or from the function set by
 * setLocalClock(); setting an empty function brings the system clock back.
 */
#include "module/data/ModuleClock.h"

#include <QDateTime>

#include "platform/core/day_number.h"
#include "platform/db/query.h"

namespace module {

namespace {
std::function<double()> clockOverride;
}

const char* shortDateFormat() { return "dd/mm/yyyy"; }

double localClock() {
    if (clockOverride) return clockOverride();
    QDateTime now = QDateTime::currentDateTime();
    return platform::core::toDayNumber(now) + now.time().msec() / 86400000.0;
}

void setLocalClock(std::function<double()> clock) { clockOverride = std::move(clock); }

}  // namespace module
