#include "platform/ui/application.h"

#include <QScreen>
#include <QString>
#include <QStyle>
#include <algorithm>
#include <stdexcept>

#include "platform/ui/ui_services.h"

namespace platform::ui {

namespace {

Application* current = nullptr;

void showDefaultErrorBox(QObject* sender, const std::exception& error) {
    MessageBoxRequest box;
    box.text = QString::fromUtf8(error.what());
    box.icon = MsgIcon::Error;
    box.buttons = Ok;
    auto* widget = qobject_cast<QWidget*>(sender);
    box.parent = widget ? widget->window() : nullptr;
    services().messageBox(box);
}

// Runs `show` and keeps whatever it throws inside; a failing error display has nowhere left
// to report to.
template <class F>
void contained(F&& show) noexcept {
    try {
        show();
    } catch (...) {
    }
}

void deliver(QObject* sender, const std::exception& error) noexcept {
    Application* app = Application::instance();
    if (!app || !app->hasExceptionHook()) {
        contained([&] { showDefaultErrorBox(sender, error); });
        return;
    }
    // A copy: the hook may replace itself while it runs.
    const Application::ExceptionHook hook = app->exceptionHook();
    try {
        hook(sender, error);
    } catch (const Abort&) {
    } catch (const std::exception& failure) {
        contained([&] { showDefaultErrorBox(sender, failure); });
    } catch (...) {
        contained([&] { showDefaultErrorBox(sender, std::runtime_error("Unknown exception")); });
    }
}

}  // namespace

Application::Application() : previous_(current) { current = this; }

Application::~Application() {
    current = previous_;
    std::vector<QPointer<QWidget>> windows = std::move(windows_);
    for (const QPointer<QWidget>& window : windows) delete window.data();
}

Application* Application::instance() { return current; }

void Application::adopt(QWidget* window) {
    if (!window || owns(window)) return;
    window->setAttribute(Qt::WA_QuitOnClose, false);
    windows_.emplace_back(window);
}

void Application::release(QWidget* window) {
    if (!owns(window)) return;
    std::erase_if(windows_,
                  [window](const QPointer<QWidget>& w) { return w.isNull() || w == window; });
    delete window;
}

bool Application::owns(const QWidget* window) const {
    return window && std::any_of(windows_.begin(), windows_.end(),
                                 [window](const QPointer<QWidget>& w) { return w == window; });
}

int Application::showModal(QWidget& window) { return services().runModal(window); }

void Application::showNonModal(QWidget& window) {
    window.setAttribute(Qt::WA_QuitOnClose, false);
    window.show();  // a window may place itself as it is shown
    cascade(window);
    window.raise();
    window.activateWindow();
}

// A second window of a kind already open opens a title bar's height lower and to the right of
// the last one shown, so that it does not hide it exactly; back at the screen's corner when it
// would leave the screen.
void Application::cascade(QWidget& window) const {
    const QWidget* last = nullptr;
    for (const QPointer<QWidget>& w : windows_)
        if (w && w != &window && w->isVisible() && w->metaObject() == window.metaObject()) last = w;
    if (!last) return;
    const int step = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight), 20);
    // Client areas, not frames: a window just shown has no frame from the window manager yet.
    QPoint at = last->geometry().topLeft() + QPoint(step, step);
    if (const QScreen* screen = last->screen()) {
        const QRect area = screen->availableGeometry();
        if (!area.contains(QRect(at, window.size()))) at = area.topLeft() + QPoint(step, step);
    }
    window.setGeometry(QRect(at, window.size()));
}

void Application::setExceptionHook(ExceptionHook hook) { hook_ = std::move(hook); }

void reportException(QObject* sender, std::exception_ptr error) noexcept {
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        deliver(sender, e);
    } catch (...) {
        deliver(sender, std::runtime_error("Unknown exception"));
    }
}

const LanguageDispatcher* activeLanguages() { return current ? &current->languages() : nullptr; }

QString activeLanguageText(const char* const (&texts)[3], int fallback) {
    const LanguageDispatcher* languages = activeLanguages();
    const int language = languages ? languages->activeLanguage() : fallback;
    return QString::fromUtf8(texts[std::clamp(language, 1, 3) - 1]);
}

}  // namespace platform::ui
