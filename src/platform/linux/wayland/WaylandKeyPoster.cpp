/*
 * Posts the paste chord through the compositor's virtual keyboard when it can, and through the
 * remote desktop portal only when no compositor answers or it lacks the protocol.
 */
#include "platform/linux/wayland/WaylandKeyPoster.h"

#include "platform/linux/wayland/RemoteDesktopPortal.h"
#include "platform/linux/wayland/VirtualKeyboard.h"

namespace nolvea {

WaylandKeyPoster::WaylandKeyPoster(std::shared_ptr<RemoteDesktopPortal> portal, QByteArray display)
    : m_portal(std::move(portal))
    , m_display(std::move(display)) {}

QCoro::Task<std::optional<DesktopError>> WaylandKeyPoster::post(PasteChord chord) {
    switch (VirtualKeyboard::type(chord, m_display)) {
    case VirtualKeyboard::Outcome::sent:
        co_return std::nullopt;
    // The keyboard was reached but the chord failed: this is reported as it is, without trying the
    // portal.
    case VirtualKeyboard::Outcome::failed:
        co_return DesktopError(DesktopError::Kind::noCompositor);
    case VirtualKeyboard::Outcome::noCompositor:
    case VirtualKeyboard::Outcome::noProtocol:
        break;
    }
    if (!m_portal) co_return DesktopError(DesktopError::Kind::noPasteRoute);
    co_return co_await m_portal->press(chord, [this](bool asking) { permissionAsked(asking); });
}

} // namespace nolvea
