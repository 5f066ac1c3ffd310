/*
 * Moves and clicks the test display's pointer with synthetic XTest events over one connection,
 * which is opened on construction and closed on destruction.
 */
#include "support/X11Wheel.h"

#include "support/Async.h"

#include <QCursor>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace nolvea::test {

X11Wheel::X11Wheel()
    : m_display(XOpenDisplay(nullptr)) {}

X11Wheel::~X11Wheel() {
    if (m_display) XCloseDisplay(m_display);
}

void X11Wheel::turn(QPoint at, bool down) {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), at.x(), at.y(), CurrentTime);
    XSync(m_display, False);
    // Waits up to 2000 ms for Qt to see the pointer at the spot, so the buttons land there; the
    // wait's result is not checked.
    spinUntil([&] { return QCursor::pos() == at; }, 2000);
    // X11 reports wheel up as button 4 and wheel down as button 5; a press followed by a release
    // is one step.
    const unsigned button = down ? 5 : 4;
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    XSync(m_display, False);
}

void X11Wheel::click(QPoint at) {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), at.x(), at.y(), CurrentTime);
    XSync(m_display, False);
    spinUntil([&] { return QCursor::pos() == at; }, 2000);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XSync(m_display, False);
}

void X11Wheel::move(QPoint at) {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), at.x(), at.y(), CurrentTime);
    XSync(m_display, False);
}

} // namespace nolvea::test
