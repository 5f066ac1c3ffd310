#include "platform/Platform.h"
#include "platform/linux/X11PanelWindowing.h"
#include "support/Async.h"
#include "support/Compositor.h"
#include "support/Missing.h"
#include "support/WindowManager.h"
#include "support/WindowShape.h"
#include "ui/kit/paint/Compositing.h"
#include "ui/shared/OverlayPanel.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace nolvea;

namespace {

// Another client's window under the panel, on its own X connection: the "application in
// front" whose keyboard focus the panel must leave alone.
class OtherClient {
public:
    OtherClient() {
        m_display = XOpenDisplay(nullptr);
        if (!m_display) return;
        XSetWindowAttributes a{};
        a.event_mask = ButtonPressMask | FocusChangeMask | StructureNotifyMask;
        a.background_pixel = WhitePixel(m_display, DefaultScreen(m_display));
        m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, 600, 500, 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWEventMask | CWBackPixel, &a);
        XMapRaised(m_display, m_window);
        XSync(m_display, False);
        waitFor(MapNotify);
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }
    ~OtherClient() {
        if (!m_display) return;
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    bool ok() const { return m_display != nullptr; }
    Window window() const { return m_window; }

    Window focus() {
        Window f = None;
        int revert = 0;
        XGetInputFocus(m_display, &f, &revert);
        return f;
    }
    // Drops the events seen so far.
    void drain() {
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
        }
    }
    bool waitFor(int type, int ms = 3000) {
        return test::spinUntil(
            [&] {
                XEvent e;
                return XCheckTypedWindowEvent(m_display, m_window, type, &e) == True;
            },
            ms);
    }
    // A real pointer click at a screen position, through XTest, once the pointer is there.
    void click(QPoint at) {
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), at.x(), at.y(), CurrentTime);
        XSync(m_display, False);
        test::spinUntil([&] { return QCursor::pos() == at; }, 2000);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display = nullptr;
    Window m_window = 0;
};

// Counts the mouse presses that reach a widget.
struct PressCounter : QObject {
    explicit PressCounter(QWidget* target) { target->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) ++presses;
        return false;
    }
    int presses = 0;
};

class Surface : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(30, 30, 40)); }
};

// A card with round corners that slides sideways, as the drawer's does, painted in a colour
// that is translucent where a compositor shows it.
class SlidingCard : public QWidget {
public:
    using QWidget::QWidget;
    void slideTo(int x) {
        m_x = x;
        update();
    }
    QRect card() const { return QRect(m_x, 20, 160, 120); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(card()), 28, 28);
        p.fillPath(path, Compositing::solid(QColor(40, 20, 120, 200), this));
    }

private:
    int m_x = 10;
};

QColor onScreenColor(QPoint at) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

// Where a window's top left corner is on the screen, as the X server has it now.
QPoint onScreenOrigin(quintptr window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return {};
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(d, Window(window), DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XCloseDisplay(d);
    return {x, y};
}

bool isWhite(const QColor& c) {
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

class OverlayPanelX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) NOLVEA_MISSING("an X display");
        Platform::install<PanelWindowing>(std::make_shared<X11PanelWindowing>());
        ASSERT_TRUE(other.ok());
        ASSERT_TRUE(test::spinUntil([&] { return other.focus() == other.window(); }));

        // The content draws its surface, as every overlay's card does.
        auto* root = new Surface;
        field = new QLineEdit(root);
        field->setGeometry(10, 10, 150, 30);
        label = new QLabel("Nolvea", root);
        label->setGeometry(10, 60, 150, 30);
        panel = std::make_unique<OverlayPanel>(QSize(300, 200), root);
        panel->move(100, 100);
    }
    void TearDown() override {
        panel.reset();
        Platform::uninstall<PanelWindowing>();
    }
    void showPanel() {
        panel->show();
        ASSERT_TRUE(test::spinUntil([&] { return panel->windowHandle() && panel->isVisible(); }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->windowHandle()));
    }
    QPoint onScreen(QWidget* w, QPoint p = {5, 5}) { return w->mapToGlobal(p); }

    OtherClient other;
    QLineEdit* field = nullptr;
    QLabel* label = nullptr;
    std::unique_ptr<OverlayPanel> panel;
};

