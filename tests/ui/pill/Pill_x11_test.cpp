// The pill in the running desktop: a real window manager, another application in front, the
// voice controller driving the stages, keys and clicks through XTest, and what a screen
// reader finds through AT-SPI.
#include "agent/tools/ShortcutTools.h"
#include "core/AppSettings.h"
#include "platform/Platform.h"
#include "platform/linux/X11PanelWindowing.h"
#include "speech/VoiceController.h"
#include "support/Async.h"
#include "support/Compositor.h"
#include "support/FrontApp.h"
#include "support/Missing.h"
#include "support/RecordedSpeech.h"
#include "support/ScriptedModel.h"
#include "support/TestEnvironment.h"
#include "support/TypedAsAnswered.h"
#include "support/VoiceRig.h"
#include "support/WindowManager.h"
#include "support/WindowShape.h"
#include "support/X11Keys.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/widgets/DraftEditor.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/pill/OverlayController.h"
#include "ui/pill/PillPlacement.h"
#include "ui/pill/PillView.h"
#include "ui/shared/AnswerCard.h"
#include "ui/shared/ConfirmCard.h"
#include "ui/shared/OverlayPanel.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atspi/atspi.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

#include <future>

using namespace nolvea;
using Stage = AppState::Stage;
using Call = test::ScriptedModel::Call;

namespace {

// How long an event is waited for before the test gives up and says which: only a fault takes
// this long (a busy machine delivers everything in time), and it stays under the test's
// time-out.
constexpr int kPatience = 90'000;

// Read before the application starts: the pill's widgets are on the accessibility bus.
const bool kAccessible = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

// The pointer and its buttons, through XTest.
class Pointer {
public:
    Pointer()
        : m_display(XOpenDisplay(nullptr)) {}
    ~Pointer() {
        if (m_display) XCloseDisplay(m_display);
    }
    void moveTo(QPoint at) {
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), at.x(), at.y(), CurrentTime);
        XSync(m_display, False);
        test::spinUntil([&] { return QCursor::pos() == at; }, kPatience);
    }
    void click(QPoint at) {
        moveTo(at);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

struct AccessibleNode {
    QString role;
    QString name;
    bool showing = false;
    bool focused = false;
};

QString take(gchar* text) {
    const QString out = QString::fromUtf8(text ? text : "");
    g_free(text);
    return out;
}

void walk(AtspiAccessible* element, int depth, QList<AccessibleNode>& out) {
    if (depth > 40) return;
    AccessibleNode node{take(atspi_accessible_get_role_name(element, nullptr)),
                        take(atspi_accessible_get_name(element, nullptr))};
    if (AtspiStateSet* states = atspi_accessible_get_state_set(element)) {
        node.showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        node.focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
        g_object_unref(states);
    }
    out << node;
    const int count = atspi_accessible_get_child_count(element, nullptr);
    for (int i = 0; i < count; ++i)
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, nullptr)) {
            walk(child, depth + 1, out);
            g_object_unref(child);
        }
}

