#pragma once

#include "platform/AccountSettings.h"

namespace nolvea {

// The online accounts page of the running desktop's settings program (GNOME's, KDE's), found
// by XDG_CURRENT_DESKTOP and the program on PATH.
class DesktopAccountSettings final : public AccountSettings {
public:
    std::optional<Opened> open() override;
};

} // namespace nolvea