TEST_F(OverlayPanelX11, NewPanelIsHiddenClickThroughAndCannotBecomeKey) {
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(panel->ignoresMouseEvents());
    EXPECT_FALSE(panel->canBecomeKey());
    EXPECT_FALSE(panel->canBecomeMain());
    panel->setAllowsKey(true);
    EXPECT_TRUE(panel->canBecomeKey());
    EXPECT_FALSE(panel->canBecomeMain());
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // The content never sizes the panel.
    panel->root()->setMinimumSize(900, 900);
    panel->resize(300, 200);
    EXPECT_EQ(panel->size(), QSize(300, 200));
}

TEST_F(OverlayPanelX11, ShowsWithoutTakingTheKeyboardAndLetsClicksThrough) {
    showPanel();
    // On every desktop, for window managers that read it.
    Display* d = XOpenDisplay(nullptr);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, Window(panel->winId()), XInternAtom(d, "_NET_WM_DESKTOP", False), 0, 1,
                       False, AnyPropertyType, &type, &format, &count, &after, &data);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(quint32(*reinterpret_cast<long*>(data)), 0xFFFFFFFFu); // 32-bit items come as longs
    XFree(data);
    XCloseDisplay(d);

    EXPECT_EQ(other.focus(), other.window()) << "showing the panel took the keyboard";
    EXPECT_FALSE(panel->isKey());

    // Click-through while the controller says so: even the field's clicks reach the window
    // below.
    other.drain();
    other.click(onScreen(field));
    EXPECT_TRUE(other.waitFor(ButtonPress));

    // Taking the pointer: clicks on what is drawn stay in the panel, clicks on the clear rest
    // of it go through.
    panel->setIgnoresMouseEvents(false);
    other.drain();
    PressCounter onLabel(label);
    other.click(onScreen(label));
    EXPECT_TRUE(test::spinUntil([&] { return onLabel.presses == 1; }, 3000));
    EXPECT_FALSE(other.waitFor(ButtonPress, 300));

    other.click(panel->mapToGlobal(QPoint(250, 150)));
    EXPECT_TRUE(other.waitFor(ButtonPress)) << "a click beside the drawn area did not go through";
    EXPECT_EQ(other.focus(), other.window());
}

TEST_F(OverlayPanelX11, FieldTakesTheKeyboardOnlyWhenAllowedAndGivesItBack) {
    showPanel();
    panel->setIgnoresMouseEvents(false);

    // Not allowed: clicking the field leaves the keyboard where it was.
    PressCounter onField(field);
    other.click(onScreen(field));
    ASSERT_TRUE(test::spinUntil([&] { return onField.presses == 1; }));
    QGuiApplication::sync(); // whatever the press asked of the server is done
    EXPECT_EQ(other.focus(), other.window());
    EXPECT_FALSE(field->hasFocus());

    // Clicking a label does not take it even when allowed.
    panel->setAllowsKey(true);
    PressCounter onLabel(label);
    other.click(onScreen(label));
    ASSERT_TRUE(test::spinUntil([&] { return onLabel.presses == 1; }));
    QGuiApplication::sync();
    EXPECT_EQ(other.focus(), other.window());

    // Allowed: the field gets the keyboard and typing lands in it.
    other.click(onScreen(field));
    ASSERT_TRUE(test::spinUntil([&] { return panel->isKey() && field->hasFocus(); }));
    EXPECT_NE(other.focus(), other.window());

    // Withdrawn: the keyboard goes back to the window that had it.
    panel->setAllowsKey(false);
    EXPECT_TRUE(test::spinUntil([&] { return other.focus() == other.window(); }));
    EXPECT_FALSE(panel->isKey());

    // The same when the panel goes away while it has the keyboard.
    panel->setAllowsKey(true);
    other.click(onScreen(field));
    ASSERT_TRUE(test::spinUntil([&] { return panel->isKey(); }));
    panel->hide();
    EXPECT_TRUE(test::spinUntil([&] { return other.focus() == other.window(); }));
}

