#include "ai/AIStatus.h"
#include "ai/Warmup.h"
#include "core/AppSettings.h"
#include "core/Permissions.h"
#include "core/UserDefaults.h"
#include "mcp/GoogleConnect.h"
#include "mcp/MCPManager.h"
#include "platform/AccountSettings.h"
#include "platform/Platform.h"
#include "support/Async.h"
#include "support/FrameSteps.h"
#include "support/LoopbackServer.h"
#include "support/PaintCounter.h"
#include "support/ScriptedModel.h"
#include "support/fakes/FakeCalendarAccounts.h"
#include "support/fakes/FakePermissionProbe.h"
#include "ui/brand/BrandMark.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/MorphingLabel.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/StillPicture.h"
#include "ui/kit/paint/FlatGlass.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/widgets/FocusRing.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/onboarding/Confetti.h"
#include "ui/onboarding/FamilyTile.h"
#include "ui/onboarding/GoogleBadge.h"
#include "ui/onboarding/GoogleStepChevron.h"
#include "ui/onboarding/KeyboardKey.h"
#include "ui/onboarding/OnboardingFonts.h"
#include "ui/onboarding/OnboardingSymbolLabel.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/PageTexts.h"
#include "ui/onboarding/pages/AIStep.h"
#include "ui/onboarding/pages/DoneStep.h"
#include "ui/onboarding/pages/GoogleStep.h"
#include "ui/onboarding/pages/HotkeyStep.h"
#include "ui/onboarding/pages/NameStep.h"
#include "ui/onboarding/pages/PermissionsStep.h"
#include "ui/onboarding/pages/WelcomeIntro.h"
#include "ui/shell/AppServices.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QRawFont>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace nolvea;
using namespace nolvea::test;

namespace {

HttpResponse models(const QByteArray& names, int delayMs = 0) {
    HttpResponse r = HttpResponse::json("{\"object\":\"list\",\"data\":[" + names + "]}");
    r.delayMs = delayMs;
    return r;
}

// Three local servers as the scan finds them: LM Studio answers at once, Ollama late, and
// nothing listens where the custom server should be. `Base` gives the time: the real one, or
// frames stepped by the test.
template <class Base> class LocalServers : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        lmStudio.on("GET", "/v1/models", models(R"({"id":"qwen3-8b"})"));
        ollama.on("GET", "/v1/models", models(R"({"id":"llama3.2"})", 800));
        UserDefaults& d = UserDefaults::standard();
        d.set(AppSettings::serverKey(AIProvider::lmStudio), lmStudio.url());
        d.set(AppSettings::serverKey(AIProvider::ollama), ollama.url());
        d.set(AppSettings::serverKey(AIProvider::custom), QStringLiteral("http://127.0.0.1:9/v1"));
        AppSettings& s = AppSettings::shared();
        s.setHasCompletedOnboarding(false);
        // The chosen provider is the custom server, which cannot be reached.
        s.setAiProvider(AIProvider::custom);
        s.setServerURL(QStringLiteral("http://127.0.0.1:9/v1"));
        window.resize(700, 560);
    }
    void TearDown() override {
        AppSettings::shared().setAiProvider(AIProvider::lmStudio);
        Base::TearDown();
    }

    AIStep* show() {
        auto* page = new AIStep(AppSettings::shared(), AIStatus::shared(), Warmup::shared(),
                                UserDefaults::standard(), &window);
        page->resize(window.size());
        // A page added to a window already on screen comes on screen only when shown itself.
        window.show();
        page->show();
        return page;
    }

    LoopbackServer lmStudio, ollama;
    QWidget window;
};

class LocalScan : public LocalServers<::testing::Test> {
protected:
    // The whole onboarding on its AI step, in the window that has the keyboard.
    OnboardingView* aiStepWithTheKeyboard() {
        auto* view = new OnboardingView(
            AppServices::onboarding(), int(OnboardingStep::ai), [] {}, &window);
        view->resize(window.size());
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window) ? view : nullptr;
    }
};
class LocalScanMotion : public LocalServers<FrameSteps> {};

// A picture of `window` kept as a test artefact.
void screenshot(QWidget& window, const QString& name) {
    // A size that changed lays out its row, then the row's own parents.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    const QString dir = QStringLiteral(NOLVEA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(window.grab().save(dir + "/" + name + ".png"));
}

// The accessible names of the widgets Tab stops at, in the order it reaches them from `from`.
QStringList tabWalk(QWidget* from) {
    QStringList out;
    QWidget* w = from;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(from->window()) && w->isEnabled())
            out << w->accessibleName();
        w = w->nextInFocusChain();
    } while (w != from);
    return out;
}

// Each of `buttons` as a screen reader reads it: a radio button, and whether it is checked.
QList<bool> radiosChecked(const QList<QAbstractButton*>& buttons) {
    QList<bool> out;
    for (QAbstractButton* b : buttons) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        EXPECT_EQ(a->role(), QAccessible::RadioButton) << b->accessibleName().toStdString();
        out << bool(a->state().checked);
    }
    return out;
}

bool between(double v) {
    return v > 0.02 && v < 0.98;
}

// Whether a request of the application to `server` still waits for its answer: the reply
// goes once the code that awaited it has run on.
bool awaitingAnswerFrom(const LoopbackServer& server) {
    for (auto* manager : qApp->findChildren<QNetworkAccessManager*>())
        for (auto* reply : manager->findChildren<QNetworkReply*>())
            if (reply->url().port() == server.port()) return true;
    return false;
}

} // namespace

TEST_F(LocalScan, OnlyAFirstRunSwitchesFromAnUnreachableProviderToTheFirstServerFound) {
    const struct Case {
        bool completed;
        AIProvider after;
        QString model; // the server's first model, filled in once switched to it
    } cases[] = {
        {false, AIProvider::lmStudio, QStringLiteral("qwen3-8b")},
        {true, AIProvider::custom, {}}, // reopened from the settings: servers are only marked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.completed ? "onboarding completed" : "first run");
        AppSettings::shared().setHasCompletedOnboarding(c.completed);
        AppSettings::shared().setAiProvider(AIProvider::custom);
        std::unique_ptr<AIStep> page(show());
        EXPECT_TRUE(page->isScanning());
        // Both answered servers are found, the absent one is not; the slow one is waited for.
        ASSERT_TRUE(spinUntil([&] { return !page->isScanning(); }));
        EXPECT_EQ(page->detected().size(), 2u);
        EXPECT_EQ(page->detected().at(AIProvider::ollama), QStringList{"llama3.2"});
        EXPECT_EQ(AppSettings::shared().aiProvider(), c.after);
        if (!c.model.isEmpty()) {
            EXPECT_TRUE(spinUntil([&] { return AppSettings::shared().model() == c.model; }))
                << "the server's first model is filled in";
        }
    }
}

// On every page of the window, each stop Tab makes is a control that shows its ring and says
// what it is; no page, column or card is a stop of its own that shows nothing.
TEST_F(LocalScan, EveryTabStopOfEveryPageShowsItsRingAndHasAName) {
    for (int raw = 0; raw <= int(OnboardingStep::done); ++raw) {
        const OnboardingStep step = *OnboardingSteps::fromRaw(raw);
        SCOPED_TRACE(raw);
        QWidget frame;
        frame.resize(window.size());
        auto* view = new OnboardingView(
            AppServices::onboarding(), int(step), [] {}, &frame);
        view->resize(frame.size());
        frame.show();
        QCoreApplication::processEvents();
        QWidget* w = view;
        do {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&frame) && w->isEnabled()) {
                EXPECT_TRUE(FocusRing::marks(w))
                    << w->metaObject()->className() << " " << w->accessibleName().toStdString();
                EXPECT_FALSE(
                    QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty())
                    << w->metaObject()->className();
            }
            w = w->nextInFocusChain();
        } while (w != view);
    }
}

// In the whole window: the family tiles and provider chips read as radio groups, the chosen
// one checked, and Tab goes down the page (the chips built again for a new provider too) and
// then to the footer, never stopping on the window's own frame.
TEST_F(LocalScan, TheAIStepReadsItsChoicesAsRadioGroupsAndTabGoesDownThePage) {
    auto* view = new OnboardingView(
        AppServices::onboarding(), int(OnboardingStep::ai), [] {}, &window);
    view->resize(window.size());
    window.show();
    QCoreApplication::processEvents(); // the rows laid out show their new widgets
    auto* page = qobject_cast<AIStep*>(view->page());
    ASSERT_NE(page, nullptr);
    QList<QAbstractButton*> tiles(page->tiles().begin(), page->tiles().end());
    EXPECT_EQ(radiosChecked(tiles), (QList<bool>{true, false, false}));
    auto chips = [&] {
        QList<QAbstractButton*> out;
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(page) && b->isCheckable() && !tiles.contains(b)) out << b;
        return out;
    };
    EXPECT_EQ(radiosChecked(chips()), (QList<bool>{false, false, true}));

    // Where each name stands in the walk; absent ones stand at -1.
    auto order = [&](const QStringList& names) {
        const QStringList walk = tabWalk(view);
        QList<qsizetype> at;
        for (const QString& n : names)
            at << walk.indexOf(n);
        return at;
    };
    auto expectDownThePage = [&](const QString& chip) {
        const QStringList walk = tabWalk(view);
        EXPECT_FALSE(walk.contains(QStringLiteral("Configuração inicial")));
        ASSERT_FALSE(walk.isEmpty());
        EXPECT_EQ(walk.first(), QStringLiteral("No seu computador"))
            << walk.join(", ").toStdString();
        const auto at = order({QStringLiteral("No seu computador"), chip, QStringLiteral("Modelo"),
                               QStringLiteral("Voltar")});
        EXPECT_TRUE(std::is_sorted(at.begin(), at.end()) && at.first() >= 0)
            << walk.join(", ").toStdString();
        EXPECT_EQ(walk.indexOf(QStringLiteral("Voltar")), walk.size() - 2)
            << walk.join(", ").toStdString();
    };
    expectDownThePage(QStringLiteral("Outro servidor"));
    page->select(AIProvider::lmStudio);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(radiosChecked(chips()), (QList<bool>{true, false, false}));
    expectDownThePage(QStringLiteral("LM Studio"));

    // The tiles and the chips are two groups: one chosen in each, and a tile that had the
    // keyboard leaves the chosen chip a Tab stop.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    tiles[0]->setFocus(Qt::TabFocusReason);
    expectDownThePage(QStringLiteral("LM Studio"));
    tiles[2]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(radiosChecked(tiles), (QList<bool>{false, false, true}));
    const QList<bool> cloud = radiosChecked(chips());
    EXPECT_EQ(cloud.count(true), 1);
    EXPECT_TRUE(!cloud.isEmpty() && cloud.first());
}

