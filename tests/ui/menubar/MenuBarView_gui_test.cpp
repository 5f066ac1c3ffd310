// The tray window over the real shared objects: its cards come and go with their data, its
// toggles write the settings at once, a recent row copies its text, the update card goes
// away when pressed, and nothing spills past the window's width.
#include "ai/AIStatus.h"
#include "core/AppSettings.h"
#include "core/AppState.h"
#include "core/HistoryStore.h"
#include "core/Permissions.h"
#include "platform/PermissionProbe.h"
#include "support/Async.h"
#include "support/ImageDifference.h"
#include "support/LoopbackServer.h"
#include "support/Printers.h"
#include "support/TestEnvironment.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/StillPicture.h"
#include "ui/kit/paint/LiquidGlass.h"
#include "ui/menubar/MenuBarCard.h"
#include "ui/menubar/MenuBarHeaderBox.h"
#include "ui/menubar/MenuBarRecentRow.h"
#include "ui/menubar/MenuBarRules.h"
#include "ui/menubar/MenuBarTokens.h"
#include "ui/menubar/MenuBarView.h"
#include "ui/menubar/MenuBarWindow.h"
#include "ui/shared/HistoryList.h"
#include "updates/Updater.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace nolvea;

namespace {

// Builds the tray's content, MenuBarView, over real state, settings, permissions, AI status,
// history and updater, and checks it through its child widgets: which labels and buttons are
// visible, what clicks write to the settings and clipboard, how its animations run and how it fits
// its fixed width. Probe lets a test choose which kinds are granted and what binding the hotkey
// has, and it records each request it receives and refuses it. The fixture points the updater at a
// local loopback server. One test outside the fixture checks that a card caches its glass.
struct Probe : PermissionProbe {
    QSet<int> granted;
    QList<PermissionKind> asked;
    HotkeyBinding binding;
    HotkeyBinding hotkeyBinding() override { return binding; }
    bool isGranted(PermissionKind k) override { return granted.contains(int(k)); }
    bool requestAccessibility() override {
        asked << PermissionKind::accessibility;
        return false;
    }
    bool requestInputMonitoring() override {
        asked << PermissionKind::inputMonitoring;
        return false;
    }
    bool openSettings(PermissionKind) override { return false; }
};

// The connection dot's halo has a corner of its card repainted on every frame: the card's
// glass is drawn once for its size and pixel scale, and laid down as if painted in place.
TEST(MenuBarCardGlass, DrawnOnceForItsSizeAndScaleAndLaidDownAsPainted) {
    QWidget window;
    window.resize(360, 140);
    auto* card = new MenuBarCard(std::nullopt, &window);
    card->setGeometry(20, 20, 316, 64);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    card->repaint();
    // A full repaint draws the glass once, and glassDrawings counts every drawing.
    const int first = card->glassDrawings();
    EXPECT_EQ(first, 1);
    // Ten repaints of a small corner region stand in for frames of the halo, and they must reuse
    // the cached glass.
    for (int frame = 0; frame < 10; ++frame)
        card->repaint(QRect(8, 8, 26, 26));
    EXPECT_EQ(card->glassDrawings(), first) << "a frame of the halo draws the glass anew";
    // A new height invalidates the cache, so the next repaint draws the glass again.
    card->resize(316, 90);
    card->repaint();
    EXPECT_EQ(card->glassDrawings(), first + 1) << "a new size";

    // At each pixel ratio, the card rendered through its cache must match glass painted straight
    // onto an image of the same size, with the shape inset half a pixel and rounded by the card
    // radius, to a largest difference of at most 1.
    for (const double dpr : {1.0, 2.0}) {
        auto picture = [&] {
            QImage image(card->size() * dpr, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            return image;
        };
        QImage cached = picture();
        card->render(&cached, {}, {}, QWidget::RenderFlags());
        QImage direct = picture();
        {
            QPainter p(&direct);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(card->rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                                 MenuBarTokens::kCardRadius, MenuBarTokens::kCardRadius);
            LiquidGlass::paintBack(p, shape, {}, Qt::transparent, false);
            LiquidGlass::paintFront(p, shape, {}, false);
        }
        EXPECT_LE(test::largestDifference(cached, direct), 1) << dpr;
    }
    // The picture at ratio 1 reuses the glass drawn for the resized card, and only the picture at
    // ratio 2 needs its own drawing.
    EXPECT_EQ(card->glassDrawings(), first + 2) << "once more for the doubled picture";
}

class MenuBarViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The history gets its own file under the test home, removed first so each test starts
        // with no entries.
        QDir().mkpath(test::home() + "/menubar");
        QFile::remove(historyPath());
        history = std::make_unique<HistoryStore>(historyPath());
        UpdaterSetup setup;
        setup.siteURL = QUrl(site.url("/nolvea"));
        setup.version = "1.0";
        setup.build = 10;
        setup.publicKey = "11qYAYKxCrfVS_7TyWQHOg7hcvPapiMlrwIaaPcHURo"; // an Ed25519 test key
        updater = std::make_unique<Updater>(setup);
        permissions = std::make_unique<Permissions>(probe);
        // The shared settings get known values before the view reads them: cleanup on, agent off,
        // sounds on, right Command key.
        settings.setAiCleanupEnabled(true);
        settings.setAgentEnabled(false);
        settings.setPlaySounds(true);
        settings.setHotkey(HotkeyChoice::rightCommand);
        // The actions are history, settings, demo and quit, in that order. History and demo are
        // left empty, and the footer tests expect those two buttons to be disabled. Settings and
        // quit count their clicks.
        view = std::make_unique<MenuBarView>(
            MenuBarView::Sources{state, settings, *permissions, ai, *history, *updater},
            MenuBarActions{{}, [this] { ++settingsOpened; }, {}, [this] { ++quits; }});
        view->adjustSize();
        view->show();
    }
    void TearDown() override {
        // The view is destroyed first, while the history and the other sources it reads are still
        // alive, and then pending history writes are flushed.
        view.reset();
        history->flush();
    }
    static QString historyPath() { return test::home() + "/menubar/history.json"; }

