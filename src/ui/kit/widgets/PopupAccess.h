#pragma once

class QApplication;

// A picker's closed list is not on screen: a screen reader finds none of its items shown,
// selected or focused (Qt reads them by where they were last drawn and by the list's current
// row, which stays set after the list closed).
namespace nolvea::PopupAccess {

void install(QApplication& app);

} // namespace nolvea::PopupAccess
