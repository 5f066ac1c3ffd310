#pragma once

#include "platform/HotkeyBinding.h"
#include "platform/PermissionKind.h"
#include "support/Clock.h"

#include <QObject>

#include <memory>

namespace nolvea {

class PermissionProbe;

// Which host permissions are granted now, with the operations to re-read them, to ask for
// one, and to keep re-reading them every second while the person grants them. Each re-read
// asks the desktop (the accessibility bus, the display server), so the polling runs only while
// a screen that shows them asks for it and something is still to be granted.
class Permissions : public QObject {
    Q_OBJECT
    Q_PROPERTY(int granted READ grantedMask NOTIFY grantedChanged)

public:
    using Kind = PermissionKind;

    // `probe` may be null: nothing is then granted.
    explicit Permissions(std::shared_ptr<PermissionProbe> probe, QObject* parent = nullptr);
    ~Permissions() override;

    // The instance over the installed platform probe.
    static Permissions& shared();

    bool isGranted(Kind kind) const { return m_granted & bit(kind); }
    int grantedMask() const { return m_granted; }
    // How the push-to-talk key reaches the program, as last read (it tells what input
    // monitoring means in this session).
    HotkeyBinding hotkeyBinding() const { return m_binding; }

    void refresh();
    void request(Kind kind);
    // Re-reads them now and then every second until everything is granted. Screens showing
    // them at once each start and stop their own polling: it lasts until the last one stops.
    void startPolling();
    void stopPolling();
    // Whether a re-read is due in a second.
    bool isPolling() const { return bool(m_timer); }

Q_SIGNALS:
    // Also when the key's binding changed.
    void grantedChanged();

private:
    static int bit(Kind kind) { return 1 << int(kind); }
    bool allGranted() const;
    void followPollers();

    std::shared_ptr<PermissionProbe> m_probe;
    int m_granted = 0;
    HotkeyBinding m_binding;
    int m_pollers = 0;
    std::unique_ptr<ClockTimer> m_timer;
};

} // namespace nolvea
