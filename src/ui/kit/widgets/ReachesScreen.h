#pragma once

#include <QWidget>

namespace nolvea {

// Whether `widget` is shown in a window that reaches the screen. One drawn only for a picture
// (kept off the screen) is not, and starts none of the work a screen asks for: polls, probes,
// entrances.
inline bool reachesScreen(const QWidget* widget) {
    const QWidget* window = widget->window();
    return widget->isVisible() && window->isVisible() &&
           !window->testAttribute(Qt::WA_DontShowOnScreen);
}

} // namespace nolvea
