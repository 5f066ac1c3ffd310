#include "audio/Sounds.h"
#include "core/AppSettings.h"
#include "input/HotkeyMonitor.h"
#include "platform/AudioInputFactory.h"
#include "platform/KeyEventSource.h"
#include "platform/Platform.h"
#include "platform/linux/DesktopTriggerSource.h"
#include "platform/linux/PulseAudioInput.h"
#include "platform/linux/QtSoundLibrary.h"
#include "platform/linux/XInputKeySource.h"
#include "support/Async.h"
#include "support/AtspiTree.h"
#include "support/RecordedSpeech.h"
#include "support/VirtualMicrophone.h"
#include "support/WindowManager.h"
#include "support/X11Keys.h"
#include "support/fakes/FakeSoundLibrary.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/onboarding/KeyboardKey.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/pages/HotkeyStep.h"
#include "ui/shell/WindowManager.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace nolvea;
using namespace nolvea::test;
using Step = OnboardingStep;

namespace {

const bool kAccessibilityOn = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

QString screenshotPath(const QString& name) {
    const QString dir = QStringLiteral(NOLVEA_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + u'/' + name + QStringLiteral(".png");
}

// What a screen reader finds once every one of `names` is there (or when that never comes).
QStringList readerSees(const QStringList& names) {
    QStringList seen;
    spinUntil([&] {
        seen = atspiElements(QCoreApplication::applicationPid());
        return std::all_of(names.begin(), names.end(),
                           [&](const QString& n) { return !seen.filter(u"|"_qs + n).isEmpty(); });
    });
    return seen;
}

// Runs what the last input queued: a reaction to it has happened once this returns.
void handleQueued() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The page of `view` is on screen and no longer moving in.
bool pageAtRest(const OnboardingView* view) {
    return view->page() && view->page()->isOnScreen() && !view->isMoving();
}

class OnboardingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        AppSettings::shared().setHasCompletedOnboarding(false);
        AppSettings::shared().setUserName(QString());
        nolvea::WindowManager::shared().show(nolvea::WindowManager::Kind::onboarding);
        window = nolvea::WindowManager::shared().window(nolvea::WindowManager::Kind::onboarding);
        ASSERT_NE(window, nullptr);
        view = window->findChild<OnboardingView*>();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(spinUntil([&] { return pageAtRest(view); }));
    }
    void TearDown() override {
        if (window) window->close();
        // The closed window is deleted before the next test opens one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
    }

    QPointer<QWidget> window;
    OnboardingView* view = nullptr;
};

} // namespace

TEST_F(OnboardingWindow, EveryStepReadsAloudAndFinishingClosesTheWindow) {
    const std::pair<Step, QStringList> steps[] = {
        {Step::welcome, {"Começar", "Leva uns 2 minutos"}},
        {Step::name, {"Seu nome", "A Nolvea usa seu nome quando conversa com você.", "Continuar"}},
        {Step::permissions,
         {"Permissões", "Microfone", "Acessibilidade", "Teclado", "Fazer depois"}},
        {Step::hotkey, {"Sua tecla para falar", "Alt Gr", "Segure e fale"}},
        {Step::ai, {"Escolha a IA", "No seu computador", "Na nuvem", "Modelo", "Testar"}},
        {Step::google,
         {"Conecte o Google", "Gmail, Agenda e Contatos", "Drive, Docs e Planilhas", "Pular"}},
        {Step::done, {"Começar a usar", "Experimente agora"}},
    };
    AppSettings::shared().setUserName(QStringLiteral("  Marina\t"));
    // The welcome, built anew, shows its last state at once for the picture.
    FrameClock::shared().setReduceMotion(true);
    view->go(Step::name);
    for (const auto& [step, texts] : steps) {
        view->go(step);
        EXPECT_EQ(view->step(), step);
        ASSERT_TRUE(spinUntil([&] { return pageAtRest(view); }));
        const QStringList seen = readerSees(texts);
        if (qEnvironmentVariableIsSet("DEBUG_ATSPI")) qDebug() << seen;
        for (const QString& t : texts)
            EXPECT_FALSE(seen.filter(u"|"_qs + t).isEmpty())
                << "step " << int(step) << " misses " << t.toStdString();
        // What a person reads names the desktop's own permissions, without its machinery.
        for (const char* jargon : {"AT-SPI", "X11", "Monitoramento de Entrada"})
            EXPECT_TRUE(seen.filter(QString::fromUtf8(jargon)).isEmpty())
                << "step " << int(step) << " says " << jargon;
        EXPECT_TRUE(
            window->grab().save(screenshotPath(QStringLiteral("onboarding-%1").arg(int(step)))));
    }
    FrameClock::shared().setReduceMotion(false);
    // Return on the last page is its button.
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.data(), Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return !window || !window->isVisible(); }));
    EXPECT_TRUE(AppSettings::shared().hasCompletedOnboarding());
    EXPECT_EQ(AppSettings::shared().userName(), "Marina") << "stored trimmed";
}