    QAbstractButton* button(const QString& accessibleName) const {
        for (auto* b : view->findChildren<QAbstractButton*>())
            if (b->accessibleName() == accessibleName && b->isVisibleTo(view.get())) return b;
        return nullptr;
    }
    QStringList labels() const {
        QStringList out;
        for (auto* l : view->findChildren<QLabel*>())
            if (l->isVisibleTo(view.get()) && !l->text().isEmpty())
                out << (l->accessibleName().isEmpty() ? l->text() : l->accessibleName());
        return out;
    }
    QList<MenuBarRecentRow*> recentRows() const {
        QList<MenuBarRecentRow*> out;
        for (auto* r : view->findChildren<MenuBarRecentRow*>())
            if (r->isVisibleTo(view.get())) out << r;
        return out;
    }
    void settle() {
        // Cards rebuilt on new data delete their old widgets later, so those deletions are
        // delivered first to keep stale children out of findChildren. Resizing afterwards makes
        // the geometry match the new content.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        view->adjustSize();
    }

    AppState state;
    AppSettings& settings = AppSettings::shared();
    std::shared_ptr<Probe> probe = std::make_shared<Probe>();
    std::unique_ptr<Permissions> permissions;
    AIStatus ai;
    std::unique_ptr<HistoryStore> history;
    test::LoopbackServer site;
    std::unique_ptr<Updater> updater;
    std::unique_ptr<MenuBarView> view;
    int settingsOpened = 0;
    int quits = 0;
};