// By keyboard alone on the AI step: an arrow along the chips chooses the next provider and the
// keyboard stays on the chosen chip, its ring shown; Space on "Testar" keeps the keyboard there
// while the test runs, so a second Space does not reach "Voltar".
TEST_F(LocalScan, TheKeyboardStaysOnTheChosenChipAndOnTestar) {
    AppSettings& s = AppSettings::shared();
    s.setHasCompletedOnboarding(true); // the scan only marks what it finds
    HttpResponse slow = HttpResponse::json(ScriptedModel::body(QStringLiteral("Bom dia."), {}));
    slow.delayMs = 60'000;
    lmStudio.on("POST", "/v1/chat/completions", slow);
    s.setAiProvider(AIProvider::lmStudio);
    s.setModel(QStringLiteral("qwen3-8b"));
    OnboardingView* view = aiStepWithTheKeyboard();
    ASSERT_NE(view, nullptr);
    auto* page = qobject_cast<AIStep*>(view->page());
    ASSERT_NE(page, nullptr);
    auto chip = [&](const QString& name) -> QAbstractButton* {
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(page) && b->isCheckable() && b->accessibleName() == name) return b;
        return nullptr;
    };
    ASSERT_NE(chip(QStringLiteral("LM Studio")), nullptr);
    chip(QStringLiteral("LM Studio"))->setFocus(Qt::TabFocusReason);
    const struct Move {
        Qt::Key key;
        AIProvider provider;
        const char* chip;
    } moves[] = {{Qt::Key_Right, AIProvider::ollama, "Ollama"},
                 {Qt::Key_Right, AIProvider::custom, "Outro servidor"},
                 {Qt::Key_Left, AIProvider::ollama, "Ollama"},
                 {Qt::Key_Left, AIProvider::lmStudio, "LM Studio"}};
    for (const Move& m : moves) {
        SCOPED_TRACE(m.chip);
        QTest::keyClick(QApplication::focusWidget(), m.key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_EQ(s.aiProvider(), m.provider);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus, chip(QString::fromUtf8(m.chip)))
            << focus->metaObject()->className() << " " << focus->accessibleName().toStdString();
        EXPECT_EQ(FocusRing::shownFor(), focus);
    }

    QAbstractButton* test = nullptr;
    for (auto* b : page->findChildren<SiteButton*>())
        if (b->text() == QStringLiteral("Testar")) test = b;
    ASSERT_NE(test, nullptr);
    ASSERT_TRUE(spinUntil([&] { return test->isEnabled() && !s.model().isEmpty(); }));
    test->setFocus(Qt::TabFocusReason);
    QTest::keyClick(test, Qt::Key_Space);
    ASSERT_EQ(test->text(), QStringLiteral("Testando…"));
    EXPECT_EQ(QApplication::focusWidget(), test);
    EXPECT_EQ(FocusRing::shownFor(), test);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(view->step(), OnboardingStep::ai) << "still on the page";
    EXPECT_EQ(QApplication::focusWidget(), test);
}

// By Tab alone, each page is walked down as drawn (the Google guide open, its parts built after
// the rest), never back up, and the footer comes last.
TEST_F(LocalScan, TabGoesDownEveryPageAsDrawnThenToTheFooter) {
    for (OnboardingStep step :
         {OnboardingStep::name, OnboardingStep::permissions, OnboardingStep::hotkey,
          OnboardingStep::ai, OnboardingStep::google}) {
        SCOPED_TRACE(int(step));
        QWidget frame;
        frame.resize(window.size());
        auto* view = new OnboardingView(
            AppServices::onboarding(), int(step), [] {}, &frame);
        view->resize(frame.size());
        frame.show();
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        if (auto* google = qobject_cast<GoogleStep*>(view->page())) {
            google->setShowDrive(true);
            ASSERT_TRUE(google->showsDriveSteps());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        view->setFocus(Qt::OtherFocusReason);
        QStringList names;
        QList<QWidget*> stops;
        QRect last;
        bool footer = false;
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* w = QApplication::focusWidget();
            if (!w || stops.contains(w)) break;
            stops << w;
            names << w->accessibleName();
            if (view->page()->isAncestorOf(w)) {
                EXPECT_FALSE(footer) << "back in the page: " << names.join(", ").toStdString();
                const QRect r(w->mapTo(view->page(), QPoint()), w->size());
                EXPECT_GE(r.center().y(), last.top()) << names.join(", ").toStdString();
                last = r;
            } else {
                footer = true;
            }
        }
        EXPECT_TRUE(footer) << names.join(", ").toStdString();
    }
}

// On the AI step, the model's picker is read by its row, "Modelo", and a test's result is read
// once: not a second time by what holds its words beside its mark.
TEST_F(LocalScan, TheModelPickerIsReadByItsRowAndATestResultOnce) {
    lmStudio.on("POST", "/v1/chat/completions",
                HttpResponse::json(ScriptedModel::body(QStringLiteral("Bom dia."), {})));
    AppSettings::shared().setAiProvider(AIProvider::lmStudio);
    AppSettings::shared().setModel(QStringLiteral("qwen3-8b"));
    AIStep* page = show();
    QComboBox* picker = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        for (auto* box : page->findChildren<QComboBox*>())
            if (box->isVisibleTo(page)) picker = box;
        return picker != nullptr;
    })) << "the server's models never came";
    QStringList labels;
    for (const auto& [label, relation] :
         QAccessible::queryAccessibleInterface(picker)->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    EXPECT_EQ(labels, QStringList{"Modelo"});

    page->test();
    ASSERT_TRUE(spinUntil([&] { return page->testResult().has_value(); }));
    const QString result = *page->testResult();
    QStringList names;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (!node || node->state().invisible) return;
        names << node->text(QAccessible::Name);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(page));
    EXPECT_EQ(names.count(result), 1) << result.toStdString();
}

TEST_F(LocalScan, NeverOverridesAProviderChosenDuringTheScanNorActsAfterThePageWent) {
    AIStep* page = show();
    ASSERT_TRUE(lmStudio.waitForRequests(1));
    page->select(AIProvider::ollama);
    ASSERT_TRUE(spinUntil([&] { return !page->isScanning(); }));
    EXPECT_EQ(AppSettings::shared().aiProvider(), AIProvider::ollama);

    AppSettings::shared().setAiProvider(AIProvider::custom);
    const int asked = ollama.count("/v1/models");
    AIStep* second = show();
    ASSERT_TRUE(second->isOnScreen());
    ASSERT_TRUE(ollama.waitForRequests(asked + 1));
    ASSERT_TRUE(awaitingAnswerFrom(ollama));
    delete second;
    // The slow server answers after the page is gone, and the scan ends on it: nothing is
    // switched.
    ASSERT_TRUE(spinUntil([&] { return !awaitingAnswerFrom(ollama); }));
    EXPECT_EQ(AppSettings::shared().aiProvider(), AIProvider::custom);
}

TEST_F(LocalScanMotion, TheChosenTileLightsUpWithTheSpringAndTheCardCrossFades) {
    {
        AIStep* page = show();
        clock.advance(std::chrono::seconds(1));
        FamilyTile* local = nullptr;
        FamilyTile* cloud = nullptr;
        for (FamilyTile* t : page->tiles()) {
            if (t->family() == AIStepRules::Family::local) local = t;
            if (t->family() == AIStepRules::Family::cloud) cloud = t;
        }
        ASSERT_TRUE(local && cloud);
        EXPECT_EQ(local->highlight(), 1);
        EXPECT_EQ(cloud->highlight(), 0);

        page->choose(AIStepRules::Family::cloud);
        EXPECT_TRUE(page->providerChange().isRunning()) << "the card fades to the new provider";
        clock.advance(std::chrono::milliseconds(68));
        EXPECT_TRUE(between(cloud->highlight())) << cloud->highlight();
        EXPECT_TRUE(between(local->highlight())) << local->highlight();
        screenshot(window, QStringLiteral("ia-trocando-familia"));
        clock.advance(std::chrono::seconds(2));
        EXPECT_NEAR(cloud->highlight(), 1, 1e-3);
        EXPECT_NEAR(local->highlight(), 0, 1e-3);
        EXPECT_FALSE(page->providerChange().isRunning());
        window.hide();
    }
}

