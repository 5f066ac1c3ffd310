#pragma once

#include "platform/KeyPoster.h"

#include <QByteArray>

#include <memory>

namespace nolvea {

class RemoteDesktopPortal;

// The paste keystroke in a Wayland session: through the compositor's virtual keyboard where it
// offers one to programs, otherwise through the remote desktop portal. Main thread.
class WaylandKeyPoster final : public KeyPoster {
public:
    // `display`: the compositor's socket as WAYLAND_DISPLAY names it; the session's when empty.
    WaylandKeyPoster(std::shared_ptr<RemoteDesktopPortal> portal, QByteArray display = {});

    QCoro::Task<std::optional<DesktopError>> post(PasteChord chord) override;

private:
    std::shared_ptr<RemoteDesktopPortal> m_portal;
    QByteArray m_display;
};

} // namespace nolvea
