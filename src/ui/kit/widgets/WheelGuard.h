#pragma once

class QWidget;

namespace nolvea::WheelGuard {

// Pickers, sliders and spin boxes that take the mouse wheel only while they have the keyboard
// focus: a wheel turned while the pointer merely passes over one scrolls what holds it, and
// changes nothing. A wheel no longer gives them the focus; a click or Tab does.
void guard(QWidget* control);

// Guards every picker, slider and spin box below `root` that exists now.
void guardAll(QWidget* root);

} // namespace nolvea::WheelGuard
