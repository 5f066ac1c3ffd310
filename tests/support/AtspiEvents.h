#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace nolvea::test {

// One event as a screen reader is told of it.
struct HeardEvent {
    // "object:property-change:accessible-name", "object:state-changed:showing"…
    QString type;
    QString role;    // of the element it is about
    QString name;    // of the element it is about
    int detail1 = 0; // for a state: 1 when it is set, 0 when it is cleared
    // What it carries as text, if anything (Qt 6.4 sends a changed name or description without
    // it).
    QString value;
};

// Listens on the AT-SPI bus, as a screen reader does, for the events of `types` sent by the
// process `pid`, on a thread of its own: the caller's event loop must run meanwhile, both for the
// application to answer the listener and for the events to be sent. A toolkit sends only the
// events some listener asked for, and learns of a new listener a moment later: `ready` waits
// until the application's events reach this one.
class AtspiEvents {
public:
    AtspiEvents(qint64 pid, const QStringList& types);
    ~AtspiEvents();
    AtspiEvents(const AtspiEvents&) = delete;
    AtspiEvents& operator=(const AtspiEvents&) = delete;

    // Whether the listener is on the bus and the application has begun sending to it; `probe`
    // is run now and then meanwhile and should make the application send one of `types`.
    bool ready(const std::function<void()>& probe);
    // What was heard so far, oldest first.
    QList<HeardEvent> heard() const;
    void clear();

private:
    struct Listener;
    std::unique_ptr<Listener> m_listener;
};

} // namespace nolvea::test
