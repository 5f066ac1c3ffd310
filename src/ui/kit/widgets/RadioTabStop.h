#pragma once

class QApplication;

// Tab stops once in a group of either-or buttons (radio buttons, a segmented picker, checkable
// buttons made exclusive), on its chosen item, or on its first when none is chosen; arrows move
// within the group. Qt's own rule keeps the stop on whichever item last had the keyboard, and
// stops on every item of a group that never had it.
namespace nolvea::RadioTabStop {

void install(QApplication& app);

} // namespace nolvea::RadioTabStop
