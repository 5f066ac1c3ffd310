#pragma once

class QLabel;

// A short note that appears in answer to what was just done, beside the control that was used.
// A screen reader is told of it as a notification: it reads it out as it is shown, while the
// keyboard stays where it was.
namespace nolvea::NoticeAccess {

// Makes `label` such a note, read by its text; call it before the label is placed in a window.
void mark(QLabel* label);
// Shows the note, or hides it. Shown again while shown, it is read out again.
void show(QLabel* label, bool shown);

} // namespace nolvea::NoticeAccess
