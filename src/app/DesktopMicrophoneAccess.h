#pragma once

#include "speech/MicrophoneAccess.h"

namespace nolvea {

class Permissions;

// The microphone permission as the desktop's probe reads it; a desktop without a probe
// grants it.
class DesktopMicrophoneAccess final : public MicrophoneAccess {
public:
    explicit DesktopMicrophoneAccess(Permissions& permissions)
        : m_permissions(permissions) {}

    bool isGranted() override;
    void ask() override;

private:
    Permissions& m_permissions;
};

} // namespace nolvea
