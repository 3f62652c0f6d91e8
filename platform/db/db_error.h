#pragma once
// Typed database errors. The database layer never shows anything; it throws DbError and the
// windows decide how to display it.

#include <stdexcept>
#include <string>

namespace platform::db {

class DbError : public std::runtime_error {
  public:
    // `code` is the Oracle error number (904 for ORA-00904), or 0 for errors of this layer
    // (unknown handle, parameter not found, ...). `message` is the full text as shown, for
    // Oracle codes starting with "ORA-nnnnn: ". `position` is the 0-based character offset in
    // the statement text where known, else -1.
    DbError(int code, const std::string& message, int position = -1)
        : std::runtime_error(message), code_(code), position_(position) {}

    int code() const { return code_; }
    int position() const { return position_; }

    // "ORA-00904: \"X\": invalid identifier" from code 904 and the text after the colon.
    static DbError oracle(int code, const std::string& text, int position = -1);

  private:
    int code_;
    int position_;
};

}  // namespace platform::db
