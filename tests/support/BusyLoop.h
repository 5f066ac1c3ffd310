#pragma once

#include <QDeadlineTimer>
#include <QTimer>

namespace nolvea::test {

// The main thread with work of its own besides the network, as the application's has (a window
// painting, say): while this lives, a timer holds the thread for a millisecond at each turn of
// its event loop. A reader that waits to be told of new data then falls behind a fast sender.
class BusyLoop {
public:
    BusyLoop() {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            const QDeadlineTimer turn(1);
            while (!turn.hasExpired()) {
            }
        });
        m_timer.start(0);
    }

private:
    QTimer m_timer;
};

} // namespace nolvea::test