// What a screen reader finds of this process, read on another thread while this one keeps
// answering the reader's questions.
QList<AccessibleNode> accessibleNodes() {
    auto reading = std::async(std::launch::async, [pid = QCoreApplication::applicationPid()] {
        QList<AccessibleNode> nodes;
        static const bool ready = atspi_init() >= 0;
        if (!ready) return nodes;
        AtspiAccessible* desktop = atspi_get_desktop(0);
        const int apps = atspi_accessible_get_child_count(desktop, nullptr);
        for (int i = 0; i < apps; ++i) {
            AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (!app) continue;
            if (atspi_accessible_get_process_id(app, nullptr) == guint(pid)) {
                atspi_accessible_clear_cache(app);
                walk(app, 0, nodes);
            }
            g_object_unref(app);
        }
        g_object_unref(desktop);
        return nodes;
    });
    test::spinUntil(
        [&] { return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        60000);
    return reading.get();
}

QStringList showingNames(const QList<AccessibleNode>& nodes, const QString& role) {
    QStringList names;
    for (const AccessibleNode& n : nodes)
        if (n.showing && n.role == role) names << n.name;
    return names;
}

// The panels' X11 side, but the keyboard given back arrives only when the test says, as where a
// window manager hands it on a moment later (KWin's and mutter's, for XWayland's windows).
class LateKeyboardBack final : public PanelWindowing {
public:
    explicit LateKeyboardBack(std::shared_ptr<X11PanelWindowing> x11)
        : m_x11(std::move(x11)) {}
    void prepareFloatingPanel(WindowId w) override { m_x11->prepareFloatingPanel(w); }
    void setInputRegion(WindowId w, const QList<QRect>& r) override { m_x11->setInputRegion(w, r); }
    void setShape(WindowId w, const std::optional<QList<QRect>>& r) override {
        m_x11->setShape(w, r);
    }
    bool compositorRunning() override { return m_x11->compositorRunning(); }
    std::unique_ptr<Watch> watchCompositor(std::function<void(bool)> changed) override {
        return m_x11->watchCompositor(std::move(changed));
    }
    WindowId focusedWindow() override { return m_x11->focusedWindow(); }
    bool focusWindow(WindowId w) override { return m_x11->focusWindow(w); }
    bool hasFocusWithin(WindowId w) override { return m_x11->hasFocusWithin(w); }
    void whenKeyboardBack(std::function<void()> done) override {
        m_waiting.push_back(std::move(done));
    }

    bool isWaiting() const { return !m_waiting.empty(); }
    void arrive() {
        for (const auto& done : std::exchange(m_waiting, {}))
            done();
    }

private:
    std::shared_ptr<X11PanelWindowing> m_x11;
    std::vector<std::function<void()>> m_waiting;
};

class PillX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) NOLVEA_MISSING("an X display");
        ASSERT_TRUE(kAccessible);
        // The application in front first, then the window manager that takes it over. A
        // busy machine may be slow to bring the window up: one more try.
        for (int attempt = 0; attempt < 2 && !(front && front->isReady()); ++attempt)
            front = std::make_unique<test::FrontApp>();
        ASSERT_TRUE(front->isReady());
        openbox.emplace();
        ASSERT_TRUE(openbox->isRunning());
        windowing = std::make_shared<X11PanelWindowing>();
        Platform::install<PanelWindowing>(windowing);
        AppSettings::shared().setConfirmActions(true);
        AppSettings::shared().setOverlayStyle(OverlayStyle::pill);
        QFile::remove(marker());
        QDir().mkpath(ShortcutTools::folder());
        QFile script(ShortcutTools::folder() + QStringLiteral("/Marcar"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho feito > \"$HOME/marca\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        front->focus();
        // The window manager may hold back a focus the application asks for itself.
        test::spinUntil([&] { return windowing->focusWindow(front->windowId()); }, kPatience);
        ASSERT_TRUE(frontHasKeyboard());
        pointer.moveTo({300, 200});
        overlay = std::make_unique<OverlayController>(
            rig.state(), [this]() -> VoiceController& { return rig.controller(); },
            AppSettings::shared());
    }
    void TearDown() override {
        test::X11Keys::releaseAll();
        overlay.reset();
        openbox.reset();
        front.reset();
        Platform::uninstall<PanelWindowing>();
    }

    static QString marker() { return test::home() + QStringLiteral("/marca"); }

    OverlayPanel& panel() { return overlay->panel(); }
    PillView& view() { return overlay->view(); }

    bool frontHasKeyboard() {
        return test::spinUntil([&] { return windowing->hasFocusWithin(front->windowId()); },
                               kPatience);
    }
    bool panelShown() {
        return test::spinUntil([&] { return panel().isVisible(); }, kPatience);
    }
    // Where the panel is on the screen, and how large, as the X server has it.
    QRect onScreen() {
        Display* d = XOpenDisplay(nullptr);
        Window child = None;
        int x = 0, y = 0;
        XTranslateCoordinates(d, Window(panel().winId()), DefaultRootWindow(d), 0, 0, &x, &y,
                              &child);
        XWindowAttributes attributes{};
        XGetWindowAttributes(d, Window(panel().winId()), &attributes);
        XCloseDisplay(d);
        return QRect(x, y, attributes.width, attributes.height);
    }
    // Clicks the middle of `target` as it stands once its motion has landed, drawn, and the
    // window manager has moved and sized the panel as Qt asked: until then the server has the
    // window elsewhere and the click misses.
    void clickOn(QWidget* target) {
        settleMotion();
        ASSERT_TRUE(placed()) << "the panel never reached its place";
        // Without a compositor the window takes clicks where its last frame drew: wait until
        // the server has the frame with the target in it.
        const QPoint at = target->mapTo(&panel(), target->rect().center());
        ASSERT_TRUE(test::spinUntil(
            [&] { return test::WindowShape::of(panel().winId()).shows(at); }, kPatience))
            << "the target never showed";
        // The window takes clicks where its input region says, set apart from its shape: a
        // click before the server has it there goes to the window below.
        ASSERT_TRUE(test::spinUntil([&] { return takesClicksAt(at); }, kPatience))
            << "the target never took clicks";
        pointer.click(panel().mapToGlobal(at));
    }
    // Whether the server hands the panel a click at `at`, in the panel's own coordinates.
    bool takesClicksAt(QPoint at) {
        Display* d = XOpenDisplay(nullptr);
        int count = 0, ordering = 0;
        bool takes = false;
        if (XRectangle* r =
                XShapeGetRectangles(d, Window(panel().winId()), ShapeInput, &count, &ordering)) {
            for (int i = 0; i < count && !takes; ++i)
                takes = QRect(r[i].x, r[i].y, r[i].width, r[i].height).contains(at);
            XFree(r);
        }
        XCloseDisplay(d);
        return takes;
    }
    // Waits until X shows the panel, drawn as it stands, where and as large as Qt asked.
    bool placed() {
        const auto viewable = [&] {
            Display* d = XOpenDisplay(nullptr);
            XWindowAttributes attributes{};
            XGetWindowAttributes(d, Window(panel().winId()), &attributes);
            XCloseDisplay(d);
            return attributes.map_state == IsViewable;
        };
        const bool ok = test::spinUntil(
            [&] { return viewable() && onScreen() == panel().geometry(); }, kPatience);
        panel().repaint();
        QGuiApplication::sync();
        return ok;
    }
    // Qt learns the position back from the window manager a moment after the map: ask X.
    bool isAt(const QRect& frame) {
        const bool at = test::spinUntil([&] { return onScreen() == frame; }, kPatience);
        if (!at) ADD_FAILURE() << "panel at " << onScreen().x() << "," << onScreen().y();
        return at;
    }
    // Where the panel belongs for the pointer at `at` on this display.
    static QRect expectedFrame(QPoint at) {
        QScreen* s = QGuiApplication::screenAt(at);
        return *PillPlacement::panelFrame(at, {{s->geometry(), s->availableGeometry()}}, {});
    }

    void reply(const QString& text, const std::vector<Call>& calls = {}, int delayMs = 0) {
        test::HttpResponse response =
            test::HttpResponse::json(test::ScriptedModel::body(text, calls));
        response.delayMs = delayMs;
        rig.enqueueReply(response);
    }
    void askToRunShortcut() {
        reply({}, {{QStringLiteral("c1"), QStringLiteral("run_shortcut"),
                    QStringLiteral(R"({"name":"Marcar","input":"texto"})")}});
        rig.controller().submitTyped(QStringLiteral("marque"));
        ASSERT_TRUE(rig.waitForStage(Stage::confirming));
        ASSERT_TRUE(panelShown());
        ASSERT_TRUE(test::spinUntil([&] { return panel().isKey(); }, kPatience))
            << "the confirmation did not take the keyboard";
    }
    ConfirmCard* card() { return qobject_cast<ConfirmCard*>(view().content()); }
    // The rig's clock moves only when the test moves it, and the motion with it: let what is
    // under way end where it is going, as reduced motion does.
    static void settleMotion() {
        FrameClock::shared().setReduceMotion(true);
        FrameClock::shared().setReduceMotion(false);
    }

    // The screen under the panel as it shows now, and the panel's own drawing over a dark
    // desktop, for a person to look at.
    // After a success: the stage turns idle, and the pill hides once it has.
    void expectIdleAndHidden() {
        QSignalSpy applied(overlay.get(), &OverlayController::stageApplied);
        rig.advance(2200);
        ASSERT_EQ(rig.state().stage(), Stage::idle);
        ASSERT_TRUE(test::spinUntil([&] { return applied.count() > 0; }, kPatience));
        rig.advance(600);
        EXPECT_TRUE(test::spinUntil([&] { return !panel().isVisible(); }, kPatience));
    }

    void screenshot(const QString& name) {
        settleMotion();
        placed();
        const QString dir = QStringLiteral(NOLVEA_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        const QRect g = onScreen();
        QGuiApplication::primaryScreen()
            ->grabWindow(0, g.x(), g.y(), g.width(), g.height())
            .save(dir + QStringLiteral("/pill-") + name + QStringLiteral(".png"));
        QImage composed(g.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&composed);
        QLinearGradient desk(0, 0, g.width(), g.height());
        desk.setColorAt(0, QColor(0x3a, 0x4a, 0x6a));
        desk.setColorAt(1, QColor(0x8a, 0x6a, 0x9a));
        p.fillRect(composed.rect(), desk);
        p.drawPixmap(0, 0, panel().grab());
        p.end();
        composed.save(dir + QStringLiteral("/pill-") + name + QStringLiteral("-desenho.png"));
    }

    std::optional<test::WindowManager> openbox;
    std::shared_ptr<X11PanelWindowing> windowing;
    Pointer pointer;
    test::VoiceRig rig{test::RecordedSpeech::goForwardPath()};
    std::unique_ptr<test::FrontApp> front;
    std::unique_ptr<OverlayController> overlay;
};

} // namespace

