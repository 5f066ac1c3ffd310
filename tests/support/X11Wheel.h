#pragma once

#include <QPoint>

typedef struct _XDisplay Display;

namespace nolvea::test {

// The pointer and its wheel on the test display, through XTest: the pointer goes to a spot,
// button 1 clicks, and buttons 4 and 5 turn the wheel up and down, as a person's mouse does.
class X11Wheel {
public:
    X11Wheel();
    ~X11Wheel();
    X11Wheel(const X11Wheel&) = delete;
    X11Wheel& operator=(const X11Wheel&) = delete;

    // One step of the wheel at `at` (global coordinates), once the pointer is there.
    void turn(QPoint at, bool down);
    // A click of the first button at `at`, once the pointer is there.
    void click(QPoint at);
    // Moves the pointer to `at`; the server has taken the move when this returns.
    void move(QPoint at);

private:
    Display* m_display;
};

} // namespace nolvea::test
