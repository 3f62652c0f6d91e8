#pragma once
// Helpers every module window shares: putting a window in the middle of its screen, showing
// where the focus is, and destroying a window whether the module's application object owns it
// or not.
//
// UI thread only.

#include "platform/ui/application.h"

class QWidget;

namespace module {

// Centres a top-level window, frame included, on the available area of the screen it is on
// (the primary screen when it has none yet). Without any screen it stays where it is.
void centreOnScreen(QWidget* window);

// Makes the focused control of `window` show its focus frame at all times, not only after the
// first Tab (Qt draws the frame once a key has moved the focus, and forgets that when the window
// is activated): a clerk must see where a key will land. For the window's lifetime.
void showFocusAlways(QWidget& window);

// Destroys `window` now: through `app` when `app` owns it, else directly. Null does nothing.
// Not from inside that window's own event handlers.
void releaseWindow(QWidget* window,
                   platform::ui::Application* app = platform::ui::Application::instance());

}  // namespace module
