#include "app/DesktopMicrophoneAccess.h"

#include "core/Permissions.h"
#include "platform/PermissionProbe.h"
#include "platform/Platform.h"

namespace nolvea {

bool DesktopMicrophoneAccess::isGranted() {
    auto probe = Platform::find<PermissionProbe>();
    return !probe || probe->isGranted(PermissionKind::microphone);
}

void DesktopMicrophoneAccess::ask() {
    // Asks when never asked, else opens the desktop's microphone settings.
    m_permissions.request(PermissionKind::microphone);
    m_permissions.refresh();
}

} // namespace nolvea
