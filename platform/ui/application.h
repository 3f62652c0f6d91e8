#pragma once
// The module's application object: owner of the module's windows, its language dispatcher and
// its handler for exceptions that escape event handlers. It is not a QApplication: the host owns
// the process's one QApplication, which must exist before this object is created.
//
//   Application app;                                   // one per module, from load to release
//   auto* window = app.create<TF_Something>();         // owned by app
//   app.setExceptionHook([](QObject* sender, const std::exception& e) { ... });
//   app.showModal(*window);  app.release(window);      // or app.showNonModal(*window)
//
// UI thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "platform/ui/language.h"

namespace platform::ui {

// The silent abort: ends the current action without any message. Whatever catches exceptions
// at the edge of an event handler (guard()) drops it; it never reaches the exception hook.
class Abort : public std::exception {
  public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void silentAbort() { throw Abort(); }

class Application : public QObject {
    Q_OBJECT
  public:
    using ExceptionHook = std::function<void(QObject* sender, const std::exception& error)>;

    // Becomes the current instance (instance()); the previous one comes back on destruction.
    Application();
    // Destroys the windows it still owns, in the order they were handed to it.
    ~Application() override;

    // The module's application object, or nullptr before one exists.
    static Application* instance();

    // Creates a top-level window owned by this object.
    template <class Window, class... Args>
    Window* create(Args&&... args) {
        auto* window = new Window(std::forward<Args>(args)...);
        adopt(window);
        return window;
    }
    // Takes ownership of a parentless window. Owned windows never end the host's event loop
    // when they close (Qt::WA_QuitOnClose is switched off).
    void adopt(QWidget* window);
    // Destroys an owned window now. Not from inside that window's own event handlers.
    void release(QWidget* window);
    bool owns(const QWidget* window) const;

    // Runs `window` modally through the UI services; returns its result code.
    int showModal(QWidget& window);
    // Shows `window` and returns at once; a second window of the same kind opens cascaded.
    void showNonModal(QWidget& window);

    // Receives every exception except Abort that escapes a guarded handler. Without a hook,
    // such exceptions get the default error box. An empty function removes the hook.
    void setExceptionHook(ExceptionHook hook);
    bool hasExceptionHook() const { return static_cast<bool>(hook_); }
    const ExceptionHook& exceptionHook() const { return hook_; }

    LanguageDispatcher& languages() { return languages_; }
    const LanguageDispatcher& languages() const { return languages_; }

  private:
    void cascade(QWidget& window) const;

    Application* previous_ = nullptr;
    std::vector<QPointer<QWidget>> windows_;
    ExceptionHook hook_;
    LanguageDispatcher languages_;
};

// Handles an exception caught at the edge of an event handler: drops Abort, passes anything
// else to the current application's hook or, without one, shows it in the default error box
// (error icon, the exception's text). Exceptions thrown by the hook are shown the same way;
// nothing ever propagates out of this function.
void reportException(QObject* sender, std::exception_ptr error) noexcept;

// The dispatcher of the current application object, or nullptr when there is none.
const LanguageDispatcher* activeLanguages();

// The one of `texts` (Portuguese, Spanish, English: the dispatcher's order, UTF-8) in the
// current application object's language; in language `fallback` when there is no such object.
// For texts of windows without a translation table of their own (status lines, progress).
QString activeLanguageText(const char* const (&texts)[3], int fallback);

}  // namespace platform::ui
