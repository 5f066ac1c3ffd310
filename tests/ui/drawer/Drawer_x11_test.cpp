// The drawer on a real display with a window manager: the pointer moved through XTest and
// read back through the desktop-wide pointer source, and the list read through AT-SPI.
#include "core/AppSettings.h"
#include "core/HistoryStore.h"
#include "platform/Platform.h"
#include "platform/linux/X11PanelWindowing.h"
#include "platform/linux/X11PointerSource.h"
#include "support/Async.h"
#include "support/AtspiTree.h"
#include "support/Compositor.h"
#include "support/FrameSteps.h"
#include "support/Missing.h"
#include "support/WindowManager.h"
#include "support/WindowShape.h"
#include "support/X11Keys.h"
#include "support/fakes/ManualClock.h"
#include "ui/drawer/DrawerList.h"
#include "ui/drawer/DrawerRow.h"
#include "ui/drawer/HistoryDrawerController.h"
#include "ui/drawer/HistoryDrawerModel.h"
#include "ui/drawer/HistoryDrawerView.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/WidgetTransition.h"
#include "ui/kit/widgets/FocusRing.h"
#include "ui/shared/HistoryList.h"
#include "ui/shared/OverlayPanel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace nolvea;

namespace {

// Read before the application starts: the drawer's widgets are on the accessibility bus.
const bool kAccessible = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

// Counts the presses a window or widget receives.
class Presses : public QObject {
public:
    explicit Presses(QObject* target) { target->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) ++count;
        return false;
    }
};

class DrawerX11 : public test::FrameSteps {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) NOLVEA_MISSING("an X display");
        ASSERT_TRUE(kAccessible);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        openbox.emplace();
        ASSERT_TRUE(openbox->isRunning());
        Platform::install<PanelWindowing>(std::make_shared<X11PanelWindowing>());
        FrameSteps::SetUp();
        AppSettings::shared().setHistoryDrawerEnabled(true);
        HistoryEntry older = HistoryEntry::make(HistoryEntry::Kind::dictation,
                                                QStringLiteral("Firefox"), QStringLiteral("oi"),
                                                QStringLiteral("Relatório enviado à diretoria"));
        older.date = clock.now().addDays(-1);
        history.add(older);
        HistoryEntry newer =
            HistoryEntry::make(HistoryEntry::Kind::agent, QString(),
                               QStringLiteral("que horas são"), QStringLiteral("São 14h."));
        newer.date = clock.now();
        history.add(newer);
        moveTo({900, 500});
        controller = std::make_unique<HistoryDrawerController>(HistoryDrawerController::Options{
            .pointer = pointer, .settings = AppSettings::shared(), .history = history});
    }
    void TearDown() override {
        test::X11Keys::releaseAll();
        controller.reset();
        FrameSteps::TearDown();
        Platform::uninstall<PanelWindowing>();
        openbox.reset();
        if (display) XCloseDisplay(display);
    }

    void moveTo(QPoint at) {
        XTestFakeMotionEvent(display, DefaultScreen(display), at.x(), at.y(), CurrentTime);
        XSync(display, False);
        test::spinUntil([&] { return pointer->position() == at; }, 3000);
    }
    void click(QPoint at) {
        moveTo(at);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }
    // Clicks at `at` until `received` holds: a window just shown may not be mapped yet, and a
    // press before then lands on what was there.
    bool clickUntil(const std::function<QPoint()>& at, const std::function<bool()>& received) {
        return test::spinUntil(
            [&] {
                click(at());
                return test::spinUntil(received, 1000);
            },
            15000);
    }
    // Clicks into the search field once the card draws it, until it has the keyboard.
    bool clickIntoSearch() {
        OverlayPanel& panel = controller->panel();
        QLineEdit* search = controller->view().searchField();
        const bool drawn = test::spinUntil(
            [&] {
                const QPoint center = search->mapTo(&panel, search->rect().center());
                return panel.isVisible() && panel.drawnRegion().contains(center);
            },
            3000);
        return drawn && clickUntil([&] { return search->mapToGlobal(search->rect().center()); },
                                   [&] { return panel.isKey() && search->hasFocus(); });
    }
    // Whether the top window under the pointer is `w`'s, as the X server stacks them.
    bool pointerOver(const QWidget& w) const {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                      &mask);
        // Up from the window to the root's child: the window manager's frame around it.
        Window top = w.winId();
        for (;;) {
            Window parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, top, &root, &parent, &children, &count)) return false;
            if (children) XFree(children);
            if (parent == root) break;
            top = parent;
        }
        return child == top;
    }
    bool isOpen() const { return controller->model().isOpen(); }
    // The card's way in ends where it is going, as reduced motion does: without a compositor
    // the window takes clicks only where the card is drawn, and the test's clock is still.
    static void landCard() {
        FrameClock::shared().setReduceMotion(true);
        FrameClock::shared().setReduceMotion(false);
    }

    Display* display = nullptr;
    std::optional<test::WindowManager> openbox;
    QTemporaryDir dir;
    HistoryStore history{dir.path() + QStringLiteral("/history.json")};
    std::shared_ptr<X11PointerSource> pointer = std::make_shared<X11PointerSource>();
    std::unique_ptr<HistoryDrawerController> controller;
};

} // namespace