// "Continuar" pressed by keys on the last tracked page goes with the footer: the last page opens
// with the keyboard on a control it shows, as AT-SPI reads it, not on the hidden button.
TEST_F(OnboardingWindow, TheLastPageOpensWithTheKeyboardOnAControlItShows) {
    view->go(Step::google);
    ASSERT_TRUE(spinUntil([&] { return pageAtRest(view); }));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QAbstractButton* next = nullptr;
    for (auto* b : view->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->accessibleName() == view->primaryLabel()) next = b;
    ASSERT_NE(next, nullptr);
    next->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(X11Keys::tap("space"));
    ASSERT_TRUE(spinUntil([&] { return view->step() == Step::done && pageAtRest(view); }));
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    EXPECT_TRUE(at->isVisible()) << at->accessibleName().toStdString();
    EXPECT_TRUE(view->page()->isAncestorOf(at)) << at->accessibleName().toStdString();
    QList<AtspiNode> nodes;
    const bool read = spinUntil([&] {
        nodes = atspiNodes(QCoreApplication::applicationPid());
        return std::any_of(nodes.begin(), nodes.end(),
                           [](const AtspiNode& n) { return n.has("focused"); });
    });
    ASSERT_TRUE(read);
    for (const AtspiNode& n : nodes)
        if (n.has("focused"))
            EXPECT_TRUE(n.has("showing")) << n.role.toStdString() << "|" << n.name.toStdString();
}

