#pragma once

class QAbstractButton;

// Buttons that open and close what lies under them. A screen reader finds a button that is
// expandable and hears whether it is open (not a check box, nor a plain button).
namespace nolvea::DisclosureAccess {

// Makes `button` such a button, open or closed; call it before the button is first shown.
void mark(QAbstractButton* button, bool open);
// Says that what `button` opens is now open or closed, and tells a screen reader.
void setOpen(QAbstractButton* button, bool open);
bool isOpen(const QAbstractButton* button);

} // namespace nolvea::DisclosureAccess
