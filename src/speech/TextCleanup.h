#pragma once

#include "system/ScreenContext.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

namespace nolvea {

// The model's clean-up of a dictated text.
class TextCleanup {
public:
    virtual ~TextCleanup() = default;

    // Wakes the model while the person still speaks.
    virtual void warm() = 0;
    // The cleaned-up text; throws when the model could not do it.
    virtual QCoro::Task<QString> cleanUp(QString text, ScreenContext context,
                                         QStringList vocabulary) = 0;
};

} // namespace nolvea