TEST_F(OnboardingWindow, ANameOfBlanksKeepsTheFlowOnTheNamePage) {
    view->go(Step::name);
    ASSERT_TRUE(spinUntil([&] { return pageAtRest(view); }));
    auto* field = window->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("   "));
    EXPECT_EQ(AppSettings::shared().userName(), "   ") << "written on every keystroke";
    QTest::keyClick(field, Qt::Key_Return);
    handleQueued();
    EXPECT_EQ(view->step(), Step::name);
    QTest::keyClicks(field, QStringLiteral("Rui"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(view->step(), Step::permissions) << "one Return moves one page";
    handleQueued();
    EXPECT_EQ(view->step(), Step::permissions);
    view->back();
    view->back();
    EXPECT_EQ(view->step(), Step::welcome);
    EXPECT_FALSE(view->movedForward());
}

namespace {

// The hotkey page over a real desktop listener, as the running application has it.
class HotkeyPage : public ::testing::Test {
protected:
    void SetUp() override {
        Sounds::forget();
        Platform::install<SoundLibrary>(sounds);
        Platform::install<AudioInputFactory>(std::make_shared<PulseAudioInput::Factory>());
        AppSettings::shared().setPlaySounds(true);
        AppSettings::shared().setHotkey(HotkeyChoice::fn);
        monitor.start();
        ASSERT_TRUE(monitor.isRunning());
        host.hotkeys = [this] { return &monitor; };
        host.setSuspended = [this](bool s) { suspended = s; };
        window.resize(780, 660);
        page = new HotkeyStep(AppSettings::shared(), host, &window);
        page->setGeometry(40, 40, 700, 560);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override {
        X11Keys::releaseAll();
        Platform::uninstall<SoundLibrary>();
        Platform::uninstall<AudioInputFactory>();
        Sounds::forget();
    }

    // Posts one key and waits until the page has seen `until`.
    bool post(const QByteArray& sym, bool down, const std::function<bool()>& until) {
        EXPECT_TRUE(down ? X11Keys::press(sym) : X11Keys::release(sym));
        return spinUntil(until, 5000);
    }
    QStringList played() const { return sounds->log.filter(QStringLiteral("load")); }

    test::WindowManager openbox; // the page hears keys only while its window is active
    std::shared_ptr<FakeSoundLibrary> sounds =
        std::make_shared<FakeSoundLibrary>(std::make_shared<QtSoundLibrary>());
    HotkeyMonitor monitor{std::make_shared<XInputKeySource>()};
    OnboardingHost host;
    bool suspended = false;
    QWidget window;
    HotkeyStep* page = nullptr;
};

} // namespace

TEST_F(HotkeyPage, TheRealKeyLightsTheCapPlaysTheCuesAndSwitchesKeys) {
    EXPECT_TRUE(suspended) << "push-to-talk is held off while keys are tried";
    EXPECT_EQ(page->titleText().toStdString(), "Teste: segure Menu ☰");
    KeyboardKey* fnKey =
        *std::find_if(page->keys().begin(), page->keys().end(),
                      [](KeyboardKey* k) { return k->choice() == HotkeyChoice::fn; });

    ASSERT_TRUE(post("Menu", true, [&] { return page->test().pressed(); }));
    EXPECT_TRUE(fnKey->isLit());
    EXPECT_EQ(page->titleText().toStdString(), "Isso! Agora é só falar.");
    ASSERT_TRUE(post("Menu", false, [&] { return page->test().worked(); }));
    EXPECT_FALSE(fnKey->isLit());
    EXPECT_EQ(page->titleText().toStdString(), "Tecla funcionando");
    EXPECT_TRUE(sounds->log.contains("load Tink")) << sounds->log.join(", ").toStdString();
    EXPECT_TRUE(sounds->log.contains("load Glass")) << sounds->log.join(", ").toStdString();
    EXPECT_TRUE(window.grab().save(screenshotPath(QStringLiteral("onboarding-hotkey-worked"))));

    // Right Super chooses that key on the spot and starts a new test.
    ASSERT_TRUE(post("Super_R", true,
                     [&] { return AppSettings::shared().hotkey() == HotkeyChoice::rightCommand; }));
    EXPECT_EQ(monitor.trigger(), HotkeyChoice::rightCommand);
    EXPECT_TRUE(page->test().pressed());
    EXPECT_FALSE(page->test().worked());
    ASSERT_TRUE(post("Super_R", false, [&] { return page->test().worked(); }));

    // Leaving the page lets push-to-talk work again and stops listening.
    page->hide();
    EXPECT_FALSE(suspended);
    EXPECT_FALSE(bool(monitor.onKey));
}

// In a Wayland session the desktop hands the key over: the page says how to bind it there, and
// the bound key, coming as a command, passes the test like a key heard on the display.
TEST(HotkeyPageOnWayland, SaysHowToBindTheKeyAndTheBoundKeyPassesTheTest) {
    test::WindowManager openbox;
    AppSettings::shared().setHotkey(HotkeyChoice::fn);
    AppSettings::shared().setPlaySounds(false);
    // Holding the key records, for the level display.
    Platform::install<AudioInputFactory>(std::make_shared<PulseAudioInput::Factory>());
    auto source = std::make_shared<DesktopTriggerSource>(nullptr, nullptr);
    HotkeyMonitor monitor(source);
    monitor.start();
    OnboardingHost host;
    host.hotkeys = [&] { return &monitor; };
    host.setSuspended = [](bool) {};
    QWidget window;
    window.resize(780, 700);
    auto* page = new HotkeyStep(AppSettings::shared(), host, &window);
    page->setGeometry(40, 40, 700, 620);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(page->hintText().contains("nolvea --hotkey press"))
        << page->hintText().toStdString();
    EXPECT_TRUE(page->hintText().contains("nolvea --hotkey release"));

    source->receive({HotkeyCommand::Action::press, false, std::nullopt});
    ASSERT_TRUE(spinUntil([&] { return page->test().pressed(); }, 5000));
    source->receive({HotkeyCommand::Action::release, false, std::nullopt});
    ASSERT_TRUE(spinUntil([&] { return page->test().worked(); }, 5000));
    EXPECT_EQ(page->titleText().toStdString(), "Tecla funcionando");
    EXPECT_TRUE(window.grab().save(screenshotPath(QStringLiteral("onboarding-hotkey-wayland"))));
    page->hide();
    Platform::uninstall<AudioInputFactory>();
}

namespace {

// A desktop that holds the key for the program, as its shortcuts portal last answered.
class DesktopHeldKey final : public KeyEventSource {
public:
    explicit DesktopHeldKey(HotkeyBinding binding)
        : m_binding(std::move(binding)) {}
    std::optional<DesktopError> start(Sink sink) override {
        m_sink = std::move(sink);
        return std::nullopt;
    }
    void setTriggerKey(std::optional<KeyEvent::Key>, std::function<void()> kept) override {
        if (kept) kept();
    }
    HotkeyBinding binding() const override { return m_binding; }
    void watchBinding(std::function<void()> changed) override { m_changed = std::move(changed); }
    // The key came through the desktop after all.
    void hear() {
        m_binding.heard = true;
        if (m_changed) m_changed();
    }

private:
    HotkeyBinding m_binding;
    Sink m_sink;
    std::function<void()> m_changed;
};

} // namespace

// In the window as the program opens it, on a desktop that hands the key over: how to bind it
// shows whole, its last line (the agent's) too, on sway (no portal) and on Plasma (a portal
// that bound nothing says so first); where nothing was bound, the test asks for the binding
// instead of a key that does nothing, until a key comes through the desktop.
TEST(HotkeyPageOnWayland, TheWholeWayToBindShowsAndNoUnboundKeyIsNamed) {
    test::WindowManager openbox;
    AppSettings::shared().setHotkey(HotkeyChoice::fn);
    AppSettings::shared().setHasCompletedOnboarding(false);
    const struct {
        const char* name;
        HotkeyBinding binding;
        const char* title;
    } desktops[] = {
        {"sway", {.route = HotkeyBinding::Route::desktopCommand}, "Teste: segure Menu ☰"},
        {"plasma",
         {.route = HotkeyBinding::Route::desktopCommand,
          .trouble = HotkeyBinding::PortalTrouble::unbound},
         "Teste: associe a tecla nos atalhos do ambiente"},
    };
    for (const auto& d : desktops) {
        SCOPED_TRACE(d.name);
        auto source = std::make_shared<DesktopHeldKey>(d.binding);
        HotkeyMonitor monitor(source);
        monitor.start();
        OnboardingHost host;
        host.hotkeys = [&] { return &monitor; };
        host.setSuspended = [](bool) {};
        nolvea::WindowManager::shared().setOnboardingHost(host);
        nolvea::WindowManager::shared().show(nolvea::WindowManager::Kind::onboarding);
        QPointer<QWidget> window =
            nolvea::WindowManager::shared().window(nolvea::WindowManager::Kind::onboarding);
        ASSERT_NE(window, nullptr);
        auto* view = window->findChild<OnboardingView*>();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        view->go(Step::hotkey);
        ASSERT_TRUE(spinUntil([&] { return pageAtRest(view); }));
        auto* page = qobject_cast<HotkeyStep*>(view->page());
        ASSERT_NE(page, nullptr);
        QLabel* hint = nullptr;
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->accessibleName() == page->hintText()) hint = l;
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(page->hintText().endsWith("Para o agente, acrescente --agent."));
        handleQueued();
        EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()))
            << "the hint is cut: " << hint->height() << " of "
            << hint->heightForWidth(hint->width());
        // And in sight as the page opens, the page's bottom edge or the footer cutting none of it.
        QRect seen = window->rect();
        for (QWidget* up = hint->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up))
                seen = QRect(area->viewport()->mapTo(window, QPoint()), area->viewport()->size());
        EXPECT_TRUE(seen.contains(QRect(hint->mapTo(window, QPoint()), hint->size())));
        EXPECT_EQ(page->titleText().toStdString(), d.title);
        EXPECT_TRUE(window->grab().save(
            screenshotPath(QStringLiteral("onboarding-hotkey-") + QString::fromUtf8(d.name))));
        source->hear();
        EXPECT_TRUE(spinUntil([&] { return page->titleText() == "Teste: segure Menu ☰"; }, 3000))
            << page->titleText().toStdString();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
    }
    nolvea::WindowManager::shared().setOnboardingHost({});
}

