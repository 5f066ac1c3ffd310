/*
 * Runs one shared timer for every frame subscription. Subscriptions sit in a list as raw pointers
 * and call update() whenever their state changes. update() then picks either a repeating
 * frame-rate timer, when an active subscription wants every tick, or a single wake-up for the
 * earliest paced one. Each tick hands now() to the due subscriptions and reschedules. Reduced
 * motion, read from the desktop on first use, stops the timer.
 */
#include "ui/kit/motion/FrameClock.h"

#include "support/Clock.h"

#include <QDir>
#include <QSettings>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nolvea {

FrameClock::Subscription::Subscription(FrameClock* clock, std::function<void(double)> onFrame)
    : m_clock(clock)
    , m_onFrame(std::move(onFrame)) {}

FrameClock::Subscription::~Subscription() {
    auto& subs = m_clock->m_subscriptions;
    // Removing itself before update() keeps the clock from calling a destroyed subscription or
    // waking for it.
    subs.erase(std::remove(subs.begin(), subs.end(), this), subs.end());
    m_clock->update();
}

void FrameClock::Subscription::setActive(bool active) {
    if (m_active == active) return;
    m_active = active;
    m_clock->update();
}

void FrameClock::Subscription::setNextFrameAt(double at) {
    if (m_nextAt == at) return;
    m_nextAt = at;
    // An inactive subscription has no say in the timer, so only an active one reschedules.
    if (m_active) m_clock->update();
}

FrameClock& FrameClock::shared() {
    // Never destroyed, so subscriptions torn down at exit still find their clock.
    static FrameClock& clock = *new FrameClock;
    static const bool once = [] {
        clock.m_reduceMotion = desktopAsksReducedMotion();
        return true;
    }();
    Q_UNUSED(once);
    return clock;
}

FrameClock::FrameClock() = default;
FrameClock::~FrameClock() = default;

double FrameClock::now() const {
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    // Whole milliseconds divided down, so now() moves in steps of 0.001.
    return double(reference.msecsTo(Clock::shared().now())) / 1000.0;
}

void FrameClock::setReduceMotion(bool on) {
    if (m_reduceMotion == on) return;
    m_reduceMotion = on;
    update();
    Q_EMIT reduceMotionChanged(on);
}

bool FrameClock::isRunning() const {
    return m_timer != nullptr;
}

std::unique_ptr<FrameClock::Subscription>
FrameClock::subscribe(std::function<void(double)> onFrame) {
    std::unique_ptr<Subscription> s(new Subscription(this, std::move(onFrame)));
    m_subscriptions.push_back(s.get());
    return s;
}

void FrameClock::update() {
    bool active = false, everyTick = false;
    double earliest = std::numeric_limits<double>::infinity();
    for (const Subscription* s : m_subscriptions) {
        if (!s->m_active) continue;
        active = true;
        if (s->m_nextAt <= 0)
            everyTick = true;
        else
            earliest = std::min(earliest, s->m_nextAt);
    }
    if (m_reduceMotion || !active) {
        m_timer.reset();
        return;
    }
    if (everyTick) {
        // A repeating timer already running is left alone, keeping its rhythm instead of
        // restarting on every change.
        if (m_timer && m_everyTick) return;
        m_everyTick = true;
        m_timer = Clock::shared().schedule(std::chrono::milliseconds(kIntervalMs), true,
                                           [this] { tick(); });
        return;
    }
    // Only paced ones: one wake-up, for the first of them, never sooner than a tick.
    if (m_timer && !m_everyTick && m_timer->isActive() && m_wakeAt == earliest) return;
    // With the earliest 0.5 s ahead it waits 500 ms; 5 ms ahead or already past, it waits the 17
    // ms floor.
    const double wait = std::max((earliest - now()) * 1000.0, double(kIntervalMs));
    m_everyTick = false;
    m_wakeAt = earliest;
    // To the nearest millisecond: a tick finds due what is due within one.
    m_timer = Clock::shared().schedule(std::chrono::milliseconds(std::llround(wait)), false,
                                       [this] { tick(); });
}

void FrameClock::tick() {
    const double t = now();
    // A millisecond of slack: the clock reads whole milliseconds.
    const double due = t + 0.001;
    // A callback may end or add subscriptions: walk a copy and skip the ones gone meanwhile.
    const auto subs = m_subscriptions;
    for (auto* s : subs) {
        if (std::find(m_subscriptions.begin(), m_subscriptions.end(), s) == m_subscriptions.end())
            continue;
        if (s->m_active && s->m_onFrame && s->m_nextAt <= due) s->m_onFrame(t);
    }
    // The paced timer fires only once, so each tick must reschedule, and callbacks may have
    // changed the subscriptions.
    update();
}

bool FrameClock::desktopAsksReducedMotion() {
    const QString config = qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME")
                               ? QDir::homePath() + "/.config"
                               : qEnvironmentVariable("XDG_CONFIG_HOME");
    // GTK 4 settings win over GTK 3, and the first file that holds the key decides; any value
    // other than false, 0 or no, in any case, leaves animations on.
    for (const char* folder : {"gtk-4.0", "gtk-3.0"}) {
        const QString path = config + "/" + folder + "/settings.ini";
        if (!QFile::exists(path)) continue;
        QSettings ini(path, QSettings::IniFormat);
        const QVariant v = ini.value("Settings/gtk-enable-animations");
        if (!v.isValid()) continue;
        const QString s = v.toString().trimmed().toLower();
        return s == "false" || s == "0" || s == "no";
    }
    return false;
}

} // namespace nolvea
