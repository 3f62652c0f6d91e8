/*
 * Places windows, keeps their focus frame visible and destroys them by way of their owner; the
 * three functions are independent and share no state.
 */
#include "module/forms/ModuleWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace module {

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // move() positions the frame, not the client area, so the frame's rectangle is the one
    // centred.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void releaseWindow(QWidget* window, platform::ui::Application* app) {
    if (!window) return;
    if (app && app->owns(window))
        app->release(window);
    else
        delete window;
}

void showFocusAlways(QWidget& window) {
    window.setAttribute(Qt::WA_KeyboardFocusChange);
    // With the window as context, the connection ends with it and w cannot dangle.
    QObject::connect(qApp, &QApplication::focusChanged, &window,
                     [w = &window](QWidget*, QWidget* now) {
                         if (now && now->window() == w) w->setAttribute(Qt::WA_KeyboardFocusChange);
                     });
}

}  // namespace module
