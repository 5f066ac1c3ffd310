#pragma once

#include <QProcess>

namespace nolvea::test {

// A compositing manager (xcompmgr) on the test display for one scope: it holds the screen's
// compositor selection from construction until it is stopped or dropped.
class Compositor {
public:
    Compositor();
    ~Compositor();
    bool isRunning() const { return m_running; }
    // Ends it and waits until the selection has no owner any more.
    bool stop();

    // Whether any compositor holds the selection of the default screen now.
    static bool selectionOwned();

private:
    QProcess m_process;
    bool m_running = false;
};

} // namespace nolvea::test