TEST_F(PillX11, ShowsUnderThePointerWithoutTheKeyboardAndHidesAfterIdle) {
    VoiceController& c = rig.controller();
    c.beginListening(VoiceMode::agent, false);
    rig.state().setHandsFree(true);
    ASSERT_EQ(rig.state().stage(), Stage::listening);
    ASSERT_TRUE(panelShown());
    EXPECT_TRUE(isAt(expectedFrame({300, 200})));
    EXPECT_TRUE(panel().ignoresMouseEvents());
    EXPECT_FALSE(panel().isKey());
    EXPECT_TRUE(frontHasKeyboard());
    EXPECT_TRUE(view().showsAgentDrop());
    EXPECT_TRUE(view().showsLockDrop());
    rig.state().setLiveText(QStringLiteral("qual é a previsão do tempo para amanhã"));
    screenshot(QStringLiteral("ouvindo"));

    // Back to idle and listening again within the pause: the pill stays where it was.
    QSignalSpy applied(overlay.get(), &OverlayController::stageApplied);
    const auto stageApplied = [&] {
        EXPECT_TRUE(test::spinUntil([&] { return applied.count() > 0; }, kPatience));
        applied.clear();
    };
    c.cancelListening(false);
    rig.state().setHandsFree(false);
    stageApplied();
    rig.advance(599);
    EXPECT_TRUE(panel().isVisible());
    pointer.moveTo({1500, 300});
    c.beginListening(VoiceMode::dictation, false);
    stageApplied();
    rig.advance(600);
    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(isAt(expectedFrame({300, 200})));

    c.cancelListening(false);
    stageApplied();
    rig.advance(599);
    EXPECT_TRUE(panel().isVisible());
    rig.advance(1);
    EXPECT_TRUE(test::spinUntil([&] { return !panel().isVisible(); }, kPatience));

    // Shown again, it goes under the pointer where it is now.
    c.beginListening(VoiceMode::dictation, false);
    ASSERT_TRUE(panelShown());
    EXPECT_TRUE(isAt(expectedFrame({1500, 300})));
    c.cancelListening(false);
}

