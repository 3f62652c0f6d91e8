#pragma once
// Helpers every module window shares: putting a window in the middle of its screen, and
// destroying one whether the module's application object owns it or not.
//
// UI thread only.

#include "platform/ui/application.h"

class QWidget;

namespace module {

// Centres a top-level window, frame included, on the available area of the screen it is on
// (the primary screen when it has none yet). Without any screen it stays where it is.
void centreOnScreen(QWidget* window);

// Destroys `window` now: through `app` when `app` owns it, else directly. Null does nothing.
// Not from inside that window's own event handlers.
void releaseWindow(QWidget* window,
                   platform::ui::Application* app = platform::ui::Application::instance());

}  // namespace module
