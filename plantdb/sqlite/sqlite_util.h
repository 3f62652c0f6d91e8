#pragma once
// Thin RAII helpers over the SQLite C API for the plant database's own statements. Failures
// throw SqliteError with SQLite's message; callers on the routine side turn it into an
// Oracle-style error text.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sqlite3.h>

namespace plantdb {

class SqliteError : public std::runtime_error {
  public:
    // `message` is SQLite's own text; `context` (the statement, shortened) is added to what().
    explicit SqliteError(const std::string& message, std::string_view context = {})
        : std::runtime_error(context.empty() ? message
                                             : message + " [" + std::string(context) + "]"),
          message_(message) {}

    const std::string& sqliteMessage() const { return message_; }

  private:
    std::string message_;
};

// Oracle folds unquoted user and role names to upper case (ASCII letters only).
std::string upperAscii(std::string text);

// Runs one or more statements that return no rows.
void exec(sqlite3* db, const char* sql);

// One prepared statement, finalized on destruction. Parameters are 1-based, columns 0-based.
class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view text);
    Statement& bindBlob(int index, const void* data, int size);
    Statement& bindNull(int index);
    // Binds the value or NULL.
    Statement& bindOptional(int index, const std::optional<std::string>& text);

    // Advances; true while a row is available. Throws on errors (constraint violations too).
    bool step();
    // Steps a statement that returns no rows, then makes it ready to run again.
    void run();
    void reset();

    bool isNull(int column) const;
    std::int64_t int64(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;

    sqlite3_stmt* handle() const { return stmt_; }

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace plantdb