TEST_F(DrawerX11, RestingAtTheEdgeOpensItAClickElsewhereClosesIt) {
    moveTo({0, 500});
    ASSERT_TRUE(test::spinUntil([&] { return controller->isDwelling(); }, 3000))
        << "the edge was not seen";
    clock.advance(std::chrono::milliseconds(450));
    ASSERT_TRUE(isOpen());
    landCard();
    OverlayPanel& panel = controller->panel();
    ASSERT_TRUE(test::spinUntil([&] { return panel.isVisible(); }, 3000));

    // What a screen reader finds: the rows by what they say, the buttons by name.
    QStringList elements;
    test::spinUntil(
        [&] {
            elements = test::atspiElements(QCoreApplication::applicationPid());
            return elements.join(u'\n').contains(QStringLiteral("que horas são"));
        },
        5000);
    const QString tree = elements.join(u'\n');
    EXPECT_TRUE(tree.contains(QStringLiteral("que horas são"))) << tree.toStdString();
    EXPECT_TRUE(tree.contains(QStringLiteral("Relatório enviado à diretoria")))
        << tree.toStdString();
    EXPECT_TRUE(tree.contains(QStringLiteral("|Fechar"))) << tree.toStdString();
    EXPECT_TRUE(tree.contains(QStringLiteral("|Buscar no histórico"))) << tree.toStdString();

    // A press inside keeps it; a press on the desktop far from it closes it.
    int presses = 0;
    const auto seen = pointer->watch([&](const PointerSource::Event& e) {
        if (e.kind == PointerSource::Event::Kind::pressed) ++presses;
    });
    Presses inPanel(&panel);
    click({200, 600});
    ASSERT_TRUE(test::spinUntil([&] { return presses == 1 && inPanel.count == 1; }, 5000))
        << "the press was not seen";
    EXPECT_TRUE(isOpen());
    click({1200, 500});
    ASSERT_TRUE(test::spinUntil([&] { return !isOpen(); }, 3000));
    clock.advance(std::chrono::milliseconds(500));
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(DrawerX11, TypingInTheSearchKeepsItOpenAfterThePointerLeaves) {
    controller->open();
    landCard();
    QLineEdit* search = controller->view().searchField();
    OverlayPanel& panel = controller->panel();
    // The field takes clicks once the panel is on screen with its input area laid out.
    const auto fieldTakesClicks = [&] {
        const QPoint center = search->mapTo(&panel, search->rect().center());
        return panel.isVisible() && panel.drawnRegion().contains(center);
    };
    ASSERT_TRUE(test::spinUntil(fieldTakesClicks, 3000));
    ASSERT_TRUE(clickUntil([&] { return search->mapToGlobal(search->rect().center()); },
                           [&] { return panel.isKey(); }))
        << "the search field did not take the keyboard";
    ASSERT_TRUE(test::X11Keys::tap("r"));
    ASSERT_TRUE(test::spinUntil([&] { return controller->model().query() == u"r"; }, 3000));

    moveTo({1200, 500});
    clock.advance(std::chrono::milliseconds(2000));
    EXPECT_TRUE(isOpen());
    // Emptied in the field itself: a key sent through the server may repeat on a busy machine.
    search->selectAll();
    QTest::keyClick(search, Qt::Key_Backspace);
    ASSERT_TRUE(test::spinUntil([&] { return controller->model().query().isEmpty(); }, 3000));
    clock.advance(std::chrono::milliseconds(200)); // the poll sees the empty field
    clock.advance(std::chrono::milliseconds(400));
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(panel.isKey());
}

// Through the X server's keyboard, as a person at it: Tab leaves the search field for the rows,
// which a screen reader finds as buttons named by what each shows (preview, kind, application
// and time); the row the keyboard is on shows the ring, and Down, End and Home move it from
// row to row, with and without a compositor.
TEST_F(DrawerX11, TabFromTheSearchFieldGoesOnToTheRowsThatReadAsButtons) {
    controller->open();
    landCard();
    const QTime today = clock.now().toLocalTime().time();
    const QString agent = QStringLiteral("push button|que horas são — Agente · ") +
                          HistoryList::locale().toString(today, QLocale::ShortFormat);
    QStringList elements;
    test::spinUntil(
        [&] {
            elements = test::atspiElements(QCoreApplication::applicationPid());
            return !elements.filter(QStringLiteral("push button|que horas são")).isEmpty();
        },
        5000);
    EXPECT_TRUE(elements.contains(agent)) << elements.join(u'\n').toStdString();
    EXPECT_EQ(elements
                  .filter(QRegularExpression(QStringLiteral(
                      "^push button\\|Relatório enviado à diretoria — Ditado · Firefox · \\d")))
                  .size(),
              1)
        << elements.join(u'\n').toStdString();
    ASSERT_TRUE(clickIntoSearch());
    ASSERT_TRUE(test::X11Keys::tap("Tab"));
    QList<QWidget*> headers;
    for (DrawerRow* row : controller->view().rows())
        headers << row->header();
    ASSERT_EQ(headers.size(), 2);
    // A key sent through the server may repeat on a busy machine: any row will do.
    EXPECT_TRUE(
        test::spinUntil([&] { return headers.contains(QApplication::focusWidget()); }, 3000))
        << (QApplication::focusWidget()
                ? QApplication::focusWidget()->accessibleName().toStdString()
                : std::string("nothing has the keyboard"));
    // End and Home land on the last and first row whatever a repeat did.
    for (const auto& [key, row] :
         {std::pair{"End", 1}, std::pair{"Home", 0}, std::pair{"Down", 1}}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(test::X11Keys::tap(key));
        EXPECT_TRUE(test::spinUntil(
            [&] {
                return QApplication::focusWidget() == headers[row] &&
                       FocusRing::shownFor() == headers[row];
            },
            3000));
    }
    OverlayPanel& panel = controller->panel();
    const auto grab = [&](const QString& name) {
        clock.advance(std::chrono::milliseconds(1000));
        QCoreApplication::processEvents();
        const QString dir = QStringLiteral(NOLVEA_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        const QRect frame = panel.geometry();
        QGuiApplication::primaryScreen()
            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    };
    grab(QStringLiteral("drawer-linha-anel-sem-compositor"));
    test::Compositor compositor;
    ASSERT_TRUE(compositor.isRunning());
    ASSERT_TRUE(test::X11Keys::tap("Up"));
    EXPECT_TRUE(test::spinUntil([&] { return FocusRing::shownFor() == headers[0]; }, 3000));
    grab(QStringLiteral("drawer-linha-anel-com-compositor"));
}

TEST_F(DrawerX11, AClickInAnotherOfOurWindowsClosesItToo) {
    // Without XInput 2.1 the desktop-wide source only polls the pointer and reports no press:
    // a display it cannot reach puts it in that mode.
    const std::shared_ptr<PointerSource> sources[] = {
        pointer, std::make_shared<X11PointerSource>(QByteArrayLiteral(":987"))};
    const struct {
        Qt::WindowFlags flags;
        bool typing;
    } cases[] = {
        {Qt::Window, false},
        {Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint, false},
        {Qt::Window, true},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source == pointer ? "presses seen desktop-wide" : "pointer polled only");
        controller = std::make_unique<HistoryDrawerController>(HistoryDrawerController::Options{
            .pointer = source, .settings = AppSettings::shared(), .history = history});
        for (const auto& c : cases) {
            SCOPED_TRACE(int(c.flags));
            SCOPED_TRACE(c.typing);
            controller->open();
            landCard();
            OverlayPanel& panel = controller->panel();
            ASSERT_TRUE(test::spinUntil([&] { return panel.isVisible(); }, 3000));
            if (c.typing) {
                QLineEdit* search = controller->view().searchField();
                ASSERT_TRUE(clickUntil([&] { return search->mapToGlobal(search->rect().center()); },
                                       [&] { return panel.isKey(); }));
            }
            QWidget other(nullptr, c.flags);
            other.setWindowTitle(QStringLiteral("Outra janela"));
            other.setGeometry(900, 300, 300, 200);
            other.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
            // Pressed only once the window is on top there, so the press is ours.
            moveTo(other.geometry().center());
            ASSERT_TRUE(test::spinUntil([&] { return pointerOver(other); }, 5000))
                << "our window never came on top under the pointer";
            Presses inOther(other.windowHandle());
            click(other.geometry().center());
            ASSERT_TRUE(test::spinUntil([&] { return inOther.count > 0; }, 5000))
                << "the press never reached our window";
            EXPECT_TRUE(test::spinUntil([&] { return !isOpen(); }, 3000))
                << "a press in our own window did not close the drawer";
            clock.advance(std::chrono::milliseconds(600));
        }
    }
}

// Without a compositor the card's way in shows only the card: no dark slab where it is going,
// no dark corners around it; with one, the whole window shows and the compositor blends it.
TEST_F(DrawerX11, TheSlidingCardShowsAloneWithoutACompositor) {
    ASSERT_FALSE(test::Compositor::selectionOwned());
    FrameClock::shared().setReduceMotion(false);
    OverlayPanel& panel = controller->panel();
    QWidget* card = controller->view().card();
    controller->open();
    ASSERT_TRUE(test::spinUntil([&] { return panel.isVisible() && panel.isPainted(); }, 5000));
    // Mid-way: a frame at a time until the card is about half in.
    for (int i = 0; i < 60 && controller->view().cardMotion().progress() < 0.4; ++i)
        clock.advance(std::chrono::milliseconds(FrameClock::kIntervalMs));
    const double progress = controller->view().cardMotion().progress();
    ASSERT_GT(progress, 0.2);
    ASSERT_LT(progress, 0.9);
    const auto matches = [&] {
        QCoreApplication::processEvents();
        const QImage drawn = panel.grab().toImage();
        return test::WindowShape::of(panel.winId()).mismatches(drawn) == 0;
    };
    EXPECT_TRUE(test::spinUntil(matches, 5000)) << "the window shows what is not drawn";
    const QPoint restingRight = card->geometry().topRight() + QPoint(-10, 100);
    EXPECT_FALSE(test::WindowShape::of(panel.winId()).shows(restingRight))
        << "where the card is going, nothing shows yet";

    // At rest: the round corners let the desktop through.
    clock.advance(std::chrono::milliseconds(2000));
    EXPECT_TRUE(test::spinUntil(matches, 5000));
    EXPECT_FALSE(
        test::WindowShape::of(panel.winId()).shows(card->geometry().topLeft() + QPoint(2, 2)));
    EXPECT_TRUE(test::WindowShape::of(panel.winId()).shows(card->geometry().center()));

    test::Compositor compositor;
    ASSERT_TRUE(compositor.isRunning());
    EXPECT_TRUE(
        test::spinUntil([&] { return !test::WindowShape::of(panel.winId()).shaped; }, 5000));
}

// A full history by keyboard alone through the X server, with and without a compositor: Tab
// from the search field walks the rows down past the first screen, each made as the focus
// reaches it and scrolled into sight on the panel.
TEST_F(DrawerX11, AFullHistoryIsWalkedByTheKeyboardPastTheFirstScreen) {
    for (int i = 0; i < 298; ++i) {
        HistoryEntry e = HistoryEntry::make(
            i % 3 == 0 ? HistoryEntry::Kind::agent : HistoryEntry::Kind::dictation,
            QStringLiteral("Kate"), QStringLiteral("nota %1").arg(i),
            QStringLiteral("Nota ditada número %1.").arg(i));
        e.date = clock.now().addSecs(-900 * (300 - i));
        history.add(e);
    }
    ASSERT_EQ(history.entries().size(), 300);
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "with a compositor" : "without a compositor");
        std::optional<test::Compositor> compositor;
        if (composited) {
            compositor.emplace();
            ASSERT_TRUE(compositor->isRunning());
        }
        controller->open();
        landCard();
        OverlayPanel& panel = controller->panel();
        // As the screen shows it.
        const auto grab = [&](const QString& name) {
            const QString dir = QStringLiteral(NOLVEA_BINARY_DIR "/screenshots");
            QDir().mkpath(dir);
            const QRect frame = panel.geometry();
            QGuiApplication::primaryScreen()
                ->grabWindow(0, frame.x(), frame.y(), frame.width() + 200, frame.height())
                .save(dir + QLatin1Char('/') + name +
                      (composited ? QStringLiteral("-com-compositor.png")
                                  : QStringLiteral("-sem-compositor.png")));
        };
        ASSERT_TRUE(clickIntoSearch());
        // Opened again, it shows the rows it kept where they were left.
        if (composited) grab(QStringLiteral("drawer-300-reaberta"));
        const QList<HistoryEntry> entries = history.entries();
        const auto focusedIndex = [&] {
            const QWidget* at = QApplication::focusWidget();
            const auto* row = at ? qobject_cast<const DrawerRow*>(at->parentWidget()) : nullptr;
            if (!row) return -1;
            for (int i = 0; i < entries.size(); ++i)
                if (entries[i].id == row->entry().id) return i;
            return -1;
        };
        // A key sent through the server may repeat on a busy machine: far enough is enough.
        for (int taps = 0; taps < 60 && focusedIndex() < 30; ++taps) {
            ASSERT_TRUE(test::X11Keys::tap("Tab"));
            test::spinUntil([&] { return focusedIndex() >= taps; }, 1000);
        }
        ASSERT_GE(focusedIndex(), 30) << "Tab did not walk down the list";
        QWidget* header = QApplication::focusWidget();
        auto* scroll =
            qobject_cast<QScrollArea*>(controller->view().list()->parentWidget()->parentWidget());
        ASSERT_NE(scroll, nullptr);
        EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
        const QRect seen(scroll->viewport()->mapTo(&panel, QPoint()), scroll->viewport()->size());
        EXPECT_TRUE(seen.contains(QRect(header->mapTo(&panel, QPoint()), header->size())));
        EXPECT_LT(controller->view().rows().size(), 80);

        clock.advance(std::chrono::milliseconds(1000));
        QCoreApplication::processEvents();
        grab(QStringLiteral("drawer-300-teclado"));
        // Closed and slid away, it keeps only the rows that showed.
        QSet<QUuid> shown;
        for (DrawerRow* row : controller->view().rows())
            if (seen.intersects(QRect(row->mapTo(&panel, QPoint()), row->size())))
                shown.insert(row->entry().id);
        controller->close();
        run(2000);
        EXPECT_FALSE(controller->view().rows().isEmpty());
        for (DrawerRow* row : controller->view().rows())
            EXPECT_TRUE(shown.contains(row->entry().id)) << row->entry().transcript.toStdString();
    }
}