// Hidden with the keyboard and shown again at once, as a drawer closed and reopened: the
// toolkit still counts the panel as its focus window for a moment, and must still make it the
// active one when the field takes the keyboard again, or the field never shows its caret.
TEST_F(OverlayPanelX11, ShownAgainAtOnceAfterLeavingWithTheKeyboardTheFieldTakesItAgain) {
    showPanel();
    panel->setIgnoresMouseEvents(false);
    panel->setAllowsKey(true);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        other.click(onScreen(field));
        ASSERT_TRUE(test::spinUntil([&] { return panel->isKey() && field->hasFocus(); }));
        ASSERT_EQ(QApplication::activeWindow(), panel.get());
        panel->hide();
        ASSERT_TRUE(test::spinUntil([&] { return other.focus() == other.window(); }));
        showPanel();
        other.click(onScreen(field));
        EXPECT_TRUE(test::spinUntil([&] { return panel->isKey() && field->hasFocus(); }));
        EXPECT_EQ(QApplication::activeWindow(), panel.get());
        panel->hide();
        ASSERT_TRUE(test::spinUntil([&] { return other.focus() == other.window(); }));
        showPanel();
    }
}

TEST_F(OverlayPanelX11, WithoutCompositorTheWindowIsCutToWhatIsDrawn) {
    X11PanelWindowing x11;
    ASSERT_TRUE(x11.isAvailable());
    EXPECT_FALSE(x11.compositorRunning()) << "Xvfb runs no compositor";
    panel->setDrawnRegion(QRegion(0, 0, 120, 40));
    showPanel();
    // Where the shape leaves nothing, the window below shows and takes the click, even though
    // the panel takes the pointer.
    panel->setIgnoresMouseEvents(false);
    other.drain();
    other.click(panel->mapToGlobal(QPoint(60, 80)));
    EXPECT_TRUE(other.waitFor(ButtonPress));
    EXPECT_EQ(panel->drawnRegion(), QRegion(0, 0, 120, 40));
}

// A window manager puts the panel in a frame of its own as large as the panel. Clicks beside
// what is drawn pass the frame too, whether a compositor runs or not, also after the drawn
// area grows and shrinks again.
TEST_F(OverlayPanelX11, UnderAWindowManagerClicksBesideWhatIsDrawnGoThrough) {
    const auto framed = [&] {
        return test::spinUntil([&] { return test::framesFollowInput(panel->winId()); }, 5000);
    };
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "with a compositor" : "without a compositor");
        test::WindowManager openbox;
        ASSERT_TRUE(openbox.isRunning());
        std::optional<test::Compositor> compositor;
        if (composited) compositor.emplace();
        ASSERT_TRUE(test::spinUntil([&] { return panel->isComposited() == composited; }));
        showPanel();
        // Clicks land where the X server has the window; the panel may hear of the place the
        // manager gave it only a moment later.
        const QPoint origin = onScreenOrigin(panel->winId());
        const QPoint onLabel = origin + label->mapTo(panel.get(), QPoint(5, 5));
        const QPoint beside = origin + QPoint(250, 150);

        // Click-through: all of it.
        EXPECT_TRUE(framed()) << "the frame takes the clicks the panel lets through";
        other.drain();
        other.click(onLabel);
        EXPECT_TRUE(other.waitFor(ButtonPress)) << "a click on the click-through panel was eaten";

        panel->setIgnoresMouseEvents(false);
        EXPECT_TRUE(framed());
        other.drain();
        PressCounter labelPresses(label);
        other.click(onLabel);
        EXPECT_TRUE(test::spinUntil([&] { return labelPresses.presses == 1; }, 3000));
        other.click(beside);
        EXPECT_TRUE(other.waitFor(ButtonPress)) << "a click beside the drawn area was eaten";

        panel->setDrawnRegion(QRegion(panel->rect()));
        EXPECT_TRUE(framed());
        PressCounter onRoot(panel->root());
        other.drain();
        other.click(beside);
        EXPECT_TRUE(test::spinUntil([&] { return onRoot.presses == 1; }, 3000))
            << "the grown area does not take the click";
        EXPECT_FALSE(other.waitFor(ButtonPress, 300));

        panel->setDrawnRegion(std::nullopt);
        EXPECT_TRUE(framed());
        other.drain();
        other.click(beside);
        EXPECT_TRUE(other.waitFor(ButtonPress)) << "the shrunk area still takes the click";
        panel->hide();
        panel->setIgnoresMouseEvents(true);
    }
}