TEST_F(LocalScanMotion, WhatTheScanFoundFadesInAndTheConnectionLineMorphs) {
    AppSettings::shared().setHasCompletedOnboarding(true); // the provider stays: one change
    {
        AIStep* page = show();
        FamilyTile* local = page->tiles().front();
        ASSERT_EQ(local->family(), AIStepRules::Family::local);

        // Checking gives way to the custom server's failure while the scan runs; the frames
        // wait for the test's clock, so both changes are still at their start.
        ASSERT_TRUE(spinUntil([&] {
            return AIStatus::shared().connection() == AIConnection::offline && !page->isScanning();
        }));
        // The connection line's words morph across.
        EXPECT_EQ(page->statusLine().text(), page->statusTitle()) << "read at once";
        EXPECT_TRUE(page->statusLine().isMorphing());
        // The search gives way to the count of servers found, and their marks fade in: on the
        // tile, and on the chips of the two servers that answered.
        EXPECT_TRUE(page->serversChange().isRunning());
        ASSERT_NE(page->serversChange().leaving(), nullptr) << "the search's picture";
        EXPECT_TRUE(local->isFound());
        EXPECT_EQ(local->foundShown(), 0);
        EXPECT_EQ(page->chipFoundShown(AIProvider::ollama), 0);

        clock.advance(std::chrono::milliseconds(68));
        EXPECT_TRUE(between(page->statusLine().progress())) << page->statusLine().progress();
        EXPECT_TRUE(between(page->serversChange().progress()));
        EXPECT_TRUE(between(local->foundShown())) << local->foundShown();
        for (AIProvider p : {AIProvider::lmStudio, AIProvider::ollama})
            EXPECT_TRUE(between(page->chipFoundShown(p))) << page->chipFoundShown(p);
        screenshot(window, QStringLiteral("ia-servidores-encontrados"));

        clock.advance(std::chrono::seconds(2));
        EXPECT_FALSE(page->statusLine().isMorphing());
        EXPECT_FALSE(page->serversChange().isRunning());
        EXPECT_EQ(page->serversChange().leaving(), nullptr);
        EXPECT_NEAR(local->foundShown(), 1, 1e-3);
        EXPECT_NEAR(page->chipFoundShown(AIProvider::ollama), 1, 1e-3);
        EXPECT_EQ(page->chipFoundShown(AIProvider::custom), 0) << "nothing answered there";
        EXPECT_FALSE(page->providerChange().isRunning()) << "the card itself stays";
        screenshot(window, QStringLiteral("ia-servidores-em-repouso"));

        // Another family shows nothing of the scan: choosing it fades the card, not the count.
        page->choose(AIStepRules::Family::cloud);
        EXPECT_FALSE(page->serversChange().isRunning());
        window.hide();
    }
}

namespace {

// The Google page on a desktop without a calendar store, with the person's Downloads folder.
class GoogleDrive : public FrameSteps {
protected:
    void SetUp() override {
        FrameSteps::SetUp();
        downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        QDir().mkpath(downloads);
        // Whatever ran before, each test starts with no client file and no mcp.json.
        for (const QString& name : QDir(downloads).entryList({"client_secret_*"}, QDir::Files))
            QFile::remove(downloads + u'/' + name);
        QFile::remove(MCPManager::shared().configPath());
        MCPManager::shared().reload();
        window.resize(700, 560);
        page = new GoogleStep(google, MCPManager::shared(), &window);
        page->resize(window.size());
    }
    void drop(const QString& name, const QByteArray& content) {
        QFile f(downloads + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray mcpJSON() const {
        QFile f(MCPManager::shared().configPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    GoogleConnect google{nullptr};
    QString downloads;
    QWidget window;
    GoogleStep* page = nullptr;
};

const QByteArray kClient = R"({"installed":{"client_id":"123-abc.apps.googleusercontent.com",
                                            "client_secret":"s3cr3t"}})";

} // namespace

TEST_F(GoogleDrive, ADownloadedFileIsPickedUpAndImportedAsTheWorkspaceServer) {
    window.show();
    EXPECT_TRUE(google.isWatching());
    page->setShowDrive(true);
    EXPECT_TRUE(page->isWatchingFiles());
    clock.advance(GoogleStep::kFileWatch);
    EXPECT_FALSE(page->recentFile());

    drop("client_secret_123.json", kClient);
    clock.advance(GoogleStep::kFileWatch);
    ASSERT_TRUE(page->recentFile());
    EXPECT_TRUE(page->recentFile()->endsWith("client_secret_123.json"));
    EXPECT_FALSE(page->isWatchingFiles()) << "the watch ends once a file is found";

    page->setEmail(QStringLiteral(" \tana.lima@gmail.com "));
    page->importCredentials();
    EXPECT_FALSE(page->driveError());
    const MCPManager::Server* server = google.workspaceServer();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->config.env.value_or(QMap<QString, QString>{}).value("USER_GOOGLE_EMAIL"),
              "ana.lima@gmail.com");
    EXPECT_EQ(
        server->config.env.value_or(QMap<QString, QString>{}).value("GOOGLE_OAUTH_CLIENT_SECRET"),
        "s3cr3t");
    EXPECT_FALSE(page->showsDriveSteps()) << "a configured server folds the guide";

    page->hide();
    EXPECT_FALSE(google.isWatching());
}

namespace {

struct FailedImport {
    const char* name;
    QByteArray config; // mcp.json as the import finds it; none when empty
    QByteArray client; // the file in Downloads
    QString error;     // the card's words, where they are fixed
    bool keepsFile;    // whether the found file stays picked for another try
};

class GoogleImportFailure : public GoogleDrive,
                            public ::testing::WithParamInterface<FailedImport> {};

} // namespace

TEST_P(GoogleImportFailure, TheCardSaysWhyAndNothingIsWritten) {
    const FailedImport& c = GetParam();
    if (!c.config.isEmpty()) {
        QDir().mkpath(QFileInfo(MCPManager::shared().configPath()).path());
        QFile f(MCPManager::shared().configPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.config);
    }
    const QByteArray before = mcpJSON();
    drop("client_secret_9.json", c.client);
    window.show();
    page->setShowDrive(true);
    ASSERT_TRUE(page->recentFile());
    page->setEmail(QStringLiteral("ana@gmail.com"));
    page->importCredentials();
    ASSERT_TRUE(page->driveError().has_value());
    EXPECT_FALSE(page->driveError()->isEmpty());
    if (!c.error.isEmpty()) {
        EXPECT_EQ(page->driveError()->toStdString(), c.error.toStdString());
    }
    EXPECT_EQ(bool(page->recentFile()), c.keepsFile);
    EXPECT_EQ(mcpJSON(), before) << "nothing is written";
    clock.advance(GoogleStep::kFileWatch * 2);
    EXPECT_EQ(bool(page->recentFile()), c.keepsFile) << "a refused file is not offered again";
    // Folded and shown anew, the steps look for a file again.
    page->setShowDrive(false);
    page->setShowDrive(true);
    clock.advance(GoogleStep::kFileWatch);
    EXPECT_TRUE(page->recentFile());
}