TEST_F(MenuBarViewTest, EverythingFitsTheFixedWidth) {
    // With nothing granted, the permissions card appears, and an over-long answer and model name
    // check that text wraps instead of widening the view.
    probe->granted = {};
    permissions->refresh();
    history->add(HistoryEntry::make(HistoryEntry::Kind::agent, "App", "t",
                                    QString("uma resposta bem comprida ").repeated(20)));
    settings.setModel(QString("um-modelo-de-nome-muito-comprido-").repeated(6));
    settle();
    EXPECT_EQ(view->width(), MenuBarTokens::kWidth);
    // Every visible descendant must end inside the view's width.
    for (QWidget* w : view->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(view.get())) continue;
        const QRect inView(w->mapTo(view.get(), QPoint()), w->size());
        EXPECT_LE(inView.right(), view->width() - 1)
            << w->metaObject()->className() << " " << w->accessibleName().toStdString();
    }
    for (const QString& name : {"Histórico", "Ajustes", "Demo", "Sair"})
        EXPECT_NE(button(name), nullptr) << name.toStdString();
}

TEST_F(MenuBarViewTest, HeaderFollowsTheStage) {
    EXPECT_TRUE(labels().contains("Pronto · segure Super direito"));
    state.setMode(VoiceMode::agent);
    state.setStage(AppState::Stage::listening);
    EXPECT_TRUE(labels().contains("Ouvindo o pedido…"));
    state.setStatusText("Pensando…");
    state.setStage(AppState::Stage::processing);
    // During processing the header shows the status text.
    EXPECT_TRUE(labels().contains("Pensando…"));
    settings.setHotkey(HotkeyChoice::fn);
    state.setStage(AppState::Stage::idle);
    EXPECT_TRUE(labels().contains("Pronto · segure Menu ☰"));
}

// A desktop whose shortcuts portal answered without binding a key (Plasma 5.27): the header
// names no key to hold until one comes through the desktop.
TEST_F(MenuBarViewTest, HeaderNamesNoKeyWhileTheDesktopBoundNone) {
    settings.setHotkey(HotkeyChoice::fn);
    // An unbound desktop route makes the header ask for a binding instead of naming a key.
    probe->binding = {.route = HotkeyBinding::Route::desktopCommand,
                      .trouble = HotkeyBinding::PortalTrouble::unbound};
    permissions->refresh();
    settle();
    EXPECT_TRUE(labels().contains("Pronto · associe a tecla nos atalhos do ambiente"))
        << labels().join(" | ").toStdString();
    // No visible label tells the user to hold a key.
    EXPECT_TRUE(labels().filter("segure").isEmpty()) << labels().join(" | ").toStdString();
    // Once the binding has been heard, the header names the Menu key again.
    probe->binding.heard = true;
    permissions->refresh();
    settle();
    EXPECT_TRUE(labels().contains("Pronto · segure Menu ☰")) << labels().join(" | ").toStdString();
}

TEST_F(MenuBarViewTest, TheHeaderGrowsToALongerStatusWithTheSpring) {
    // The header only animates with motion on, and the frame clock is shared, so motion is
    // switched on explicitly.
    FrameClock::shared().setReduceMotion(false);
    MenuBarHeaderBox* header = view->header();
    settle();
    const int oneLine = header->height();
    const int viewBefore = view->height();

    state.setStatusText("Transcrevendo o áudio com o modelo local, isto pode levar alguns "
                        "segundos na primeira vez");
    state.setStage(AppState::Stage::processing);
    QCoreApplication::processEvents();
    // The long status wraps onto more lines, so the header's target grows past its one-line
    // height.
    const int target = header->targetHeight();
    ASSERT_GT(target, oneLine) << "the long status takes more lines";
    EXPECT_TRUE(header->isResizing());
    // The height moves toward the target over time instead of jumping.
    EXPECT_LT(header->currentHeight(), target) << "not there at once";
    // On its way it passes through the heights between.
    EXPECT_TRUE(test::spinUntil(
        [&] {
            // Lying strictly between the two heights, with a pixel of slack at each end, shows
            // that an intermediate height was seen.
            return header->currentHeight() > oneLine + 1 && header->currentHeight() < target - 1;
        },
        3000));
    ASSERT_TRUE(test::spinUntil([&] { return !header->isResizing(); }, 3000));
    settle();
    EXPECT_EQ(header->height(), target);
    // The view grows by exactly as much as the header did.
    EXPECT_EQ(view->height(), viewBefore + target - oneLine) << "the window grows with it";
    EXPECT_EQ(header->content()->height(), target);

    // Back to one line, and under reduced motion at once.
    FrameClock::shared().setReduceMotion(true);
    state.setStage(AppState::Stage::idle);
    QCoreApplication::processEvents();
    // Under reduced motion the header is already at its one-line target once events are processed.
    EXPECT_FALSE(header->isResizing());
    EXPECT_EQ(header->targetHeight(), oneLine);
    // Motion is switched back on for the tests that follow.
    FrameClock::shared().setReduceMotion(false);
}

