#pragma once

#include "updates/UpdatePhase.h"

#include <QColor>
#include <QString>

namespace nolvea {

// What the update row shows for one phase of the updater.
struct UpdateRowPresentation {
    enum class Action { none, check, install };

    bool progress = false; // a spinning indicator before the status
    QString status;        // "" when the button carries the label
    QString symbol;        // before the status, or on the button when there is none; "" for none
    QColor color;          // of the status
    int maxLines = 1;
    QString button; // "" for no button
    bool primary = false;
    bool enabled = true;
    Action action = Action::none;

    // `canCheck`: a manifest address can be formed; `updatesOff`: the build cannot verify a
    // release (only the idle phase asks).
    static UpdateRowPresentation of(const UpdatePhase& phase, bool canCheck,
                                    bool updatesOff = false);
};

} // namespace nolvea
