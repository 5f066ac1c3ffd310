#pragma once

#include "support/CompositorProcess.h"
#include "support/HeadlessDesktop.h"
#include "support/PrivateBus.h"

#include <memory>
#include <optional>

namespace nolvea::test {

// KDE Plasma's compositor (kwin_wayland) headless, drawing a 1920 × 1080 screen in memory, with
// XWayland, a runtime folder and a session bus of its own. The person's keyboard is KWin's fake
// input, which it offers to any program once told to check no permissions. It ends with the
// object, its XWayland with it.
class KwinSession final : public HeadlessDesktop {
public:
    class Keyboard;

    KwinSession();
    ~KwinSession() override;

    bool isReady() const override { return m_sockets.has_value(); }
    QString failure() const override { return m_failure; }
    QProcessEnvironment environment() const override;
    bool key(quint32 code, bool ctrl = false) override;
    // The session's bus, where its programs and portals meet.
    PrivateBus& bus() { return m_bus; }

private:
    PrivateBus m_bus;
    CompositorProcess m_compositor{QStringLiteral("kwin")};
    std::optional<CompositorProcess::Sockets> m_sockets; // once ready
    QString m_failure;
    std::unique_ptr<Keyboard> m_keyboard;
};

} // namespace nolvea::test