INSTANTIATE_TEST_SUITE_P(
    Table, GoogleImportFailure,
    ::testing::Values(
        // Not a client file: the card asks for the right one.
        FailedImport{"WrongFile",
                     {},
                     R"({"installed":{"client_id":"x","client_secret":"y"}})",
                     QStringLiteral("Esse não parece o arquivo de credenciais do Google "
                                    "(client_secret_….json)."),
                     false},
        // A configuration that cannot be read is never overwritten; the file was right.
        FailedImport{
            "UnreadableConfiguration", "{\"mcpServers\": {\"memoria\": ", kClient, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GoogleDrive, TheGuideBlursInAndTheChevronTurnsUp) {
    // No Drive server from an earlier import: the guide is there to open.
    QDir().mkpath(QFileInfo(MCPManager::shared().configPath()).path());
    {
        QFile f(MCPManager::shared().configPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"mcpServers": {}})");
    }
    MCPManager::shared().reload();
    ASSERT_TRUE(test::spinUntil([&] { return google.workspaceServer() == nullptr; }, 3000));
    window.show();
    GoogleStepChevron* chevron = page->chevron();
    EXPECT_EQ(chevron->angle(), 0);
    EXPECT_FALSE(page->driveChange().isRunning());

    page->setShowDrive(true);
    EXPECT_TRUE(page->driveChange().isRunning()) << "the note blurs into the guide";
    ASSERT_NE(page->driveChange().leaving(), nullptr);
    EXPECT_FALSE(page->accountChange().isRunning()) << "the other card stays as it is";
    clock.advance(std::chrono::milliseconds(120));
    EXPECT_GT(chevron->angle(), 0);
    EXPECT_LT(chevron->angle(), 180);
    EXPECT_TRUE(between(page->driveChange().progress()));
    screenshot(window, QStringLiteral("google-passos-abrindo"));
    clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(chevron->angle(), 180) << "pointing up";
    EXPECT_FALSE(page->driveChange().isRunning());

    // New details of the same state only show; folding turns it back.
    page->setEmail(QStringLiteral("ana@gmail.com"));
    EXPECT_FALSE(page->driveChange().isRunning());
    page->setShowDrive(false);
    EXPECT_TRUE(page->driveChange().isRunning());
    clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(chevron->angle(), 0);
}

TEST_F(GoogleDrive, TheDriveHeaderTogglesTheGuideFromAnywhereOnItsRow) {
    window.show();
    QAbstractButton* header = page->driveHeader();
    ASSERT_NE(header, nullptr);
    QWidget* title = nullptr;
    for (auto* label : header->findChildren<QLabel*>())
        if (label->text() == "Drive, Docs e Planilhas") title = label;
    ASSERT_NE(title, nullptr);
    const struct Case {
        const char* where;
        QPoint at; // in the header
    } cases[] = {
        {"the title", title->geometry().center()},
        {"the space before the chevron", QPoint(header->width() * 3 / 4, header->height() / 2)},
        {"the chevron", page->chevron()->mapTo(header, page->chevron()->rect().center())},
        {"the left edge", QPoint(1, header->height() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const bool before = page->showsDriveSteps();
        // The click lands on whatever is drawn there, as a person's would.
        const QPoint inWindow = header->mapTo(&window, c.at);
        QWidget* under = window.childAt(inWindow);
        ASSERT_NE(under, nullptr);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window, inWindow));
        EXPECT_NE(page->showsDriveSteps(), before);
        EXPECT_FALSE(header->hasFocus()) << "a click leaves no focus ring";
    }
    header->setFocus();
    QTest::keyClick(header, Qt::Key_Space);
    EXPECT_TRUE(page->showsDriveSteps()) << "and from the keyboard";
}

// A screen reader hears that the Drive header opens and closes the guide, and whether it is
// open; once set up, the header says so in green, its words as well as its check mark.
TEST_F(GoogleDrive, TheDriveHeaderSaysItOpensAndClosesAndItsConfiguredMarkIsGreen) {
    window.show();
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(page->driveHeader());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::Button);
    EXPECT_EQ(reader->text(QAccessible::Name), "Drive, Docs e Planilhas");
    ASSERT_NE(reader->actionInterface(), nullptr);
    for (const bool open : {false, true, false}) {
        EXPECT_TRUE(reader->state().expandable);
        EXPECT_EQ(reader->state().expanded, open);
        EXPECT_EQ(reader->state().collapsed, !open);
        EXPECT_EQ(page->showsDriveSteps(), open);
        reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

    drop("client_secret_1.json", kClient);
    page->setShowDrive(true);
    clock.advance(GoogleStep::kFileWatch);
    page->setEmail(QStringLiteral("ana.lima@gmail.com"));
    page->importCredentials();
    ASSERT_NE(google.workspaceServer(), nullptr);
    QLabel* words = page->configuredMark()->textLabel();
    ASSERT_TRUE(words->isVisibleTo(&window));
    EXPECT_EQ(words->text(), "Configurado");
    EXPECT_FALSE(reader->state().expanded) << "the guide is gone";
    // Drawn as it is on screen: every inked pixel of the word is green, none black.
    const QImage drawn = words->grab().toImage();
    int inked = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            if (c.lightness() > 170) continue; // the ground around the letters, their edges
            ++inked;
            EXPECT_GT(c.green(), c.red() + 40) << x << "," << y;
            if (c.green() <= c.red() + 40) return;
        }
    EXPECT_GT(inked, 20);
}

// The sign-in button of a desktop with online accounts and none of Google's yet: Google's "G"
// in its colours before the words.
TEST_F(GoogleDrive, TheSignInButtonCarriesGooglesColouredG) {
    auto accounts = std::make_shared<test::FakeCalendarAccounts>();
    GoogleConnect withStore{accounts};
    GoogleStep signIn(withStore, MCPManager::shared());
    signIn.resize(700, 560);
    signIn.show();
    SiteButton* button = nullptr;
    for (auto* b : signIn.findChildren<SiteButton*>())
        if (b->accessibleName() == "Entrar com o Google") button = b;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Entrar com o Google");
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->iconSize(), QSize(16, 16));
    screenshot(signIn, QStringLiteral("google-entrar"));
    // The badge's colours, drawn before the words: red, yellow, green and blue are all there.
    const QImage drawn = button->grab().toImage();
    const QColor stops[] = {
        QColor::fromRgbF(0.92f, 0.26f, 0.21f), QColor::fromRgbF(0.98f, 0.74f, 0.02f),
        QColor::fromRgbF(0.2f, 0.66f, 0.33f), QColor::fromRgbF(0.26f, 0.52f, 0.96f)};
    for (const QColor& stop : stops) {
        bool found = false;
        for (int y = 0; y < drawn.height() && !found; ++y)
            for (int x = 0; x < drawn.width() / 3 && !found; ++x) {
                const QColor c = drawn.pixelColor(x, y);
                found = std::abs(c.hueF() - stop.hueF()) < 0.05 && c.saturationF() > 0.5;
            }
        EXPECT_TRUE(found) << stop.name().toStdString();
    }
}

// "Entrar com o Google" opens the desktop's online accounts settings and waits for the
// account; on a desktop without them it says what to do instead.
TEST_F(GoogleDrive, SigningInOpensTheAccountSettingsOrSaysWhatToDo) {
    struct Settings final : AccountSettings {
        std::optional<Opened> open() override {
            ++opened;
            return page;
        }
        std::optional<Opened> page;
        int opened = 0;
    };
    // The waiting line names the settings that opened, as that desktop calls them.
    const struct {
        const char* name;
        std::optional<AccountSettings::Opened> page;
        QString waiting;
    } cases[] = {
        {"google-entrar-ajustes-gnome",
         AccountSettings::Opened{"Configurações", "Contas on-line › Google"},
         "Nas Configurações, vá em Contas on-line › Google. Fico esperando…"},
        {"google-entrar-ajustes-kde",
         AccountSettings::Opened{"Configurações do Sistema",
                                 "Contas online › Adicionar nova conta › Google"},
         "Nas Configurações do Sistema, vá em Contas online › Adicionar nova conta › Google. "
         "Fico esperando…"},
        {"google-entrar-sem-ajustes", std::nullopt,
         "Este computador não tem uma tela de contas on-line para abrir. Adicione a conta Google "
         "no Evolution (Editar › Contas) ou instale o gnome-control-center. Fico esperando…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto settings = std::make_shared<Settings>();
        settings->page = c.page;
        Platform::install<AccountSettings>(settings);
        auto accounts = std::make_shared<test::FakeCalendarAccounts>();
        GoogleConnect withStore{accounts};
        QWidget shown;
        shown.resize(700, 560);
        auto* signIn = new GoogleStep(withStore, MCPManager::shared(), &shown);
        signIn->resize(shown.size());
        shown.show();
        SiteButton* button = nullptr;
        for (auto* b : signIn->findChildren<SiteButton*>())
            if (b->accessibleName() == "Entrar com o Google") button = b;
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_TRUE(test::spinUntil([&] {
            for (auto* label : signIn->findChildren<QLabel*>())
                if (label->text() == c.waiting && label->isVisibleTo(&shown)) return true;
            return false;
        }));
        EXPECT_EQ(settings->opened, 1);
        EXPECT_EQ(withStore.accountSettingsMissing(), !c.page);
        screenshot(shown, QString::fromUtf8(c.name));
        Platform::uninstall<AccountSettings>();
    }
}

// By keyboard: Space on "Entrar com o Google" keeps the keyboard (and its ring) on that button
// while the page waits for the account, so a second Space does not open the Drive guide below.
TEST_F(GoogleDrive, SigningInByKeyboardKeepsTheKeyboardOnTheButton) {
    struct Settings final : AccountSettings {
        std::optional<Opened> open() override { return Opened{"Configurações", "Contas"}; }
    };
    Platform::install<AccountSettings>(std::make_shared<Settings>());
    auto accounts = std::make_shared<test::FakeCalendarAccounts>();
    GoogleConnect withStore{accounts};
    QWidget shown;
    shown.resize(700, 560);
    auto* signIn = new GoogleStep(withStore, MCPManager::shared(), &shown);
    signIn->resize(shown.size());
    shown.show();
    shown.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
    const auto button = [&]() -> QAbstractButton* {
        for (auto* b : signIn->findChildren<SiteButton*>())
            if (b->accessibleName() == "Entrar com o Google" && b->isVisibleTo(&shown)) return b;
        return nullptr;
    };
    ASSERT_NE(button(), nullptr);
    button()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button(), Qt::Key_Space);
    ASSERT_TRUE(test::spinUntil([&] {
        for (auto* label : signIn->findChildren<QLabel*>())
            if (label->text().endsWith("Fico esperando…") && label->isVisibleTo(&shown))
                return true;
        return false;
    }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->accessibleName(), "Entrar com o Google");
    EXPECT_EQ(FocusRing::shownFor(), at);
    clock.advance(std::chrono::seconds(2)); // the page's entrance, at its end
    screenshot(shown, QStringLiteral("google-entrar-teclado"));
    QTest::keyClick(at, Qt::Key_Space);
    EXPECT_FALSE(signIn->showsDriveSteps());
    Platform::uninstall<AccountSettings>();
}

// The letter's colours turn around its centre clockwise from its right side: red on the
// right, yellow below, green on the left, blue above.
TEST(GoogleBadgeDrawing, TheColoursTurnClockwiseFromTheRight) {
    constexpr int kSide = 96;
    QImage picture(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        GoogleBadge::paint(p, QRectF(0, 0, kSide, kSide), true);
    }
    const struct {
        const char* side;
        double degrees; // counter-clockwise from the right, as on a clock face's maths
        QColor stop;
    } sides[] = {
        {"right", 0, QColor::fromRgbF(0.92f, 0.26f, 0.21f)},
        {"above", 90, QColor::fromRgbF(0.26f, 0.52f, 0.96f)},
        {"left", 180, QColor::fromRgbF(0.2f, 0.66f, 0.33f)},
        {"below", 270, QColor::fromRgbF(0.98f, 0.74f, 0.02f)},
    };
    for (const auto& side : sides) {
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const QColor c = QColor::fromRgba(picture.pixel(x, y));
                if (c.alpha() < 250) continue;
                const double angle =
                    std::fmod(std::atan2(kSide / 2.0 - y, x - kSide / 2.0) * 180 / M_PI + 360, 360);
                const double off = std::abs(std::remainder(angle - side.degrees, 360));
                if (off > 15) continue;
                r += c.redF(), g += c.greenF(), b += c.blueF();
                ++n;
            }
        ASSERT_GT(n, 0) << side.side;
        const QColor mean = QColor::fromRgbF(float(r / n), float(g / n), float(b / n));
        EXPECT_LT(std::abs(mean.hueF() - side.stop.hueF()), 0.06)
            << side.side << " " << mean.name().toStdString();
    }
}

