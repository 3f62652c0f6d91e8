#pragma once
// Shows a wait cursor over the whole application for the lifetime of the object and restores
// the previous cursor on every way out of the scope. Nested guards stack: each restores what
// was shown before it.
//
//   WaitCursor wait;   // SQL-wait cursor while the query runs
//   query.open();
//
// UI thread only; does nothing in a process without a QGuiApplication.

namespace platform::ui {

class WaitCursor {
  public:
    enum class Kind {
        SqlWait,    // database work the user waits for
        Hourglass,  // other long work
    };

    explicit WaitCursor(Kind kind = Kind::SqlWait);
    ~WaitCursor();

    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    bool active_ = false;
};

}  // namespace platform::ui
