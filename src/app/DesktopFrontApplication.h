#pragma once

#include "speech/FrontApplication.h"

namespace nolvea {

// The front application as the installed desktop shows it.
class DesktopFrontApplication final : public FrontApplication {
public:
    ScreenSnapshot snapshot() override;
    QVariant icon(qint32 pid) override;
};

} // namespace nolvea