// The open guide, an import error and the uv warning, in the page's room inside the window:
// every text can be scrolled to and is shown whole.
TEST_F(GoogleDrive, AfterAnImportErrorTheWholeGuideCanBeScrolledTo) {
    QDir().mkpath(QFileInfo(MCPManager::shared().configPath()).path());
    {
        QFile f(MCPManager::shared().configPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"mcpServers": {}})");
    }
    MCPManager::shared().reload();
    drop("client_secret_9.json", R"({"installed":{"client_id":"x","client_secret":"y"}})");
    // The room a page has in the 780 × 660 window, below the marks and above the footer.
    window.resize(684, 500);
    page->resize(window.size());
    window.show();
    page->setShowDrive(true);
    page->setEmail(QStringLiteral("ana@gmail.com"));
    page->importCredentials();
    ASSERT_TRUE(page->driveError());
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    QScrollArea* cards = page->cards();
    ASSERT_NE(cards, nullptr);
    QStringList texts;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(page) || label->text().isEmpty()) continue;
        const std::string text = label->text().left(40).toStdString();
        if (cards->widget()->isAncestorOf(label)) cards->ensureWidgetVisible(label, 0, 0);
        QCoreApplication::processEvents();
        const QRect onPage(label->mapTo(page, QPoint()), label->size());
        EXPECT_TRUE(page->rect().contains(onPage)) << text;
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << text;
        }
        texts << label->text();
    }
    EXPECT_TRUE(texts.filter("Baixar JSON").size() == 1) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(*page->driveError()));
    screenshot(window, QStringLiteral("google-erro-de-importacao"));
}

class WelcomePage : public FrameSteps {
protected:
    // The welcome in a window of the first run's size, shown until its entrance has ended and
    // the mark breathes on its own.
    WelcomeIntro* showAtRest(QWidget& window) {
        window.resize(780, 660);
        auto* page = new WelcomeIntro(
            AppSettings::shared(), [] {}, &window);
        page->resize(window.size());
        window.show();
        for (int i = 0; i < 600; ++i) {
            run(FrameClock::kIntervalMs);
            QCoreApplication::processEvents();
        }
        return page;
    }
};
class PermissionsPage : public FrameSteps {};

// Whether the face one of the families `font` names resolves to holds `c` itself (not through
// the desktop's own last resort for a missing character).
bool namedFamiliesHold(const QFont& font, char32_t c) {
    for (const QString& family : font.families()) {
        QFont one(font);
        one.setFamilies({family});
        const QRawFont raw = QRawFont::fromFont(one);
        if (raw.isValid() && raw.supportsCharacter(c)) return true;
    }
    return false;
}

// Each greeting the welcome turns through, in its title's font with and without the brand face:
// every character is in a family the title names, none left to empty boxes.
TEST(WelcomeTitle, EveryGreetingIsInTheFamiliesTheTitleNames) {
    const QString fonts = QStringLiteral(NOLVEA_SOURCE_DIR "/share/nolvea/fonts");
    const bool hadBrand = BrandFont::isAvailable();
    for (const bool brand : {false, true}) {
        if (brand && !QFile::exists(fonts + "/InterTight_800ExtraBold.ttf")) {
            ADD_FAILURE() << "the brand faces are not installed (scripts/setup)";
            continue;
        }
        brand ? BrandFont::registerFrom({fonts}) : BrandFont::forget();
        QWidget window;
        auto* page = new WelcomeIntro(
            AppSettings::shared(), [] {}, &window);
        const QFont title = page->titleLabel()->font();
        for (const QString& greeting : PageTexts::greetings())
            for (const char32_t c : greeting.toUcs4())
                EXPECT_TRUE(namedFamiliesHold(title, c))
                    << (brand ? "brand " : "desktop ") << greeting.toStdString() << " U+"
                    << std::hex << unsigned(c) << " in "
                    << title.families().join(u',').toStdString();
    }
    if (!hadBrand) BrandFont::forget();
}

TEST_F(WelcomePage, TheGreetingTurnsThroughTheLanguagesIntoTheNameOrShowsItAtOnce) {
    AppSettings::shared().setUserName(QStringLiteral("Bia"));
    {
        QWidget window;
        window.resize(780, 660);
        auto* page = new WelcomeIntro(
            AppSettings::shared(), [] {}, &window);
        page->resize(window.size());
        window.show();
        EXPECT_EQ(page->phase(), 0);
        clock.advance(std::chrono::milliseconds(350));
        EXPECT_EQ(page->phase(), 1);
        EXPECT_TRUE(page->isBreathing());
        clock.advance(std::chrono::milliseconds(800));
        EXPECT_EQ(page->phase(), 2);
        QStringList seen{page->titleText()};
        for (int i = 0; i < 6; ++i) {
            clock.advance(std::chrono::milliseconds(430));
            seen << page->titleText();
        }
        EXPECT_EQ(seen, PageTexts::greetings());
        clock.advance(std::chrono::milliseconds(500));
        EXPECT_EQ(page->phase(), 3);
        EXPECT_EQ(page->titleText(), "Olá, Bia.");
        clock.advance(std::chrono::milliseconds(900));
        EXPECT_EQ(page->phase(), 4);
        page->hide();
        EXPECT_FALSE(page->isBreathing()) << "the breathing ends with the page";
    }
}

// Once the welcome has come in, the mark breathes on: it paints only as often as the breath
// visibly moves, far less than once a frame, and it alone: it lies opaque on the window's
// ground, so nothing under it paints again.
TEST_F(WelcomePage, AtRestThePagePaintsOnlyAsTheBreathVisiblyMoves) {
    QWidget window;
    WelcomeIntro* page = showAtRest(window);
    PaintCounter counted;
    counted.watchAll(&window);
    constexpr int kTicks = 120;
    for (int i = 0; i < kTicks; ++i) {
        run(FrameClock::kIntervalMs);
        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents();
    }
    ASSERT_TRUE(page->isBreathing());
    const int mark = counted.of(page->findChild<BrandMark*>());
    EXPECT_GT(mark, 5) << "the mark still breathes";
    EXPECT_LT(mark, kTicks * 3 / 4);
    EXPECT_EQ(counted.total(), mark)
        << "the page " << counted.of(page) << ", the window " << counted.of(&window);
}

