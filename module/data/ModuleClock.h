#pragma once
// The module's local clock and its short date format, shared by the lifecycle (the server clock
// check) and the report windows (today's date in the date filters). UI thread only.

#include <functional>

namespace module {

// The local clock as a day number (milliseconds kept). Tests may replace it.
double localClock();
void setLocalClock(std::function<double()> clock);

// The module's short date format, set at start-up ("dd/mm/yyyy").
const char* shortDateFormat();

}  // namespace module
