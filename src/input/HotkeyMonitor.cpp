/*
 * The monitor turns raw key events from a KeyEventSource into edge callbacks on the main thread.
 * `start` calls `tryStart`, and on any failure except noX11 it retries on a repeating 2 s timer.
 * `tryStart` gives the source a sink that re-posts each event to the application object's thread,
 * where `handle` judges it. `keepTrigger` numbers its requests, so only the latest acknowledgement
 * sets m_triggerKept and fires onTriggerKept. Every posted lambda holds a QPointer, so events
 * still queued after the monitor is destroyed are dropped.
 */
#include "input/HotkeyMonitor.h"

#include "input/HotkeyKeys.h"
#include "platform/DesktopError.h"
#include "platform/KeyEventSource.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QPointer>

namespace nolvea {

// With a null argument the platform's installed source is used, and that may itself be null;
// `tryStart` then records noX11.
HotkeyMonitor::HotkeyMonitor(std::shared_ptr<KeyEventSource> source, QObject* parent)
    : QObject(parent)
    , m_source(source ? std::move(source) : Platform::find<KeyEventSource>()) {}

// Clears the source's trigger key, so the key stops being kept from applications once nobody
// listens.
HotkeyMonitor::~HotkeyMonitor() {
    if (m_running) m_source->setTriggerKey(std::nullopt);
}

void HotkeyMonitor::setTrigger(HotkeyChoice trigger) {
    if (trigger == m_trigger) return;
    m_trigger = trigger;
    // Only a running source is told here; otherwise `tryStart` calls `keepTrigger` with the new
    // choice later.
    if (m_running) keepTrigger();
    // The old key's release would no longer be recognised: let go now rather than hang.
    setTriggerDown(false);
}

HotkeyBinding HotkeyMonitor::binding() const {
    // With no source there is nothing to ask, so the default binding is returned.
    return m_source ? m_source->binding() : HotkeyBinding{};
}

std::optional<DesktopError> HotkeyMonitor::lastError() const {
    if (!m_lastError) return std::nullopt;
    return *m_lastError;
}

void HotkeyMonitor::start() {
    if (m_running) return;
    if (tryStart()) return;
    // noX11 is not retried, whether the source reported it or no source was found at all.
    if (m_lastError && m_lastError->kind() == DesktopError::Kind::noX11) return;
    QPointer<HotkeyMonitor> self(this);
    // The timer repeats until the first success, which resets it and so stops it.
    m_retryTimer = Clock::shared().schedule(std::chrono::seconds(2), true, [self] {
        if (self && self->tryStart()) self->m_retryTimer.reset();
    });
}

bool HotkeyMonitor::tryStart() {
    if (!m_source) {
        m_lastError = std::make_unique<DesktopError>(DesktopError::Kind::noX11);
        return false;
    }
    QPointer<HotkeyMonitor> self(this);
    // Runs on the listener's thread: only hand the event over to ours.
    auto sink = [self](const KeyEvent& event) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, event] {
                if (self) self->handle(event);
            },
            Qt::QueuedConnection);
    };
    // A returned error means the listener did not start; nothing means it runs.
    if (auto error = m_source->start(std::move(sink))) {
        m_lastError = std::make_unique<DesktopError>(*error);
        return false;
    }
    // Cleared so that `lastError` reads nothing while the monitor runs.
    m_lastError.reset();
    m_running = true;
    m_source->watchBinding([self] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self) Q_EMIT self->bindingChanged();
            },
            Qt::QueuedConnection);
    });
    keepTrigger();
    return true;
}

void HotkeyMonitor::keepTrigger() {
    // The flag drops at once, so `isTriggerKept` is false until the new key is confirmed. Suppose
    // requests 1 and 2 are both waiting: the answer to 1 finds m_keepRequests == 2 and is ignored.
    m_triggerKept = false;
    const quint64 request = ++m_keepRequests;
    QPointer<HotkeyMonitor> self(this);
    // Told on the listener's thread, queued behind the keys heard before it, as they are.
    m_source->setTriggerKey(HotkeyKeys::key(m_trigger), [self, request] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, request] {
                if (!self || self->m_keepRequests != request) return;
                self->m_triggerKept = true;
                self->onTriggerKept();
            },
            Qt::QueuedConnection);
    });
}

// Edges only: a repeated press, or a release while already up, calls nothing.
void HotkeyMonitor::setTriggerDown(bool down) {
    if (down == m_triggerDown) return;
    m_triggerDown = down;
    if (down)
        onTriggerDown();
    else
        onTriggerUp();
}

void HotkeyMonitor::handle(const KeyEvent& event) {
    // `onKey` sees every event, the trigger's included, before it is judged.
    if (onKey) onKey(event);
    using Key = KeyEvent::Key;
    if (event.key == HotkeyKeys::key(m_trigger)) {
        setTriggerDown(event.pressed);
        return;
    }
    // Either Control key counts. `onControlChange` fires only when the pair goes from none held to
    // some held, or back again. Pressing right Control while left is held reports nothing.
    if (event.key == Key::leftControl || event.key == Key::rightControl) {
        const bool before = m_leftControlDown || m_rightControlDown;
        (event.key == Key::leftControl ? m_leftControlDown : m_rightControlDown) = event.pressed;
        const bool after = m_leftControlDown || m_rightControlDown;
        if (after != before) onControlChange(after);
        return;
    }
    // Releases of keys other than the trigger and Control matter to nothing below.
    if (!event.pressed) return;
    if (event.key == Key::escape) {
        onEscape();
        return;
    }
    // Modifiers, and the keys that could be a trigger, change state but type nothing.
    if (event.key == Key::modifier || HotkeyKeys::choiceOf(event.key)) return;
    // Only while the trigger is held; other keys typed otherwise are ignored.
    if (m_triggerDown) onOtherKey();
}

} // namespace nolvea