TEST_F(MenuBarViewTest, StatusLineCrossFadesToTheNextAndToggleSymbolsSwap) {
    ReplaceTransition* change = view->statusChange();
    state.setStage(AppState::Stage::listening);
    // The status line takes the new text at once, while a copy of the old text fades out.
    EXPECT_EQ(view->statusLine()->text(), "Ouvindo…") << "the new text at once";
    QWidget* old = change->leaving();
    ASSERT_NE(old, nullptr) << "the old text fades where it was";
    // The fading copy sits exactly over the status line.
    EXPECT_EQ(old->geometry(), view->statusLine()->geometry());
    EXPECT_TRUE(test::spinUntil([&] { return change->leaving() == nullptr; }, 3000));
    EXPECT_FALSE(change->isRunning());
    // Setting the same text and stage again leaves nothing to fade.
    state.setStatusText("Ouvindo…"); // no new text, nothing to fade
    state.setStage(AppState::Stage::listening);
    EXPECT_EQ(change->leaving(), nullptr);

    // A switch flipped swaps its symbol's colour with the replace transition.
    QAbstractButton* sounds = button("Sons");
    ASSERT_NE(sounds, nullptr);
    // Counts the visible still pictures. A swap adds one holding the old symbol until its
    // transition ends.
    const auto pictures = [&] {
        int n = 0;
        for (StillPicture* w : view->findChildren<StillPicture*>())
            if (w->isVisible()) ++n;
        return n;
    };
    const int before = pictures();
    sounds->click();
    EXPECT_EQ(pictures(), before + 1);
    EXPECT_TRUE(test::spinUntil([&] { return pictures() == before; }, 3000));
}

TEST_F(MenuBarViewTest, TogglesWriteTheSettingsAtOnceAndFollowThem) {
    QAbstractButton* sounds = button("Sons");
    QAbstractButton* agent = button("Modo agente (+ Ctrl)");
    QAbstractButton* cleanup = button("Refinar com IA");
    ASSERT_TRUE(sounds && agent && cleanup);
    // The switches start from the settings fixed in SetUp.
    EXPECT_TRUE(sounds->isChecked());
    EXPECT_FALSE(agent->isChecked());
    // Each click writes its setting at once, with no separate apply step.
    sounds->click();
    EXPECT_FALSE(settings.playSounds());
    agent->click();
    EXPECT_TRUE(settings.agentEnabled());
    cleanup->click();
    EXPECT_FALSE(settings.aiCleanupEnabled());
    settings.setPlaySounds(true); // changed elsewhere (the settings window)
    // The switch follows a change made to the settings from outside the view.
    EXPECT_TRUE(sounds->isChecked());
}

TEST_F(MenuBarViewTest, RecentCardShowsTheThreeNewestAndCopies) {
    // With no history, the recent card is hidden.
    EXPECT_FALSE(labels().contains("Recentes"));
    history->add(HistoryEntry::make(HistoryEntry::Kind::dictation, "App", "t", ""));
    settle();
    EXPECT_TRUE(labels().contains("Recentes"));
    ASSERT_EQ(recentRows().size(), 1);
    // The clipboard is filled first, so the empty copy can be seen replacing it.
    QGuiApplication::clipboard()->setText("antes");
    recentRows()[0]->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "") << "an empty output copies as empty";

    // Nine more entries make ten. The card keeps the three newest, 9, 8 and 7, from top to bottom.
    for (int i = 1; i <= 9; ++i)
        history->add(HistoryEntry::make(HistoryEntry::Kind::dictation, "App", "t",
                                        "resultado " + QString::number(i)));
    settle();
    const auto rows = recentRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->output(), "resultado 9");
    EXPECT_EQ(rows[2]->output(), "resultado 7");
    rows[1]->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "resultado 8");
    EXPECT_EQ(history->entries().size(), 10) << "copying leaves the history as it is";
    // Clearing the history hides the card again.
    history->clear();
    settle();
    EXPECT_FALSE(labels().contains("Recentes"));
}

