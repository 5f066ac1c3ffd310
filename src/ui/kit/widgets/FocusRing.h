#pragma once

class QApplication;
class QWidget;

// Where the keyboard is shows: the control that Tab (or a shortcut) brings the keyboard to
// draws a ring in the brand's purple just outside its outline, above whatever holds it; a
// click gives the focus without a ring. One ring for every control of every window: buttons,
// switches, pickers, fields, sliders and lists, and what a view marks as a control of its own.
namespace nolvea::FocusRing {

inline constexpr double kWidth = 2;
// From the control's outline to the ring's outer edge.
inline constexpr int kOutset = 3;

// The ring for every window of `app`.
void install(QApplication& app);

// The control's outline, when it is not a rectangle of the usual small corners: a corner
// radius, or a capsule (half its height at each end).
void setCorner(QWidget* control, double corner);
void setCapsule(QWidget* control);
// Marks a widget of a view's own as a control that shows where the keyboard is.
void markControl(QWidget* control);

// The control whose ring shows now, if any.
QWidget* shownFor();
// Whether Tab bringing the keyboard to `w` draws its ring: whether it is such a control.
bool marks(const QWidget* w);

} // namespace nolvea::FocusRing
