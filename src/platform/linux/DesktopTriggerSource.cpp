/*
 * Turns hotkey commands run by the desktop, and the portal's shortcut activations, into key events
 * for the sink given to start, with Control held around the trigger key for the agent's variant.
 * When there is a display listener, start and setTriggerKey are forwarded to it. binding reports
 * how the key reaches the program, and the watcher is called only when that report differs from
 * the last one. receive puts commands back in issue order using m_earlyRelease, m_newestPressAt
 * and m_releasedAt. The portal is bound only by a setTriggerKey that comes after start.
 */
#include "platform/linux/DesktopTriggerSource.h"

#include "platform/linux/wayland/GlobalShortcutsPortal.h"

namespace nolvea {

const QString DesktopTriggerSource::talkShortcut = QStringLiteral("falar");
const QString DesktopTriggerSource::agentShortcut = QStringLiteral("falar-com-agente");

DesktopTriggerSource::DesktopTriggerSource(std::shared_ptr<KeyEventSource> display,
                                           std::shared_ptr<GlobalShortcutsPortal> portal,
                                           QObject* parent)
    : QObject(parent)
    , m_display(std::move(display))
    , m_portal(std::move(portal)) {
    if (!m_portal) return;
    // Portal events carry no issue time, so their presses are never dropped as stale. A portal
    // release that arrives with the key up is ignored.
    connect(m_portal.get(), &GlobalShortcutsPortal::activated, this, [this](const QString& id) {
        if (id == talkShortcut || id == agentShortcut)
            receive({HotkeyCommand::Action::press, id == agentShortcut, std::nullopt});
    });
    connect(m_portal.get(), &GlobalShortcutsPortal::deactivated, this, [this](const QString& id) {
        if (id == talkShortcut || id == agentShortcut)
            receive({HotkeyCommand::Action::release, id == agentShortcut, std::nullopt});
    });
    connect(m_portal.get(), &GlobalShortcutsPortal::stateChanged, this,
            &DesktopTriggerSource::bindingMayHaveChanged);
}

DesktopTriggerSource::~DesktopTriggerSource() = default;

// Any key other than the two right-hand modifiers is proposed as Menu.
QString DesktopTriggerSource::triggerName(KeyEvent::Key key) {
    switch (key) {
    case KeyEvent::Key::rightAlt:
        return QStringLiteral("Alt_R");
    case KeyEvent::Key::rightSuper:
        return QStringLiteral("Super_R");
    default:
        return QStringLiteral("Menu");
    }
}

// The sink is kept for the events made from commands and shortcuts, and is also handed to the
// display listener when there is one.
std::optional<DesktopError> DesktopTriggerSource::start(Sink sink) {
    m_sink = sink;
    m_started = true;
    if (m_display) return m_display->start(std::move(sink));
    return std::nullopt;
}

void DesktopTriggerSource::setTriggerKey(std::optional<KeyEvent::Key> key,
                                         std::function<void()> kept) {
    // A missing key keeps the current trigger key, which is Menu at first.
    if (key) m_key = *key;
    // Each call that passes these checks restarts the portal, with the talk shortcut on the key's
    // name and the agent shortcut on CTRL+ that name, for example Alt_R and CTRL+Alt_R.
    if (m_portal && m_started && key) {
        const QString name = triggerName(*key);
        m_portal->start({{talkShortcut, QStringLiteral("Segurar para falar (ditado)"), name},
                         {agentShortcut, QStringLiteral("Segurar para falar com o agente"),
                          QStringLiteral("CTRL+") + name}});
    }
    if (m_display) return m_display->setTriggerKey(key, std::move(kept));
    // The desktop keeps the key to itself: nothing to put in place.
    if (kept) kept();
}

HotkeyBinding DesktopTriggerSource::binding() const {
    HotkeyBinding b;
    b.heard = m_heard;
    // With a display listener, only heard is set; the route and trouble keep HotkeyBinding's
    // defaults.
    if (m_display) return b;
    b.route = HotkeyBinding::Route::desktopCommand;
    if (!m_portal) return b;
    switch (m_portal->state()) {
    case GlobalShortcutsPortal::State::binding:
    case GlobalShortcutsPortal::State::bound:
        b.route = HotkeyBinding::Route::shortcutsPortal;
        b.desktopTrigger = m_portal->trigger(talkShortcut);
        break;
    case GlobalShortcutsPortal::State::refused:
        b.trouble = HotkeyBinding::PortalTrouble::refused;
        break;
    case GlobalShortcutsPortal::State::failed:
        b.trouble = HotkeyBinding::PortalTrouble::failed;
        break;
    case GlobalShortcutsPortal::State::unbound:
        b.trouble = HotkeyBinding::PortalTrouble::unbound;
        break;
    // These states keep the desktopCommand route with no trouble.
    case GlobalShortcutsPortal::State::idle:
    case GlobalShortcutsPortal::State::checking:
    case GlobalShortcutsPortal::State::absent:
        break;
    }
    return b;
}

void DesktopTriggerSource::watchBinding(std::function<void()> changed) {
    m_bindingChanged = std::move(changed);
    // The current binding becomes the baseline, so the callback runs only on a later change.
    m_lastBinding = binding();
}

void DesktopTriggerSource::bindingMayHaveChanged() {
    const HotkeyBinding now = binding();
    if (now == m_lastBinding) return;
    m_lastBinding = now;
    if (m_bindingChanged) m_bindingChanged();
}

// Only the first command or shortcut flips m_heard, which changes binding() and can notify the
// watcher.
void DesktopTriggerSource::heard() {
    if (m_heard) return;
    m_heard = true;
    bindingMayHaveChanged();
}

void DesktopTriggerSource::receive(const HotkeyCommand& command) {
    heard();
    switch (command.action) {
    case HotkeyCommand::Action::press: {
        // Issued before a release already acted on (in the same clock tick the release comes
        // second): a press of a key held and repeated by the desktop, which ran slower than the
        // key's release. It would hold the key down again.
        if (command.issuedAt && m_releasedAt && *command.issuedAt <= *m_releasedAt) return;
        // A stored early release is taken here in every case, so it can never be applied to a
        // later hold.
        const std::optional<HotkeyCommand> early = std::exchange(m_earlyRelease, std::nullopt);
        // The newest press time restarts with each hold and only rises while the key is held. For
        // example, a press at 100 and a repeat at 150 leave 150, so a release issued at 120 is
        // later dropped.
        if (!m_down ||
            (command.issuedAt && m_newestPressAt && *command.issuedAt > *m_newestPressAt))
            m_newestPressAt = command.issuedAt;
        press(command.agent);
        // Its release ran faster than it did.
        if (early && command.issuedAt && *early->issuedAt >= *command.issuedAt)
            releaseIssued(*early);
        return;
    }
    case HotkeyCommand::Action::release:
        if (m_down) {
            // An older hold's release, slower than a press heard since: the key went down again
            // before this release reached us, and is held until the newer hold's release.
            if (command.issuedAt && m_newestPressAt && *command.issuedAt < *m_newestPressAt) return;
            return releaseIssued(command);
        }
        // Its press may still be on its way.
        if (command.issuedAt) m_earlyRelease = command;
        return;
    // Any current hold is ended, then two taps follow, making a double tap; issue times are not
    // consulted.
    case HotkeyCommand::Action::toggle:
        m_earlyRelease.reset();
        if (m_down) release();
        press(command.agent);
        release();
        press(command.agent);
        release();
        return;
    }
}

void DesktopTriggerSource::press(bool agent) {
    // Control goes down once per hold, before the key, however many agent presses arrive; release
    // lets it go after the key.
    if (agent && !m_downWithControl) send(KeyEvent::Key::leftControl, true);
    m_downWithControl = m_downWithControl || agent;
    m_down = true;
    send(m_key, true);
}

void DesktopTriggerSource::releaseIssued(const HotkeyCommand& command) {
    // Only releases that carry an issue time move the bound used to drop stale presses.
    if (command.issuedAt) m_releasedAt = command.issuedAt;
    release();
}

void DesktopTriggerSource::release() {
    m_down = false;
    send(m_key, false);
    if (std::exchange(m_downWithControl, false)) send(KeyEvent::Key::leftControl, false);
}

void DesktopTriggerSource::send(KeyEvent::Key key, bool pressed) {
    // Without a sink, for example before start, events are dropped.
    if (m_sink) m_sink(KeyEvent{key, pressed});
}

} // namespace nolvea