// The first hold of a language whose speech model is on its way: the bubble says so, with how
// far it got, until words come.
TEST_F(PillX11, ASpeechModelOnItsWayIsToldInTheBubble) {
    const QString fetching = QStringLiteral("Baixando modelo de voz… 34%");
    rig.state().setMode(VoiceMode::dictation);
    rig.state().setStage(Stage::listening);
    rig.state().setFetchingSpeechModel(true);
    rig.state().setStatusText(fetching);
    ASSERT_TRUE(panelShown());
    ASSERT_TRUE(
        test::spinUntil([&] { return view().bubbleLabel()->text() == fetching; }, kPatience))
        << view().bubbleLabel()->text().toStdString();
    screenshot(QStringLiteral("baixando-modelo"));
    rig.state().setLiveText(QStringLiteral("vamos lá"));
    EXPECT_TRUE(
        test::spinUntil([&] { return view().bubbleLabel()->text() == "vamos lá"; }, kPatience));
    rig.state().setFetchingSpeechModel(false);
    rig.state().setStatusText({});
    rig.state().setStage(Stage::idle);
}

TEST_F(PillX11, ApprovesFromTheKeyboardOnlyAfterTheFirstMomentsAndHandsTheKeyboardBack) {
    askToRunShortcut();
    ASSERT_NE(card(), nullptr);
    EXPECT_FALSE(panel().ignoresMouseEvents());
    screenshot(QStringLiteral("confirmando"));

    const QList<AccessibleNode> nodes = accessibleNodes();
    const QStringList buttons = showingNames(nodes, QStringLiteral("push button"));
    EXPECT_TRUE(buttons.contains(QStringLiteral("Cancelar"))) << buttons.join(u',').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Enviar"))) << buttons.join(u',').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Confirmar")))
        << "the pill's card always offers it, beside the editor too";
    EXPECT_FALSE(buttons.contains(QString())) << "a button without a name";
    const QStringList labels = showingNames(nodes, QStringLiteral("label"));
    EXPECT_TRUE(labels.contains(QStringLiteral("Executar atalho")))
        << labels.join(u',').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Marcar")));
    // The keyboard is in the editor, where a screen reader says it is.
    const auto editor = std::find_if(nodes.begin(), nodes.end(), [](const AccessibleNode& n) {
        return n.name == QStringLiteral("Texto da ação");
    });
    ASSERT_NE(editor, nodes.end());
    EXPECT_TRUE(editor->focused);

    // Return typed at once decides nothing, nor does Ctrl+Return, before the card has been
    // up for a moment.
    const QString draft = rig.state().draftText();
    ASSERT_TRUE(test::X11Keys::tap("Return"));
    test::X11Keys::press("Control_L");
    test::X11Keys::tap("Return");
    test::X11Keys::release("Control_L");
    QGuiApplication::sync(); // the keys sent are in and handled
    EXPECT_EQ(rig.state().stage(), Stage::confirming);

    // Tab goes on to the buttons and Shift+Tab back, typing nothing into the action's text.
    const auto focusedName = [] {
        for (const AccessibleNode& n : accessibleNodes())
            if (n.focused) return n.name;
        return QString();
    };
    const auto hears = [&](const QString& name) {
        return test::spinUntil([&] { return focusedName() == name; }, kPatience);
    };
    ASSERT_TRUE(test::X11Keys::tap("Tab"));
    EXPECT_TRUE(hears(QStringLiteral("Enviar"))) << focusedName().toStdString();
    ASSERT_TRUE(test::X11Keys::tap("Tab"));
    EXPECT_TRUE(hears(QStringLiteral("Cancelar"))) << focusedName().toStdString();
    ASSERT_TRUE(test::X11Keys::tap("Tab"));
    EXPECT_TRUE(hears(QStringLiteral("Confirmar"))) << focusedName().toStdString();
    test::X11Keys::press("Shift_L");
    test::X11Keys::tap("Tab");
    test::X11Keys::tap("Tab");
    test::X11Keys::tap("Tab");
    test::X11Keys::release("Shift_L");
    EXPECT_TRUE(hears(QStringLiteral("Texto da ação"))) << focusedName().toStdString();
    EXPECT_EQ(rig.state().draftText(), draft);

    // Once the card has been up for a moment, Return confirms, as "Confirmar ↵" says.
    rig.advance(400);
    test::X11Keys::tap("Return");
    ASSERT_TRUE(rig.waitForStage(Stage::success, kPatience));
    EXPECT_TRUE(QFile::exists(marker()));
    EXPECT_TRUE(frontHasKeyboard()) << "the keyboard was not handed back";
    EXPECT_FALSE(panel().isKey());
    EXPECT_TRUE(panel().ignoresMouseEvents());
    screenshot(QStringLiteral("sucesso"));

    ASSERT_NO_FATAL_FAILURE(expectIdleAndHidden());
}