// Reduced motion asked for while the welcome breathes holds the mark still: no new loudness,
// no frame and no paint anywhere; allowed again, the breath comes back.
TEST_F(WelcomePage, ReducedMotionStillsTheBreathAndThePageAsksForNoFrames) {
    QWidget window;
    WelcomeIntro* page = showAtRest(window);
    ASSERT_TRUE(page->isBreathing());
    FrameClock::shared().setReduceMotion(true);
    QCoreApplication::processEvents();
    PaintCounter counted;
    counted.watchAll(&window);
    for (int i = 0; i < 120; ++i) {
        run(FrameClock::kIntervalMs);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(page->isBreathing());
    EXPECT_FALSE(FrameClock::shared().isRunning());
    EXPECT_EQ(counted.total(), 0);
    FrameClock::shared().setReduceMotion(false);
    EXPECT_TRUE(page->isBreathing());
    page->hide();
    EXPECT_FALSE(page->isBreathing());
    FrameClock::shared().setReduceMotion(true);
    FrameClock::shared().setReduceMotion(false);
    EXPECT_FALSE(page->isBreathing()) << "a page gone does not breathe again";
}

// The welcome shows nothing of the permissions and does not read them each second; the pages
// after it do, and the reading stops with the window.
TEST_F(PermissionsPage, TheFirstRunReadsThePermissionsOnlyPastTheWelcome) {
    Permissions permissions(std::make_shared<FakePermissionProbe>());
    const OnboardingServices shared = AppServices::onboarding();
    const OnboardingServices services{shared.settings, permissions, shared.aiStatus,
                                      shared.warmup,   shared.mcp,  shared.google,
                                      shared.defaults};
    QWidget window;
    window.resize(780, 660);
    auto* view = new OnboardingView(
        services, int(OnboardingStep::welcome), [] {}, &window);
    view->resize(window.size());
    window.show();
    EXPECT_FALSE(permissions.isPolling()) << "the welcome";
    view->go(OnboardingStep::name);
    EXPECT_TRUE(permissions.isPolling()) << "the name";
    view->go(OnboardingStep::permissions);
    EXPECT_TRUE(permissions.isPolling()) << "the permissions";
    view->go(OnboardingStep::welcome);
    EXPECT_FALSE(permissions.isPolling()) << "back at the welcome";
    view->go(OnboardingStep::hotkey);
    window.hide();
    EXPECT_FALSE(permissions.isPolling()) << "the window closed";
}

TEST_F(PermissionsPage, RowsFollowTheProbeAndPermitirAsksForTheKind) {
    auto probe = std::make_shared<FakePermissionProbe>();
    probe->accessibilityAfterRequest = true;
    {
        Permissions permissions(probe);
        QWidget window;
        window.resize(700, 560);
        auto* page = new PermissionsStep(permissions, &window);
        page->resize(window.size());
        window.show();
        permissions.startPolling();
        using K = Permissions::Kind;
        for (K k : {K::microphone, K::accessibility, K::inputMonitoring})
            EXPECT_FALSE(page->showsGranted(k));

        // Allowed outside the page: the row turns at the next poll, without a click.
        probe->granted.insert(int(K::microphone));
        clock.advance(std::chrono::seconds(1));
        EXPECT_TRUE(page->showsGranted(K::microphone));
        // "Permitido" grows in while the button's picture shrinks away.
        EXPECT_TRUE(page->isChanging());
        EXPECT_NE(page->findChild<StillPicture*>(), nullptr);
        clock.advance(std::chrono::milliseconds(80));
        screenshot(window, QStringLiteral("permissions-granting"));
        clock.advance(std::chrono::milliseconds(800));
        EXPECT_FALSE(page->isChanging());
        EXPECT_EQ(page->findChild<StillPicture*>(), nullptr);

        // "Permitir" for accessibility switches the bus on where it can be done here.
        auto buttons = page->findChildren<QAbstractButton*>();
        auto allow = std::find_if(buttons.begin(), buttons.end(), [](QAbstractButton* b) {
            return b->accessibleName() == "Permitir Acessibilidade";
        });
        ASSERT_NE(allow, buttons.end());
        (*allow)->click();
        EXPECT_TRUE(page->showsGranted(K::accessibility));
        // Input monitoring has no page to open here: nothing changes.
        permissions.request(K::inputMonitoring);
        EXPECT_FALSE(page->showsGranted(K::inputMonitoring));

        // Withdrawn again: back to "Permitir".
        probe->granted.remove(int(K::microphone));
        clock.advance(std::chrono::seconds(1));
        EXPECT_FALSE(page->showsGranted(K::microphone));
        permissions.stopPolling();
        EXPECT_FALSE(permissions.isPolling());
    }
}

TEST_F(WelcomePage, TheMarkGrowsOutOfABlurTheRingRipplesAndTheWordsRiseInTurn) {
    AppSettings::shared().setUserName(QStringLiteral("Bia"));
    {
        QWidget window;
        window.resize(780, 660);
        auto* page = new WelcomeIntro(
            AppSettings::shared(), [] {}, &window);
        page->resize(window.size());
        window.show();
        // Phase 0: only the ring at rest.
        EXPECT_TRUE(page->showsRing());
        EXPECT_EQ(page->progress().mark, 0);
        EXPECT_EQ(page->progress().buttons, 0);
        clock.advance(std::chrono::milliseconds(650));
        const auto growing = page->progress();
        EXPECT_TRUE(between(growing.mark)) << growing.mark;
        EXPECT_TRUE(between(growing.ripple)) << growing.ripple;
        EXPECT_EQ(growing.title, 0);
        screenshot(window, QStringLiteral("welcome-growing"));

        // A word changing: the new one on its way in, the old one's picture on its way out.
        clock.advance(std::chrono::milliseconds(1580 + 120 - 650));
        EXPECT_EQ(page->titleText(), "Hello");
        EXPECT_TRUE(between(page->progress().word)) << page->progress().word;
        EXPECT_NE(page->findChild<StillPicture*>(), nullptr);
        screenshot(window, QStringLiteral("welcome-word"));

        clock.advance(std::chrono::milliseconds(6000));
        const auto end = page->progress();
        for (double v : {end.mark, end.ripple, end.title, end.word, end.text, end.buttons})
            EXPECT_DOUBLE_EQ(v, 1);
        EXPECT_EQ(page->findChild<StillPicture*>(), nullptr) << "the old word is gone";
        EXPECT_EQ(page->titleText(), "Olá, Bia.");
        screenshot(window, QStringLiteral("welcome-end"));
    }
}

namespace {

// How a page with an entrance can be put on screen without playing it.
enum class Still { offscreen, picture, flat, reducedMotion };

const char* nameOf(Still way) {
    switch (way) {
    case Still::offscreen:
        return "offscreen";
    case Still::picture:
        return "picture";
    case Still::flat:
        return "flat";
    case Still::reducedMotion:
        return "reduced motion";
    }
    return "";
}

// Puts `page` (a child of `window`) before the person the given way.
void present(QWidget& window, OnboardingPage* page, Still way) {
    page->resize(window.size());
    switch (way) {
    case Still::offscreen:
        EXPECT_FALSE(page->grab().isNull());
        return;
    case Still::picture:
        // Shown for a picture, as the previews draw it: never on the screen.
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        EXPECT_FALSE(page->isOnScreen());
        return;
    case Still::flat:
        FlatGlass::set(&window, true);
        break;
    case Still::reducedMotion:
        FrameClock::shared().setReduceMotion(true);
        break;
    }
    window.show();
}

} // namespace

class DonePage : public FrameSteps {};

TEST_F(DonePage, TheRowsComeInTogetherAndTheConfettiBurstsAfterTheWait) {
    AppSettings::shared().setUserName(QStringLiteral("Bia"));
    {
        QWidget window;
        window.resize(684, 560);
        auto* page = new DoneStep(
            AppServices::onboarding(), [] {}, &window);
        page->resize(window.size());
        window.show();
        EXPECT_EQ(page->entrance(), 0);
        EXPECT_TRUE(page->findChild<BrandMark*>()->inputs().ball);
        clock.advance(std::chrono::milliseconds(250));
        EXPECT_TRUE(between(page->entrance())) << page->entrance();
        EXPECT_FALSE(page->confetti()->isRunning());
        screenshot(window, QStringLiteral("done-entrance"));
        clock.advance(std::chrono::milliseconds(650));
        EXPECT_TRUE(page->confetti()->isRunning());
        EXPECT_FALSE(page->findChild<BrandMark*>()->inputs().ball) << "the ball opens again";
        clock.advance(std::chrono::milliseconds(400));
        screenshot(window, QStringLiteral("done-confetti"));
        clock.advance(std::chrono::seconds(2));
        EXPECT_EQ(page->entrance(), 1);
    }
    {
        // Leaving during the wait still bursts and opens the ball, on a page nobody sees.
        QWidget window;
        auto* page = new DoneStep(
            AppServices::onboarding(), [] {}, &window);
        window.show();
        clock.advance(std::chrono::milliseconds(300));
        page->hide();
        EXPECT_TRUE(page->confetti()->isRunning());
        EXPECT_FALSE(page->findChild<BrandMark*>()->inputs().ball);
        EXPECT_EQ(page->entrance(), 1);
    }
}

namespace {

// Every page that starts something of its own once on screen: an entrance, a scan of the
// local servers, a watch of the Downloads folder.
class PageEntrances : public FrameSteps {
protected:
    struct Page {
        const char* name;
        QSize size;
        std::function<OnboardingPage*(QWidget*)> make;
        // What the page has started so far: its entrance, server requests, watchers.
        std::function<int(OnboardingPage*)> started;
        // The page, once on screen, is done with what it starts.
        std::function<bool(OnboardingPage*)> settled;
        // For a page with an entrance, the page at its end; `way` says how it was put on
        // screen.
        std::function<void(OnboardingPage*, Still way)> atRest;
    };

    void SetUp() override {
        FrameSteps::SetUp();
        lmStudio.on("GET", "/v1/models", models(R"({"id":"qwen3-8b"})"));
        UserDefaults& d = UserDefaults::standard();
        d.set(AppSettings::serverKey(AIProvider::lmStudio), lmStudio.url());
        for (AIProvider p : {AIProvider::ollama, AIProvider::custom})
            d.set(AppSettings::serverKey(p), QStringLiteral("http://127.0.0.1:9/v1"));
        AppSettings& s = AppSettings::shared();
        s.setHasCompletedOnboarding(true);
        s.setUserName(QStringLiteral("Bia"));
        // The status line asks the unreachable custom server, not the one counted here.
        s.setAiProvider(AIProvider::custom);
    }
    void TearDown() override {
        AppSettings::shared().setAiProvider(AIProvider::lmStudio);
        FrameSteps::TearDown();
    }

    std::vector<Page> pages() {
        const auto always = [](OnboardingPage*) { return true; };
        return {
            {"welcome",
             {780, 660},
             [](QWidget* w) {
                 return new WelcomeIntro(
                     AppSettings::shared(), [] {}, w);
             },
             [](OnboardingPage* p) { return static_cast<WelcomeIntro*>(p)->phase() < 4 ? 1 : 0; },
             always,
             [](OnboardingPage* p, Still way) {
                 auto* page = static_cast<WelcomeIntro*>(p);
                 EXPECT_EQ(page->phase(), 4);
                 EXPECT_FALSE(page->isBreathing());
                 EXPECT_EQ(page->titleText(), "Olá, Bia.");
                 // The ring rests around the mark; a picture or flat glass has none.
                 EXPECT_EQ(page->showsRing(), way == Still::reducedMotion);
                 const auto at = page->progress();
                 for (double v : {at.mark, at.title, at.word, at.text, at.buttons})
                     EXPECT_EQ(v, 1);
                 EXPECT_EQ(at.ripple, 0) << "the ring rests";
                 EXPECT_EQ(page->findChild<StillPicture*>(), nullptr);
             }},
            {"done",
             {684, 560},
             [](QWidget* w) {
                 return new DoneStep(
                     AppServices::onboarding(), [] {}, w);
             },
             [](OnboardingPage* p) { return static_cast<DoneStep*>(p)->hasCelebrated() ? 1 : 0; },
             always,
             [this](OnboardingPage* p, Still) {
                 auto* page = static_cast<DoneStep*>(p);
                 EXPECT_EQ(page->entrance(), 1);
                 EXPECT_FALSE(page->findChild<BrandMark*>()->inputs().ball);
                 clock.advance(std::chrono::seconds(2));
                 EXPECT_FALSE(page->confetti()->isRunning());
             }},
            {"ai",
             {700, 560},
             [](QWidget* w) {
                 return new AIStep(AppSettings::shared(), AIStatus::shared(), Warmup::shared(),
                                   UserDefaults::standard(), w);
             },
             [this](OnboardingPage*) { return lmStudio.count("/v1/models"); },
             [](OnboardingPage* p) { return !static_cast<AIStep*>(p)->isScanning(); },
             nullptr},
            {"google",
             {700, 560},
             [this](QWidget* w) { return new GoogleStep(google, MCPManager::shared(), w); },
             [this](OnboardingPage*) { return google.isWatching() ? 1 : 0; },
             always,
             nullptr},
        };
    }

    LoopbackServer lmStudio;
    GoogleConnect google{nullptr};
};

} // namespace

// Each page put before the person in a way that may not play what it starts: nothing starts
// before the page is really on screen, a page with an entrance stands at its end at once and
// nothing of the entrance starts later; really shown afterwards, the page starts, once.
TEST_F(PageEntrances, NothingStartsUntilThePageIsReallyShownNorPlaysWhenItMayNot) {
    for (const Page& c : pages()) {
        for (Still way : {Still::offscreen, Still::picture, Still::flat, Still::reducedMotion}) {
            // Flat glass and reduced motion only change how an entrance plays.
            if (!c.atRest && (way == Still::flat || way == Still::reducedMotion)) continue;
            SCOPED_TRACE(std::string(c.name) + ", " + nameOf(way));
            {
                QWidget window;
                window.resize(c.size);
                OnboardingPage* page = c.make(&window);
                const int before = c.started(page);
                present(window, page, way);
                if (way == Still::offscreen || way == Still::picture) {
                    EXPECT_FALSE(page->isOnScreen());
                    EXPECT_EQ(c.started(page) - before, 0);
                }
                if (c.atRest) c.atRest(page, way);
                if (way == Still::offscreen) {
                    window.show();
                    EXPECT_TRUE(page->isOnScreen());
                    ASSERT_TRUE(spinUntil([&] { return c.settled(page); }));
                    EXPECT_EQ(c.started(page) - before, 1) << "only the page on screen starts";
                }
            }
            FrameClock::shared().setReduceMotion(false);
        }
    }
}

// Every page, through what the page base gives them all: a title a screen reader reads as it
// is shown, and an entrance that plays from its start on each showing and, whenever the page
// leaves, ends with every part that enters at rest.
TEST_F(PageEntrances, EveryPageReadsItsTitleAsShownAndLeavesItsEntranceAtRest) {
    Permissions permissions(std::make_shared<FakePermissionProbe>());
    const struct Case {
        const char* name;
        std::function<OnboardingPage*(QWidget*)> make;
        std::string title; // at rest
        bool enters;
    } cases[] = {
        {"welcome",
         [](QWidget* w) {
             return new WelcomeIntro(
                 AppSettings::shared(), [] {}, w);
         },
         "Olá, Bia.", true},
        {"name",
         [](QWidget* w) {
             return new NameStep(
                 AppSettings::shared(), [] {}, w);
         },
         "Como você quer\nser chamado?", false},
        {"permissions", [&](QWidget* w) { return new PermissionsStep(permissions, w); },
         "Permissões", false},
        {"hotkey", [](QWidget* w) { return new HotkeyStep(AppSettings::shared(), {}, w); },
         "Sua tecla para falar", false},
        {"ai",
         [](QWidget* w) {
             return new AIStep(AppSettings::shared(), AIStatus::shared(), Warmup::shared(),
                               UserDefaults::standard(), w);
         },
         "Escolha a IA", false},
        {"google", [this](QWidget* w) { return new GoogleStep(google, MCPManager::shared(), w); },
         "Conecte o Google", false},
        {"done",
         [](QWidget* w) {
             return new DoneStep(
                 AppServices::onboarding(), [] {}, w);
         },
         PageTexts::doneTitle(QStringLiteral("Bia")).toStdString(), true},
    };
    const auto readAloud = [](QLabel* label) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
        return a ? a->text(QAccessible::Name).toStdString() : std::string();
    };
    const auto atRest = [](OnboardingPage* page) {
        for (QWidget* w : page->entering()) {
            const auto* effect = qobject_cast<PoseEffect*>(w->graphicsEffect());
            if (!effect || !effect->pose().isAtRest()) return false;
        }
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(780, 660);
        OnboardingPage* page = c.make(&window);
        page->resize(window.size());
        QLabel* title = page->titleLabel();
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(page->isAncestorOf(title));
        EXPECT_EQ(title->text().toStdString(), c.title) << "built at the end of its entrance";
        EXPECT_EQ(readAloud(title), title->text().toStdString());
        EXPECT_EQ(page->entering().isEmpty(), !c.enters);
        EXPECT_TRUE(atRest(page));
        for (int showing = 1; showing <= 2; ++showing) {
            SCOPED_TRACE(showing);
            window.show();
            ASSERT_TRUE(page->isOnScreen());
            EXPECT_EQ(page->arrival(), OnboardingPage::Arrival::played);
            if (c.enters) EXPECT_FALSE(atRest(page)) << "the entrance starts from its beginning";
            // Midway (the welcome says "Hello" by now), the title is read as it stands.
            clock.advance(std::chrono::milliseconds(1600));
            EXPECT_EQ(readAloud(title), title->text().toStdString());
            window.hide();
            EXPECT_TRUE(atRest(page)) << "leaving midway ends the entrance";
            EXPECT_EQ(title->text().toStdString(), c.title);
            EXPECT_EQ(readAloud(title), c.title);
        }
    }
}

