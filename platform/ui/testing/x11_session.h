#pragma once
// Driving real windows on a real X server (the x11 test programs, x11_test_main.cpp).
//
// Input goes through the X server, as a clerk's does: xdotool sends key presses and clicks to
// the window that has the X input focus, so modality, focus and the real dialogs decide where
// they land. A window that opens a modal dialog blocks its caller in a nested event loop, so a
// test is a Script of steps run from the event loop, one step per tick, in whatever loop is
// current (the print dialog's own included):
//
//   x11::Script s;
//   s.act("click Imprime", [&] { x11::click(janela->B_Imprime); });
//   s.waitFor("print dialog", [&] { return x11::visible<QPrintDialog>() != nullptr; });
//   s.act("print", [&] { x11::keys("Return"); });
//   s.waitFor("file written", [&] { return QFileInfo::exists(path); });
//   ASSERT_TRUE(s.run(20000)) << s.failure();
//
// A step that fails or a run that times out closes every window left modal, so the test ends.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui::x11 {

// Whether xdotool is there; tests skip with the reason when it is not.
inline bool haveXdotool() { return !QStandardPaths::findExecutable("xdotool").isEmpty(); }

// Runs xdotool with `args` and waits for it (the X server, not this process, takes its input,
// so no event of ours needs to run meanwhile); false when it failed.
inline bool xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    return p.waitForFinished(15000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Types `text` into the focused window, as typed on the keyboard.
inline bool type(const QString& text) { return xdotool({"type", "--delay", "30", "--", text}); }
// Presses key combinations ("Tab", "shift+Tab", "ctrl+p", "Return"), one after the other.
inline bool keys(const QStringList& combos) {
    return xdotool(QStringList{"key", "--delay", "40", "--"} + combos);
}
inline bool keys(const QString& combo) { return keys(QStringList{combo}); }

// A left click at `pos` (the middle when not given) of `widget`, moving the pointer there first.
inline bool click(QWidget* widget, QPoint pos = QPoint(-1, -1)) {
    if (!widget) return false;
    if (pos.x() < 0) pos = widget->rect().center();
    const QPoint at = widget->mapToGlobal(pos);
    return xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}) &&
           xdotool({"click", "1"});
}

// Lets the event loop run for `ms`.
inline void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits up to `ms` for `done`, running the event loop; its last answer.
inline bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        settle(20);
    }
    return true;
}

// The first visible top-level window of type T (and `match`, when given), or nullptr.
template <class T>
T* visible(const std::function<bool(T*)>& match = {}) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible() && (!match || match(t))) return t;
    return nullptr;
}

// Closes every modal window left open (innermost first), so nested event loops return.
inline void closeModalWindows() {
    for (int i = 0; i < 20; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QApplication::processEvents();
    }
}

class Script {
  public:
    // A step that does something and is done; it may block in a window's modal loop, the
    // following steps then run inside that loop.
    void act(QString name, std::function<void()> action) {
        steps_.push_back({std::move(name), std::move(action), {}});
    }
    // A step that waits until `done` answers true (the run's timeout bounds it).
    void waitFor(QString name, std::function<bool()> done) {
        steps_.push_back({std::move(name), {}, std::move(done)});
    }
    // A step that must hold when it is reached; the run fails at once when it does not.
    void check(QString name, std::function<bool()> holds) {
        steps_.push_back({std::move(name), {}, std::move(holds), true});
    }

    // Runs the steps; true when every step was done within `ms`.
    bool run(int ms) {
        state_ = std::make_shared<State>();
        QEventLoop loop;
        state_->loop = &loop;
        QTimer::singleShot(ms, &loop, [s = state_] {
            if (s->next < 0) return;
            s->failure = QStringLiteral("timed out at step %1").arg(s->waiting);
            s->next = -1;
        });
        schedule();
        loop.exec();
        closeModalWindows();
        return state_->failure.isEmpty();
    }
    QString failure() const { return state_ ? state_->failure : QString(); }

  private:
    struct Step {
        QString name;
        std::function<void()> action;
        std::function<bool()> done;
        bool mustHold = false;
    };
    struct State {
        int next = 0;  // -1: finished or failed
        QString waiting;
        QString failure;
        QPointer<QEventLoop> loop;
    };

    // One tick: the next tick is queued first, so that it fires inside any modal loop the step
    // enters; a step is counted as taken before its action runs, so no tick repeats it.
    void schedule() {
        QTimer::singleShot(25, [this, s = state_] {
            if (s->next < 0) {
                closeModalWindows();
                if (s->loop) s->loop->quit();
                return;
            }
            schedule();
            if (s->next >= static_cast<int>(steps_.size())) {
                s->next = -1;
                return;
            }
            Step& step = steps_[static_cast<size_t>(s->next)];
            s->waiting = step.name;
            if (step.action) {
                ++s->next;
                step.action();
            } else if (step.done()) {
                ++s->next;
            } else if (step.mustHold) {
                s->failure = QStringLiteral("does not hold: %1").arg(step.name);
                s->next = -1;
            }
        });
    }

    std::vector<Step> steps_;
    std::shared_ptr<State> state_;
};

}  // namespace platform::ui::x11
