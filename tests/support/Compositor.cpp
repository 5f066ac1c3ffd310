/*
 * Runs xcompmgr as a child process and judges it up or down only by whether the default screen's
 * compositor selection has an owner. Construction and stop() each poll that for up to ten seconds,
 * and the destructor calls stop().
 */
#include "support/Compositor.h"

#include "support/Async.h"

#include <X11/Xlib.h>

namespace nolvea::test {

bool Compositor::selectionOwned() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(dpy));
    const bool owned = XGetSelectionOwner(dpy, XInternAtom(dpy, name.constData(), False)) != None;
    XCloseDisplay(dpy);
    return owned;
}

Compositor::Compositor() {
    m_process.start("xcompmgr", {});
    m_running = m_process.waitForStarted() && spinUntil([] { return selectionOwned(); }, 10000);
}

Compositor::~Compositor() {
    stop();
}

bool Compositor::stop() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished();
    }
    m_running = false;
    // The result reports that the selection was released, not that the process ended.
    return spinUntil([] { return !selectionOwned(); }, 10000);
}

} // namespace nolvea::test