class OnboardingSlide : public FrameSteps {};

TEST_F(OnboardingSlide, PagesSlideInTheDirectionOfTheMoveAndTheChromeComesInFromTheEdges) {
    AppSettings::shared().setUserName(QStringLiteral("Bia"));
    {
        QWidget window;
        window.resize(780, 660);
        auto* view = new OnboardingView(
            AppServices::onboarding(), 0, [] {}, &window);
        view->resize(window.size());
        window.show();
        auto effectOn = [](QWidget* w) {
            return w ? qobject_cast<PoseEffect*>(w->graphicsEffect()) : nullptr;
        };

        view->go(OnboardingStep::name);
        EXPECT_TRUE(view->isMoving());
        clock.advance(std::chrono::milliseconds(120));
        PoseEffect* in = effectOn(view->page());
        ASSERT_NE(in, nullptr);
        EXPECT_GT(in->pose().offset.x(), 0) << "forward: the new page comes from the right";
        EXPECT_TRUE(between(in->pose().opacity));
        const auto layers = view->findChildren<StillPicture*>();
        ASSERT_EQ(layers.size(), 1) << "the welcome's picture leaves; it had no chrome";
        EXPECT_LT(layers[0]->pose().offset.x(), 0);
        screenshot(window, QStringLiteral("onboarding-slide-forward"));
        clock.advance(std::chrono::seconds(2));
        EXPECT_FALSE(view->isMoving());
        EXPECT_EQ(effectOn(view->page()), nullptr) << "at rest the page draws itself";
        EXPECT_TRUE(view->findChildren<StillPicture*>().isEmpty());

        // Back: the reverse.
        view->go(OnboardingStep::permissions);
        clock.advance(std::chrono::seconds(2));
        view->back();
        clock.advance(std::chrono::milliseconds(120));
        ASSERT_NE(effectOn(view->page()), nullptr);
        EXPECT_LT(effectOn(view->page())->pose().offset.x(), 0);
        screenshot(window, QStringLiteral("onboarding-slide-back"));
        clock.advance(std::chrono::seconds(2));

        // Into the done page, the marks and the footer leave with the old page.
        view->go(OnboardingStep::google);
        clock.advance(std::chrono::seconds(2));
        view->go(OnboardingStep::done);
        clock.advance(std::chrono::milliseconds(120));
        EXPECT_EQ(view->findChildren<StillPicture*>().size(), 3);
        screenshot(window, QStringLiteral("onboarding-slide-done"));
        clock.advance(std::chrono::seconds(2));
        EXPECT_FALSE(view->isMoving());
    }
    {
        // Reduced motion: the new page at once, nothing left over.
        FrameClock::shared().setReduceMotion(true);
        QWidget window;
        auto* view = new OnboardingView(
            AppServices::onboarding(), 1, [] {}, &window);
        window.show();
        view->go(OnboardingStep::permissions);
        EXPECT_FALSE(view->isMoving());
        EXPECT_TRUE(view->findChildren<StillPicture*>().isEmpty());
        FrameClock::shared().setReduceMotion(false);
    }
}

