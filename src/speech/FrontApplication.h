#pragma once

#include "system/ScreenSnapshot.h"

#include <QVariant>

namespace nolvea {

// The application in front, as a request reads it when it begins.
class FrontApplication {
public:
    virtual ~FrontApplication() = default;

    // Its name, its selection and the text before the caret; the last two may complete the
    // snapshot later.
    virtual ScreenSnapshot snapshot() = 0;
    // The icon of the application with that process id, or nothing.
    virtual QVariant icon(qint32 pid) = 0;
};

} // namespace nolvea
