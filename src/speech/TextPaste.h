#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace nolvea {

// Puts a dictated text into the front application.
class TextPaste {
public:
    virtual ~TextPaste() = default;

    // Throws `TextInserterError` (or another error) when the text did not go in.
    virtual QCoro::Task<> paste(QString text) = 0;
};

} // namespace nolvea
