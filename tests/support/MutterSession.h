#pragma once

#include "support/CompositorProcess.h"
#include "support/HeadlessDesktop.h"
#include "support/PrivateBus.h"

#include <QDBusConnection>

#include <optional>

namespace nolvea::test {

// GNOME's compositor (mutter) headless, with one 1920 × 1080 virtual monitor, XWayland, a
// runtime folder and a session bus of its own. The person's keyboard is a remote desktop
// session of mutter's own D-Bus service, held by this process. It ends with the object, its
// XWayland with it.
class MutterSession final : public HeadlessDesktop {
public:
    MutterSession();
    ~MutterSession() override;

    bool isReady() const override { return m_sockets.has_value(); }
    QString failure() const override { return m_failure; }
    QProcessEnvironment environment() const override;
    bool key(quint32 code, bool ctrl = false) override;

private:
    bool startKeyboard();
    bool press(quint32 code, bool down);

    PrivateBus m_bus;
    QDBusConnection m_connection{QString()};
    QString m_session; // the remote desktop session's object path
    CompositorProcess m_compositor{QStringLiteral("mutter")};
    std::optional<CompositorProcess::Sockets> m_sockets; // once ready
    QString m_failure;
};

} // namespace nolvea::test