// Answered by a key, the card has given the keyboard back before the action starts and the
// pill leaves: a key typed right then reaches the window in front.
TEST_F(PillX11, AKeyTypedAsTheCardIsAnsweredReachesTheWindowInFront) {
    QString typed;
    for (const auto& k : test::kAnswerKeys) {
        SCOPED_TRACE(k.name);
        QFile::remove(marker());
        askToRunShortcut();
        rig.advance(400); // past the moment a new card lets keys pass
        ASSERT_TRUE(test::typedAsAnswered(rig.state(), k.key, k.ctrl, kPatience))
            << "the card kept its answer";
        typed += u'a';
        EXPECT_TRUE(test::spinUntil([&] { return front->text() == typed; }, kPatience))
            << "the key went elsewhere: " << front->text().toStdString();
        ASSERT_TRUE(rig.waitForStage(k.runs ? Stage::success : Stage::error, kPatience));
        EXPECT_EQ(QFile::exists(marker()), k.runs);
        rig.advance(3000);
        ASSERT_TRUE(rig.waitForStage(Stage::idle, kPatience));
    }
}

// Where the keyboard given back reaches the window in front a moment later, the answered card
// stays until it has, and only then leaves; the action it approved runs meanwhile.
TEST_F(PillX11, AnAnsweredCardStaysUntilTheKeyboardIsBackAndTheActionRunsMeanwhile) {
    overlay.reset();
    auto late = std::make_shared<LateKeyboardBack>(windowing);
    Platform::install<PanelWindowing>(late);
    overlay = std::make_unique<OverlayController>(
        rig.state(), [this]() -> VoiceController& { return rig.controller(); },
        AppSettings::shared());
    askToRunShortcut();
    rig.advance(400); // past the moment a new card lets keys pass
    ASSERT_NE(card(), nullptr);
    test::X11Keys::tap("Return");
    ASSERT_TRUE(rig.waitForStage(Stage::success, kPatience));
    EXPECT_TRUE(QFile::exists(marker()));
    EXPECT_TRUE(late->isWaiting());
    ASSERT_NE(card(), nullptr) << "the card left before the keyboard was back";
    EXPECT_TRUE(card()->isVisible());
    EXPECT_TRUE(panel().isVisible());
    screenshot(QStringLiteral("confirmando-respondido"));

    late->arrive();
    EXPECT_TRUE(test::spinUntil([&] { return card() == nullptr; }, kPatience));
    ASSERT_NO_FATAL_FAILURE(expectIdleAndHidden());
}

