#pragma once

#include "speech/TextPaste.h"

namespace nolvea {

// Pastes into the front application through the desktop's clipboard and keys.
class DesktopTextPaste final : public TextPaste {
public:
    QCoro::Task<> paste(QString text) override;
};

} // namespace nolvea
