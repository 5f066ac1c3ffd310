#pragma once

class QApplication;
class QWidget;

// Pickers, sliders and spin boxes of every window take the mouse wheel only while they have
// the keyboard focus: a wheel turned while the pointer merely passes over one scrolls what
// holds it, and changes nothing. A wheel never gives them the focus; a click or Tab does.
namespace nolvea::WheelGuard {

// The rule for every such control of `app`, those made later included.
void install(QApplication& app);
// Whether the rule holds `control` (a picker, slider or spin box).
bool guards(const QWidget* control);

} // namespace nolvea::WheelGuard
