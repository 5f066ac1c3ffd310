/*
 * Reads, through the probe, which permission kinds are granted into a bitmask and caches the
 * hotkey binding. Each refresh compares both with the cached values and emits grantedChanged only
 * when one differs. Every refresh, and every stopPolling, re-checks the poller count: a one-second
 * timer runs only while at least one poller remains and some kind is still ungranted. Each
 * startPolling should be matched by one stopPolling.
 */
#include "core/Permissions.h"

#include "platform/PermissionProbe.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QPointer>

namespace nolvea {

Permissions::Permissions(std::shared_ptr<PermissionProbe> probe, QObject* parent)
    : QObject(parent)
    , m_probe(std::move(probe)) {
    refresh();
}

Permissions::~Permissions() = default;

Permissions& Permissions::shared() {
    // Created once and never deleted; a null probe leaves every kind ungranted.
    static Permissions* permissions = new Permissions(Platform::find<PermissionProbe>());
    return *permissions;
}

void Permissions::refresh() {
    // Each granted kind sets bit 1 << kind, so kinds 0 and 2 granted give a mask of 5.
    int granted = 0;
    if (m_probe)
        for (Kind kind : allCases<Kind>())
            if (m_probe->isGranted(kind)) granted |= bit(kind);
    const HotkeyBinding binding = m_probe ? m_probe->hotkeyBinding() : HotkeyBinding{};
    const bool changed = granted != m_granted || binding != m_binding;
    m_granted = granted;
    m_binding = binding;
    // Runs on every refresh, so the timer is dropped as soon as the last kind is granted.
    followPollers();
    if (changed) Q_EMIT grantedChanged();
}

bool Permissions::allGranted() const {
    for (Kind kind : allCases<Kind>())
        if (!isGranted(kind)) return false;
    return true;
}

void Permissions::followPollers() {
    if (m_pollers == 0 || allGranted()) {
        m_timer.reset();
        return;
    }
    if (m_timer) return;
    // The guarded pointer makes a tick that arrives after this object is destroyed do nothing.
    QPointer<Permissions> self(this);
    m_timer = Clock::shared().schedule(std::chrono::seconds(1), true, [self] {
        if (self) self->refresh();
    });
}

void Permissions::request(Kind kind) {
    if (m_probe) {
        switch (kind) {
        case Kind::microphone:
            if (m_probe->microphoneUndetermined()) {
                QPointer<Permissions> self(this);
                m_probe->requestMicrophone([self](bool) {
                    // The answer may come on any thread; refresh on ours.
                    QMetaObject::invokeMethod(
                        qApp,
                        [self] {
                            if (self) self->refresh();
                        },
                        Qt::QueuedConnection);
                });
            } else {
                m_probe->openSettings(kind);
            }
            break;
        case Kind::accessibility:
            // When the probe's request returns false, the settings page for that kind is opened
            // instead.
            if (!m_probe->requestAccessibility()) m_probe->openSettings(kind);
            break;
        case Kind::inputMonitoring:
            if (!m_probe->requestInputMonitoring()) m_probe->openSettings(kind);
            break;
        }
    }
    refresh();
}

void Permissions::startPolling() {
    ++m_pollers;
    // What was granted while no screen looked shows at once.
    refresh();
}

void Permissions::stopPolling() {
    // Surplus stops are ignored, so the count never drops below zero.
    if (m_pollers > 0) --m_pollers;
    followPollers();
}

} // namespace nolvea
