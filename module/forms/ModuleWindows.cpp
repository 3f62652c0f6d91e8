#include "module/forms/ModuleWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace module {

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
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

}  // namespace module