TEST_F(PillX11, DeclinesWithAClickOnCancelar) {
    askToRunShortcut();
    ASSERT_NE(card(), nullptr);
    clickOn(card()->cancelButton());
    ASSERT_TRUE(rig.waitForStage(Stage::error, kPatience));
    EXPECT_EQ(rig.state().statusText(), QStringLiteral("Cancelado"));
    EXPECT_FALSE(QFile::exists(marker()));
    EXPECT_TRUE(frontHasKeyboard());
    screenshot(QStringLiteral("erro"));
}

TEST_F(PillX11, AnswerTakesClicksButLeavesTheKeyboardAlone) {
    reply(QStringLiteral("**Pronto.** Amanhã faz `28 °C` em [Recife](https://tempo.org/recife);\n"
                         "_leve_ brisa <b>à tarde</b>."),
          {}, 1500);
    rig.controller().submitTyped(QStringLiteral("qual é a previsão para amanhã em Recife?"));
    ASSERT_TRUE(rig.waitForStage(Stage::processing, kPatience));
    ASSERT_TRUE(panelShown());
    screenshot(QStringLiteral("processando"));

    QSignalSpy applied(overlay.get(), &OverlayController::stageApplied);
    ASSERT_TRUE(rig.waitForStage(Stage::answer, kPatience));
    ASSERT_TRUE(test::spinUntil([&] { return applied.count() > 0; }, kPatience));
    EXPECT_FALSE(panel().ignoresMouseEvents());
    EXPECT_FALSE(panel().isKey());
    EXPECT_TRUE(frontHasKeyboard());
    screenshot(QStringLiteral("resposta"));

    const QList<AccessibleNode> nodes = accessibleNodes();
    const QStringList buttons = showingNames(nodes, QStringLiteral("push button"));
    EXPECT_TRUE(buttons.contains(QStringLiteral("Copiar"))) << buttons.join(u',').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Fechar")));
    EXPECT_FALSE(buttons.contains(QString())) << "a button without a name";
    const QStringList labels = showingNames(nodes, QStringLiteral("label"));
    EXPECT_TRUE(labels.contains(
        QStringLiteral("Pronto. Amanhã faz 28 °C em Recife;\nleve brisa <b>à tarde</b>.")))
        << labels.join(u'|').toStdString();

    auto* answer = qobject_cast<AnswerCard*>(view().content());
    ASSERT_NE(answer, nullptr);
    clickOn(answer->closeButton());
    EXPECT_TRUE(test::spinUntil([&] { return rig.state().stage() == Stage::idle; }, kPatience));
    EXPECT_TRUE(frontHasKeyboard());
}