TEST_F(MenuBarViewTest, InTheWindowRecentRowsTakeTheLinesTheirTextNeedsAtTheirWidth) {
    // Texts made to need one line, two, and more than two in the row's text column.
    const QFontMetrics fm(MenuBarTokens::font(12));
    const int column = 240; // the column's width beside the kind and the copy mark
    // Adds words until the text is at least lines × column wide, so a factor of 1.5 needs two
    // lines and a factor of 4 needs four.
    const auto wordsWider = [&](double lines) {
        QString text = QStringLiteral("reunião");
        while (fm.horizontalAdvance(text) < lines * column)
            text += QStringLiteral(" marcada");
        return text;
    };
    struct Case {
        const char* name;
        QString text;
        int lines;
        bool cut;
    };
    // A row shows at most two lines, so a text needing four is cut to two ending in an ellipsis.
    const Case cases[] = {
        {"short", QStringLiteral("ok"), 1, false},
        {"a line and a half", wordsWider(1.5), 2, false},
        {"four lines", wordsWider(4), 2, true},
    };
    for (const Case& c : cases)
        history->add(HistoryEntry::make(HistoryEntry::Kind::dictation, "App", "t", c.text));
    // The fixture's view is dropped and a new one is placed in a real MenuBarWindow, so the rows
    // are laid out at the window's width.
    view.reset();
    auto* inWindow =
        new MenuBarView({state, settings, *permissions, ai, *history, *updater}, MenuBarActions{});
    MenuBarWindow window(inWindow);
    window.open(QRect());
    QCoreApplication::processEvents();

    QList<MenuBarRecentRow*> rows = inWindow->findChildren<MenuBarRecentRow*>();
    ASSERT_EQ(rows.size(), 3);
    // The rows are sorted by their position, top first, because findChildren does not return them
    // in layout order.
    std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[2 - i]; // the newest, the last added, on top
        MenuBarRecentRow* row = rows[i];
        ASSERT_EQ(row->output(), c.text) << c.name;
        const QStringList lines = row->shownLines();
        EXPECT_EQ(lines.size(), c.lines) << c.name;
        // Each row is exactly as tall as the lines it shows.
        EXPECT_EQ(row->height(), c.lines * fm.lineSpacing()) << c.name;
        EXPECT_EQ(lines.last().endsWith(u'…'), c.cut) << c.name;
        const QRect inWindowRect(row->mapTo(&window, QPoint()), row->size());
        // No row spills outside the window.
        EXPECT_TRUE(window.rect().contains(inWindowRect)) << c.name;
    }
}

TEST_F(MenuBarViewTest, ARecentEntryOfMegabytesIsCutBeforeItIsLaidOutAndCopiedWhole) {
    // 2^17 copies of an eight-character word make 1,048,576 characters.
    const QString huge = QStringLiteral("palavra ").repeated(1 << 17);
    history->add(HistoryEntry::make(HistoryEntry::Kind::dictation, "App", "t", huge));
    settle();
    ASSERT_EQ(recentRows().size(), 1);
    MenuBarRecentRow* row = recentRows()[0];
    // The preview is cut to kPreviewLength plus one character before any layout happens.
    EXPECT_EQ(row->preview().size(), HistoryList::kPreviewLength + 1);
    EXPECT_EQ(row->shownLines().size(), 2);
    // The accessible name stays within 16 characters of the preview length instead of holding the
    // whole text.
    EXPECT_LE(row->accessibleName().size(), HistoryList::kPreviewLength + 16);
    row->click();
    // Copying still puts the entire text on the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text().size(), huge.size());
}

