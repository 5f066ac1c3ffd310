/*
 * Chooses the tray's springs, with every change taking the theme's snappy spring, and poses a
 * switch's symbol as a scale-and-fade about its centre.
 */
#include "ui/menubar/MenuBarMotion.h"

#include "ui/kit/motion/Transitions.h"

namespace nolvea {

SpringSpec MenuBarMotion::spring(Change change) {
    switch (change) {
    case Change::header:
    case Change::status:
    case Change::toggle:
        return Theme::snappy();
    }
    // Reached only for a value outside the three enumerators, and it falls back to the same
    // spring.
    return Theme::snappy();
}

Pose MenuBarMotion::toggleSymbol(double progress) {
    return Transitions::scaleFade(0.5, QPointF(0.5, 0.5), progress);
}

} // namespace nolvea
