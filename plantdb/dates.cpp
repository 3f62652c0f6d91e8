/*
 * Passes the local date's year, month and day to dayNumber.
 */
#include "plantdb/dates.h"

#include <QDate>

namespace plantdb {

int today() {
    const QDate date = QDate::currentDate();
    return static_cast<int>(platform::core::dayNumber(date.year(), date.month(), date.day()));
}

}  // namespace plantdb