TEST_F(MenuBarViewTest, PermissionsCardListsWhatIsMissing) {
    // Only accessibility is missing, so the card lists it alone.
    probe->granted = {int(PermissionKind::microphone), int(PermissionKind::inputMonitoring)};
    permissions->refresh();
    settle();
    EXPECT_TRUE(labels().contains("Faltam permissões"));
    EXPECT_TRUE(labels().contains("Acessibilidade"));
    EXPECT_FALSE(labels().contains("Microfone"));
    QAbstractButton* allow = button("Permitir Acessibilidade");
    ASSERT_NE(allow, nullptr);
    allow->click();
    // The button asked the probe for accessibility exactly once and for nothing else.
    EXPECT_EQ(probe->asked, QList<PermissionKind>{PermissionKind::accessibility});
    // Granting the permission and refreshing removes the whole card.
    probe->granted.insert(int(PermissionKind::accessibility));
    permissions->refresh();
    settle();
    EXPECT_FALSE(labels().contains("Faltam permissões"));
}

// Cards built again after the window was made (permissions, recent results) still take their
// place in the Tab walk: it reads the column top to bottom.
TEST_F(MenuBarViewTest, TabWalksTheColumnInTheOrderItIsSeen) {
    // With only the microphone granted, rows for accessibility and keyboard appear.
    probe->granted = {int(PermissionKind::microphone)};
    permissions->refresh();
    history->add(HistoryEntry::make(HistoryEntry::Kind::dictation, "App", "t", "primeiro"));
    // "segundo" was added last, so it is listed first.
    history->add(HistoryEntry::make(HistoryEntry::Kind::dictation, "App", "t", "segundo"));
    settle();
    QStringList walk;
    QWidget* start = button("Permitir Acessibilidade");
    ASSERT_NE(start, nullptr);
    QWidget* w = start;
    // Goes once around the whole focus chain from the first permission button, keeping only the
    // widgets Tab can reach.
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(view.get()) && w->isEnabled())
            walk << w->accessibleName();
        w = w->nextInFocusChain();
    } while (w != start);
    // Histórico and Demo do not appear because their actions are empty, which leaves them
    // disabled.
    EXPECT_EQ(walk, (QStringList{"Permitir Acessibilidade", "Permitir Teclado", "Refinar com IA",
                                 "Modo agente (+ Ctrl)", "Sons", "Copiar: segundo",
                                 "Copiar: primeiro", "Ajustes", "Sair"}));
}

// Each opening puts the keyboard at the top of the column, whatever held it when the window
// last closed: a person who opens the tray with the keyboard starts reading from the top.
TEST_F(MenuBarViewTest, OpeningPutsTheKeyboardAtTheTopOfTheColumn) {
    view.reset();
    // All four actions are set, so every footer button is enabled and can take focus.
    auto* inWindow = new MenuBarView({state, settings, *permissions, ai, *history, *updater},
                                     MenuBarActions{[] {}, [] {}, [] {}, [] {}});
    MenuBarWindow window(inWindow);
    const auto focused = [&]() -> QString {
        // The window's own choice, which it keeps while another window is active.
        QWidget* w = window.focusWidget();
        return w ? w->accessibleName() : QStringLiteral("(nada)");
    };
    // The control a reader meets first: the highest, then the leftmost.
    const auto top = [&] {
        QWidget* best = nullptr;
        QPoint bestAt;
        for (QWidget* w : inWindow->findChildren<QWidget*>()) {
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&window) || !w->isEnabled())
                continue;
            const QPoint at = w->mapTo(&window, QPoint(0, 0));
            if (!best || std::pair(at.y(), at.x()) < std::pair(bestAt.y(), bestAt.x())) {
                best = w;
                bestAt = at;
            }
        }
        return best ? best->accessibleName() : QString();
    };
    // Two rounds, each leaving focus on a different footer button before the window closes.
    for (const QString& last : {QStringLiteral("Histórico"), QStringLiteral("Sair")}) {
        window.open(QRect());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // On opening, focus is on the top control whatever held it before.
        EXPECT_EQ(focused(), top()) << last.toStdString();
        // Focus is given as a mouse click would give it, and the window then hides while holding
        // it.
        for (auto* b : inWindow->findChildren<QAbstractButton*>())
            if (b->accessibleName() == last) b->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(focused(), last);
        window.hide();
        QCoreApplication::processEvents();
    }
}