// Without a compositor every clear pixel would come out black: the window shows only what
// its content drew in the last frame, round corners and a card on its way included.
TEST_F(OverlayPanelX11, WithoutCompositorTheWindowShowsOnlyThePixelsOfTheLastFrame) {
    ASSERT_FALSE(test::Compositor::selectionOwned()) << "Xvfb runs no compositor";
    auto* card = new SlidingCard;
    panel = std::make_unique<OverlayPanel>(QSize(300, 200), card);
    panel->move(100, 100);
    EXPECT_FALSE(panel->isComposited());
    EXPECT_FALSE(Compositing::isComposited(card)) << "what is inside is told to draw solid";
    showPanel();

    const QRect first = card->card();
    const QPoint corner = first.topLeft() + QPoint(2, 2);
    const QPoint inside = first.center();
    ASSERT_TRUE(test::spinUntil([&] {
        const test::WindowShape shape = test::WindowShape::of(panel->winId());
        return shape.shaped && shape.shows(inside) && !shape.shows(corner);
    })) << "cut to the round card";
    EXPECT_TRUE(isWhite(onScreenColor(panel->mapToGlobal(corner))))
        << "the window below shows past the round corner";
    EXPECT_TRUE(isWhite(onScreenColor(panel->mapToGlobal(QPoint(280, 180)))));
    const QColor ink = onScreenColor(panel->mapToGlobal(inside));
    EXPECT_EQ(ink, QColor(40, 20, 120)) << "translucent ink is drawn solid";

    // Frame by frame: where the card was, the window below shows again.
    card->slideTo(130);
    const QPoint left = first.topLeft() + QPoint(10, 60);
    ASSERT_TRUE(test::spinUntil([&] {
        const test::WindowShape shape = test::WindowShape::of(panel->winId());
        return !shape.shows(left) && shape.shows(card->card().center());
    }));
    EXPECT_TRUE(isWhite(onScreenColor(panel->mapToGlobal(left))));
    EXPECT_TRUE(test::spinUntil([&] {
        return onScreenColor(panel->mapToGlobal(card->card().center())) == QColor(40, 20, 120);
    })) << "where the card came, it shows";
}

// A compositor that starts shows the whole window with its translucency; one that ends
// leaves it cut to what it draws again.
TEST_F(OverlayPanelX11, FollowsACompositorThatStartsAndEnds) {
    auto* card = new SlidingCard;
    panel = std::make_unique<OverlayPanel>(QSize(300, 200), card);
    panel->move(100, 100);
    showPanel();
    const QPoint corner = card->card().topLeft() + QPoint(2, 2);
    ASSERT_TRUE(
        test::spinUntil([&] { return !test::WindowShape::of(panel->winId()).shows(corner); }));

    test::Compositor compositor;
    ASSERT_TRUE(compositor.isRunning());
    ASSERT_TRUE(test::spinUntil([&] { return panel->isComposited(); }))
        << "the panel heard the compositor come";
    EXPECT_TRUE(Compositing::isComposited(card));
    EXPECT_FALSE(panel->shape());
    EXPECT_TRUE(test::spinUntil([&] { return !test::WindowShape::of(panel->winId()).shaped; }));

    ASSERT_TRUE(compositor.stop());
    ASSERT_TRUE(test::spinUntil([&] { return !panel->isComposited(); })) << "and go";
    EXPECT_FALSE(Compositing::isComposited(card));
    EXPECT_TRUE(
        test::spinUntil([&] { return !test::WindowShape::of(panel->winId()).shows(corner); }));
    EXPECT_TRUE(isWhite(onScreenColor(panel->mapToGlobal(corner))));
}

} // namespace
