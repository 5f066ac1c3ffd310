#pragma once

class QLabel;
class QString;
class QWidget;

// A picker or field read by the name of the setting it belongs to. On this desktop a screen
// reader names a picker by what it shows chosen and takes the setting's name from the label
// that labels it; a field takes its accessible name.
namespace nolvea::ControlLabel {

// Labels `control` with `title`: its accessible name when it has none (a picker's is its
// choice, whatever is set), and the relation a reader follows to the label. `shown` is the
// label on screen when it sits beside the control in one parent; otherwise an unseen label
// beside the control carries the title.
void label(QWidget* control, const QString& title, QLabel* shown = nullptr);

// Whether `w` is a picker or field of the kind labelled so: a picker, a field, a slider, a
// spin box or a text editor.
bool isPickerOrField(const QWidget* w);

} // namespace nolvea::ControlLabel
