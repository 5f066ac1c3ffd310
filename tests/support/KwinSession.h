#pragma once

#include "support/HeadlessDesktop.h"
#include "support/PrivateBus.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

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

    bool isReady() const override { return !m_wayland.isEmpty(); }
    QString failure() const override { return m_failure; }
    QProcessEnvironment environment() const override;
    bool key(quint32 code, bool ctrl = false) override;

private:
    QTemporaryDir m_folder;
    PrivateBus m_bus;
    std::unique_ptr<QProcess> m_kwin;
    QString m_wayland;
    QString m_x11;
    QString m_xauthority; // XWayland's, where it asks for one
    QString m_failure;
    std::unique_ptr<Keyboard> m_keyboard;
};

} // namespace nolvea::test
