#pragma once
// Errors of the report engine: a definition that does not fit its data (an unknown field or
// group, a duplicate element name), an element looked up under a wrong name or kind, an output
// file that cannot be written. The engine shows nothing; callers decide how to report it.

#include <stdexcept>
#include <string>

namespace platform::report {

class ReportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform::report