// The check of a passed test grows in however the key came to be chosen; while a key just
// chosen is held, it is still untried and the check of the key before has gone.
TEST_F(HotkeyPage, APassedTestShowsItsCheckHoweverTheKeyWasChosen) {
    const auto keyOf = [&](HotkeyChoice choice) {
        return *std::find_if(page->keys().begin(), page->keys().end(),
                             [&](KeyboardKey* k) { return k->choice() == choice; });
    };
    const struct Case {
        const char* how;
        std::function<void()> choose;
        QByteArray key;
        HotkeyChoice chosen;
    } cases[] = {
        {"the key already chosen", [] {}, "Menu", HotkeyChoice::fn},
        {"a click on the drawn key",
         [&] { QTest::mouseClick(keyOf(HotkeyChoice::rightCommand), Qt::LeftButton); }, "Super_R",
         HotkeyChoice::rightCommand},
        {"pressing the key itself", [] {}, "Alt_R", HotkeyChoice::rightOption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.choose();
        ASSERT_TRUE(post(c.key, true, [&] { return page->test().pressed(); }));
        EXPECT_EQ(AppSettings::shared().hotkey(), c.chosen);
        EXPECT_TRUE(spinUntil([&] { return page->checkShown() == 0; }, 5000))
            << "held, a key just chosen is still untried";
        ASSERT_TRUE(post(c.key, false, [&] { return page->test().worked(); }));
        EXPECT_TRUE(spinUntil([&] { return page->checkShown() == 1; }, 5000));
    }
    EXPECT_TRUE(window.grab().save(screenshotPath(QStringLiteral("onboarding-hotkey-check"))));
}

TEST_F(HotkeyPage, HoldingTheKeyScrollsTheLevelsFromTheMicrophone) {
    ASSERT_TRUE(VirtualMicrophone::isAvailable());
    ASSERT_TRUE(post("Menu", true, [&] { return page->test().pressed(); }));
    ASSERT_TRUE(VirtualMicrophone::play(RecordedSpeech::goForwardPath()));
    // Speech reaches the display as it scrolls by.
    EXPECT_TRUE(spinUntil([&] {
        const QList<float> levels = page->levels();
        return std::any_of(levels.begin(), levels.end(), [](float l) { return l > 0.05f; });
    }));
    EXPECT_EQ(page->levels().size(), HotkeyStep::kLevelCount);
    ASSERT_TRUE(post("Menu", false, [&] { return !page->test().pressed(); }));
    EXPECT_EQ(page->levels(), QList<float>(HotkeyStep::kLevelCount, 0.0f))
        << "the display rests once the key is up";
}
