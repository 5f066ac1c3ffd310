#pragma once

class QApplication;

// What every control of every window does alike, set once at start: the wheel changes only a
// picker or slider that has the keyboard, Tab shows where the keyboard is with a ring in the
// brand's purple, a group of either-or buttons is one Tab stop on its chosen item, and lists,
// pickers' pop-ups and selections are lit in that purple too, and a closed pop-up's items are
// not read as shown.
namespace nolvea::ControlRules {

void install(QApplication& app);

} // namespace nolvea::ControlRules