TEST_F(MenuBarViewTest, UpdateCardGoesAwayWhenPressed) {
    // There is no update card before any check has run.
    EXPECT_EQ(button("Atualizar para a versão 2.0"), nullptr);
    // Serves a release newer than the version 1.0, build 10, that the updater was set up with.
    site.on("GET", "/nolvea/downloads/latest.json",
            test::HttpResponse::json(R"({"version":"2.0","build":11,)"
                                     R"("url":"http://127.0.0.1:1/Nolvea.zip",)"
                                     R"("sha256":"aa","signature":"bb"})"));
    // The check is awaited so that the phase has changed before the view is settled.
    test::await(updater->check(false));
    settle();
    EXPECT_TRUE(labels().contains("Versão 2.0 disponível"));
    // The served release has no notes, so the card shows the fallback line.
    EXPECT_TRUE(labels().contains("Melhorias e correções"));
    QAbstractButton* install = button("Atualizar para a versão 2.0");
    ASSERT_NE(install, nullptr);
    // Pressing install moves the updater out of the available phase, and the card goes with it.
    install->click();
    settle();
    EXPECT_FALSE(labels().contains("Versão 2.0 disponível"));
}

TEST_F(MenuBarViewTest, TheFooterFitsWithEveryPlaceReachable) {
    // Every action there, as in the running application and the preview.
    view = std::make_unique<MenuBarView>(
        MenuBarView::Sources{state, settings, *permissions, ai, *history, *updater},
        MenuBarActions{[] {}, [] {}, [] {}, [] {}});
    view->show();
    settle();
    // Squeezed as the preview squeezes it, too.
    for (const int height : {view->sizeHint().height(), 460}) {
        // Each height is applied at the fixed width before the buttons are measured.
        view->resize(MenuBarTokens::kWidth, height);
        QCoreApplication::processEvents();
        QList<QRect> buttons;
        for (const QString& name : {"Histórico", "Ajustes", "Demo", "Sair"}) {
            QAbstractButton* b = button(name);
            ASSERT_NE(b, nullptr) << name.toStdString();
            EXPECT_TRUE(b->isEnabled()) << name.toStdString();
            const QRect r(b->mapTo(view.get(), QPoint()), b->size());
            // No button is narrower than its size hint, so none is cut off.
            EXPECT_GE(r.width(), b->sizeHint().width()) << name.toStdString() << " is cut";
            EXPECT_LE(r.right(), view->width() - 14) << name.toStdString();
            // Each button is checked against those placed before it, so no two overlap.
            for (const QRect& before : buttons)
                EXPECT_FALSE(r.intersects(before)) << name.toStdString() << " overlaps";
            buttons << r;
        }
        // The column is padded 14 on each side, once.
        EXPECT_EQ(buttons.front().left(), 14);
        // The last button's inclusive right edge is the width minus 15, leaving 14 pixels of
        // padding.
        EXPECT_EQ(buttons.back().right(), MenuBarTokens::kWidth - 14 - 1);
    }
}

TEST_F(MenuBarViewTest, FooterLeadsWhereItCan) {
    // History and demo have empty actions in the fixture, so they are disabled and their tooltips
    // say they are not available yet.
    EXPECT_FALSE(button("Histórico")->isEnabled());
    EXPECT_FALSE(button("Demo")->isEnabled());
    EXPECT_TRUE(button("Histórico")->toolTip().contains("ainda não disponível"));
    // Settings and quit each run their callback once per click.
    button("Ajustes")->click();
    EXPECT_EQ(settingsOpened, 1);
    button("Sair")->click();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(button("Sair")->toolTip(), "Sair da Nolvea");
}

} // namespace