TEST_F(OnboardingSlide, TheFooterButtonCrossFadesToItsNewLabel) {
    {
        QWidget window;
        window.resize(780, 660);
        auto* view = new OnboardingView(
            AppServices::onboarding(), int(OnboardingStep::ai), [] {}, &window);
        view->resize(window.size());
        window.show();
        clock.advance(std::chrono::seconds(2));
        const QString before = view->primaryLabel();
        EXPECT_FALSE(view->primaryChange().isRunning());

        view->go(OnboardingStep::google);
        ASSERT_NE(view->primaryLabel(), before);
        EXPECT_TRUE(view->primaryChange().isRunning());
        ASSERT_NE(view->primaryChange().leaving(), nullptr) << "the old label's picture";
        clock.advance(std::chrono::milliseconds(68));
        EXPECT_TRUE(between(view->primaryChange().progress()));
        screenshot(window, QStringLiteral("onboarding-footer-label"));
        clock.advance(std::chrono::seconds(2));
        EXPECT_FALSE(view->primaryChange().isRunning());
        EXPECT_EQ(view->primaryChange().leaving(), nullptr);

        // The same label again does not fade.
        view->go(OnboardingStep::ai);
        clock.advance(std::chrono::seconds(2));
        FrameClock::shared().setReduceMotion(true);
        view->go(OnboardingStep::google);
        EXPECT_FALSE(view->primaryChange().isRunning()) << "reduced motion: at once";
        FrameClock::shared().setReduceMotion(false);
    }
}

namespace {

struct SymbolMatch {
    QPoint at;          // top left of the best place
    double overlap = 0; // ink shared with the symbol over ink of either, there
};

// Where in `picture` the symbol `name`, `side` pixels square, is drawn best: its strokes laid
// over every place, scored by how much ink the two share.
SymbolMatch findSymbol(const QImage& picture, const QString& name, int side,
                       const std::function<bool(QRgb)>& ink) {
    const QImage symbol = Symbols::pixmap(name, side, Qt::black).toImage();
    SymbolMatch best;
    for (int y = 0; y + side <= picture.height(); ++y)
        for (int x = 0; x + side <= picture.width(); ++x) {
            int both = 0, either = 0;
            for (int sy = 0; sy < side; ++sy)
                for (int sx = 0; sx < side; ++sx) {
                    const bool s = qAlpha(symbol.pixel(sx, sy)) > 128;
                    const bool p = ink(picture.pixel(x + sx, y + sy));
                    both += s && p;
                    either += s || p;
                }
            const double overlap = either ? double(both) / either : 0;
            if (overlap > best.overlap) best = {QPoint(x, y), overlap};
        }
    return best;
}

} // namespace

TEST(OnboardingFooter, TheButtonsDrawTheirArrowsBesideTheLabelsAndReadTheLabelsAlone) {
    FrameClock::shared().setReduceMotion(true);
    {
        QWidget window;
        window.resize(780, 660);
        auto* view = new OnboardingView(
            AppServices::onboarding(), int(OnboardingStep::hotkey), [] {}, &window);
        view->resize(window.size());
        window.show();
        SiteButton* back = nullptr;
        SiteButton* primary = nullptr;
        for (SiteButton* b : view->findChildren<SiteButton*>()) {
            if (b->accessibleName() == "Voltar") back = b;
            if (b->accessibleName() == "Continuar") primary = b;
        }
        ASSERT_TRUE(back && primary);
        EXPECT_EQ(back->text(), "Voltar") << "no arrow in what is read";
        EXPECT_EQ(primary->text(), view->primaryLabel());
        screenshot(window, QStringLiteral("onboarding-footer"));

        // Each arrow is drawn whole, before the label on the back button and after it on the
        // primary one.
        const QImage picture = window.grab().toImage();
        const struct Case {
            SiteButton* button;
            QString symbol;
            bool trailing;
            std::function<bool(QRgb)> ink;
        } cases[] = {
            {back, "arrow.left", false, [](QRgb c) { return qGray(c) < 180; }},    // on the ground
            {primary, "arrow.right", true, [](QRgb c) { return qGray(c) > 180; }}, // on purple
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.symbol.toStdString());
            const QRect r(c.button->mapTo(&window, QPoint()), c.button->size());
            const int side = qRound(QFontMetricsF(c.button->font()).ascent());
            const SymbolMatch match = findSymbol(picture.copy(r), c.symbol, side, c.ink);
            EXPECT_GT(match.overlap, 0.6);
            // The label is wider than the arrow, so each lies wholly on its own half.
            if (c.trailing)
                EXPECT_GT(match.at.x(), r.width() / 2);
            else
                EXPECT_LT(match.at.x() + side, r.width() / 2);
        }
    }
    FrameClock::shared().setReduceMotion(false);
}

TEST(HotkeyPage, EveryKeyNameFitsItsKey) {
    // The desktop's face can be wider than the one the keys were measured for: a long name on
    // a key once lost its last letter.
    const struct Case {
        const char* name;
        double width; // the key's face: its width less 8 points each side
    } cases[] = {{"ctrl", 44}, {"super", 44}, {"alt gr", 44}, {"menu", 44}};
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QFont font = KeyboardKey::nameFont(name, c.width);
        EXPECT_LE(QFontMetricsF(font).horizontalAdvance(name), c.width) << c.name;
        // Made only as small as it must.
        EXPECT_GT(font.pointSizeF(),
                  0.8 * OnboardingFonts::system(10.5, QFont::DemiBold).pointSizeF())
            << c.name;
    }
    // A name that fits keeps the size of the layout.
    EXPECT_EQ(KeyboardKey::nameFont(QStringLiteral("alt"), 44),
              OnboardingFonts::system(10.5, QFont::DemiBold));
}

TEST(HotkeyPage, ThePushToTalkKeysReadAsRadioButtonsCheckedAsChosen) {
    AppSettings& settings = AppSettings::shared();
    settings.setHotkey(HotkeyChoice::fn);
    HotkeyStep page(settings, OnboardingHost{});
    QList<QAbstractButton*> keys;
    for (KeyboardKey* k : page.keys())
        if (k->choice()) keys << k;
    ASSERT_EQ(keys.size(), 3);
    const struct Case {
        int click;
        QList<bool> checked;
    } cases[] = {{2, {false, false, true}},
                 {0, {true, false, false}},
                 {1, {false, true, false}},
                 {1, {false, true, false}}};
    for (const Case& c : cases) {
        keys[c.click]->click();
        EXPECT_EQ(radiosChecked(keys), c.checked) << c.click;
        for (QAbstractButton* k : keys)
            EXPECT_TRUE(k->accessibleDescription().isEmpty()) << "the state says it, not words";
    }
    // The other keys of the drawn keyboard are only a picture: no button that cannot be
    // pressed.
    int drawn = 0;
    for (KeyboardKey* k : page.keys()) {
        if (k->choice()) continue;
        ++drawn;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(k);
        EXPECT_EQ(a->role(), QAccessible::Graphic) << k->accessibleName().toStdString();
        EXPECT_FALSE(a->state().focusable) << k->accessibleName().toStdString();
        EXPECT_FALSE(a->actionInterface() && !a->actionInterface()->actionNames().isEmpty())
            << k->accessibleName().toStdString();
    }
    EXPECT_GT(drawn, 0);
    settings.setHotkey(HotkeyChoice::fn);
}

class NamePage : public FrameSteps {};

TEST_F(NamePage, TheFieldsFrameTurnsToItsFocusedLookWithTheSpring) {
    {
        QWidget window;
        window.resize(700, 560);
        auto* page = new NameStep(
            AppSettings::shared(), [] {}, &window);
        page->resize(window.size());
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(page->field()->hasFocus()) << "the page focuses its field as it comes in";
        clock.advance(std::chrono::milliseconds(50));
        EXPECT_TRUE(between(page->fieldFocus())) << page->fieldFocus();
        clock.advance(std::chrono::seconds(1));
        EXPECT_EQ(page->fieldFocus(), 1);
        page->field()->clearFocus();
        clock.advance(std::chrono::seconds(1));
        EXPECT_EQ(page->fieldFocus(), 0);
    }
}

// "Tentar de novo" that reaches the server goes away: the keyboard goes on to what comes next
// on the page, never back to "Voltar", where the next Space would leave the step.
TEST_F(LocalScan, ARetryThatWorksHandsTheKeyboardOnDownThePage) {
    AppSettings& s = AppSettings::shared();
    s.setModel(QString());
    OnboardingView* view = aiStepWithTheKeyboard();
    ASSERT_NE(view, nullptr);
    auto* page = qobject_cast<AIStep*>(view->page());
    ASSERT_NE(page, nullptr);
    QAbstractButton* retry = nullptr;
    for (auto* b : page->findChildren<SiteButton*>())
        if (b->text() == QStringLiteral("Tentar de novo")) retry = b;
    ASSERT_NE(retry, nullptr);
    ASSERT_TRUE(spinUntil([&] { return retry->isVisible(); })) << "the server was reached";
    ASSERT_EQ(s.aiProvider(), AIProvider::custom);

    s.setServerURL(lmStudio.url());
    retry->setFocus(Qt::TabFocusReason);
    QTest::keyClick(retry, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return !retry->isVisible(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    const QString name = focus->accessibleName().isEmpty()
                             ? qobject_cast<QAbstractButton*>(focus)
                                   ? qobject_cast<QAbstractButton*>(focus)->text()
                                   : QString()
                             : focus->accessibleName();
    EXPECT_TRUE(name == QStringLiteral("Testar") || name == QStringLiteral("Modelo"))
        << focus->metaObject()->className() << " " << name.toStdString();
    EXPECT_TRUE(page->isAncestorOf(focus)) << name.toStdString();
    QTest::keyClick(focus, Qt::Key_Space);
    EXPECT_EQ(view->step(), OnboardingStep::ai) << "the Space left the step";
}