// Without a compositor only the glass shows, as it is drawn frame by frame: no dark slab where
// the bubble was, no dark disc where a drop was. With one, the whole panel shows.
TEST_F(PillX11, WithoutACompositorOnlyTheGlassShows) {
    ASSERT_FALSE(test::Compositor::selectionOwned());
    VoiceController& c = rig.controller();
    c.beginListening(VoiceMode::agent, false);
    rig.state().setHandsFree(true);
    rig.state().setLiveText(QStringLiteral("marque uma reunião com a Ana amanhã"));
    ASSERT_TRUE(panelShown());
    settleMotion();
    const auto matches = [&] {
        QCoreApplication::processEvents();
        return test::WindowShape::of(panel().winId()).mismatches(panel().grab().toImage()) == 0;
    };
    ASSERT_TRUE(test::spinUntil(matches, kPatience)) << "the window shows what is not drawn";
    ASSERT_TRUE(view().motion().layout().agentDrop);
    ASSERT_TRUE(view().motion().layout().bubble);
    const QPoint drop = view().mapTo(&panel(), view().motion().layout().agentDrop->center());
    const QPoint bubble = view().mapTo(&panel(), view().motion().layout().bubble->center());
    EXPECT_TRUE(test::WindowShape::of(panel().winId()).shows(drop));
    screenshot(QStringLiteral("sem-compositor-ouvindo"));

    // The bubble and the drops melt away: where they were, the desktop shows again.
    rig.state().setMode(VoiceMode::dictation);
    rig.state().setHandsFree(false);
    rig.state().setLiveText({});
    settleMotion();
    EXPECT_TRUE(test::spinUntil(matches, kPatience));
    EXPECT_FALSE(test::WindowShape::of(panel().winId()).shows(drop));
    EXPECT_FALSE(test::WindowShape::of(panel().winId()).shows(bubble));
    screenshot(QStringLiteral("sem-compositor-sem-gotas"));

    test::Compositor compositor;
    ASSERT_TRUE(compositor.isRunning());
    EXPECT_TRUE(test::spinUntil([&] { return panel().isComposited(); }, kPatience));
    EXPECT_TRUE(
        test::spinUntil([&] { return !test::WindowShape::of(panel().winId()).shaped; }, kPatience));
    screenshot(QStringLiteral("com-compositor-ouvindo"));
    c.cancelListening(false);
}
