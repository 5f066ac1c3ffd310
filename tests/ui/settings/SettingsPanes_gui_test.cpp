/*
 * Exercises the settings panes through their widgets: the general, vocabulary and about panes, the
 * voice card, the Google card, and the settings view with its sidebar. The tests cover keyboard
 * focus order, accessible names and roles, painted colours, and when a setting is written. Most
 * tests work on shared singletons such as AppSettings::shared() and set back at the end what they
 * changed, so later tests start from the usual values. Platform services (speech engine, voice
 * installer, system voice, permission probe, clock) are replaced by small classes defined here;
 * each is installed before the widget under test is built and uninstalled after. Screenshots of
 * some states are saved under the build folder's screenshots directory.
 */
#include "core/AppSettings.h"
#include "core/Permissions.h"
#include "mcp/GoogleConnect.h"
#include "mcp/MCPManager.h"
#include "platform/Platform.h"
#include "platform/SpeechEngine.h"
#include "platform/SpeechModelDownload.h"
#include "platform/SystemVoice.h"
#include "platform/VoiceInstaller.h"
#include "speech/Speaker.h"
#include "speech/TTSServer.h"
#include "support/FrameSteps.h"
#include "support/SpeechServerScript.h"
#include "support/fakes/FakePermissionProbe.h"
#include "support/fakes/ManualClock.h"
#include "system/LoginItem.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/widgets/FocusRing.h"
#include "ui/kit/widgets/SettingRow.h"
#include "ui/kit/widgets/SettingsCard.h"
#include "ui/kit/widgets/SettingsSwitch.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/settings/DisclosureButton.h"
#include "ui/settings/GoogleSetupCard.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/VoiceCardPresentation.h"
#include "ui/settings/VoiceCardRules.h"
#include "ui/settings/VoiceSettingsCard.h"
#include "ui/settings/panes/AboutSettings.h"
#include "ui/settings/panes/GeneralSettings.h"
#include "ui/settings/panes/VocabularySettings.h"
#include "ui/shared/HotkeyRouteTexts.h"
#include "ui/shell/AppServices.h"
#include "updates/Updater.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// The autostart entry's folder is removed, and a plain file is made at its path, so registering
// launch at login cannot succeed. The click must emit toggled once and leave the switch unchecked.
// The blocker file is removed at the end so other tests can use the folder.
TEST(GeneralPane, ASwitchThatCouldNotRegisterFallsBackWithoutRunningAgain) {
    // The autostart folder cannot be made: a file sits where it goes.
    const QString folder = QFileInfo(LoginItem::defaultEntryPath()).absolutePath();
    QDir(folder).removeRecursively();
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    GeneralSettings pane(AppSettings::shared(), Permissions::shared(),
                         SpeechModelDownload::shared());
    SettingsSwitch* toggle = pane.launchAtLoginSwitch();
    QSignalSpy toggled(toggle, &SettingsSwitch::toggled);
    EXPECT_FALSE(toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle->isChecked()) << "back to what the session has";
    EXPECT_EQ(toggled.count(), 1);
    QFile::remove(folder);
}

// Starts from sounds on and no user name, clicks the sounds row's control and types into the name
// row's field. Both settings must hold the new values right after, with no apply step. Sounds are
// set back on at the end.
TEST(GeneralPane, EveryControlWritesItsSettingAtOnce) {
    AppSettings& s = AppSettings::shared();
    s.setPlaySounds(true);
    s.setUserName(QString());
    GeneralSettings pane(AppSettings::shared(), Permissions::shared(),
                         SpeechModelDownload::shared());
    for (auto* row : pane.findChildren<SettingRow*>()) {
        if (row->title() == "Sons de feedback") QTest::mouseClick(row->trailing(), Qt::LeftButton);
        if (row->title() == "Seu nome") QTest::keyClicks(row->trailing(), "Ana");
    }
    EXPECT_FALSE(s.playSounds());
    EXPECT_EQ(s.userName(), "Ana");
    s.setPlaySounds(true);
}

// In every section, each stop Tab makes is a control that shows its ring and says what it is.
TEST(SettingsWindowView, EveryTabStopOfEverySectionShowsItsRingAndHasAName) {
    // For each section, the focus chain is walked from the view until it comes back to the view.
    // Each widget that takes Tab focus and is visible and enabled must be marked by FocusRing and
    // have a non-empty accessible name; the class name goes into the failure message.
    SettingsView view(AppServices::settings());
    view.resize(760, 560);
    view.show();
    for (SettingsSection section : SettingsSections::allCases()) {
        SCOPED_TRACE(SettingsSections::rawValue(section).toStdString());
        view.setSection(section);
        QCoreApplication::processEvents();
        QWidget* w = &view;
        do {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&view) && w->isEnabled()) {
                EXPECT_TRUE(FocusRing::marks(w))
                    << w->metaObject()->className() << " " << w->accessibleName().toStdString();
                EXPECT_FALSE(
                    QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty())
                    << w->metaObject()->className();
            }
            w = w->nextInFocusChain();
        } while (w != &view);
    }
}

// Opens what a link points at, and counts it.
class OpenedPages : public QObject {
    Q_OBJECT

public:
    // Every URL handed to open, in order. open is registered as a QDesktopServices URL handler, so
    // links land here and no browser is started.
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// By keyboard alone, Tab goes down every pane as drawn: after the sidebar each stop stands at
// or below the one before (or beside it on its row), also once a provider's rows were built
// again and with the Google guide open; the links are stops, and Return opens them.
TEST(SettingsWindowView, TabGoesDownEveryPaneAsDrawnAndReachesTheLinks) {
    // The provider is set to one that needs a key, so the AI pane has a key link. The window must
    // be active before any Tab is pressed, since key events go to the focus widget of the active
    // window.
    AppSettings& s = AppSettings::shared();
    s.setAiProvider(AIProvider::openAI);
    SettingsView view(AppServices::settings());
    view.resize(760, 560);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto* sidebar = view.findChild<QListWidget*>();
    auto* scroll = view.findChild<QScrollArea*>();
    // The stops of the pane in the order Tab reaches them from the sidebar.
    auto walk = [&] {
        // Deferred deletes and events are flushed first, so rows rebuilt for a new provider are
        // the ones walked. Focus starts on the sidebar, and Tab is pressed at most 100 times. The
        // walk stops when focus leaves the pane, disappears, or reaches a widget already visited,
        // which means the chain has wrapped.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QList<QWidget*> stops;
        QStringList names;
        sidebar->setFocus(Qt::TabFocusReason);
        QWidget* pane = scroll->widget();
        QRect last;
        for (int i = 0; i < 100; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* w = QApplication::focusWidget();
            if (!w || !pane->isAncestorOf(w) || stops.contains(w)) break;
            // The stop's rectangle in pane coordinates. Its centre must not be above the previous
            // stop's top edge, which still allows a stop beside the previous one on the same row.
            // last starts as an empty rectangle at the origin, so the first stop passes.
            const QRect r(w->mapTo(pane, QPoint()), w->size());
            EXPECT_GE(r.center().y(), last.top()) << "up from " << names.join(", ").toStdString()
                                                  << " to " << w->accessibleName().toStdString();
            last = r;
            stops << w;
            names << w->accessibleName();
        }
        return stops;
    };
    // Every visible control of the pane Tab can stop at is among the stops.
    auto expectAllReached = [&](const QList<QWidget*>& stops) {
        // Checkable buttons in an exclusive group are left out, since Tab visits such a group only
        // once. Widgets with a focus proxy are left out too, since their focus goes to the proxy.
        for (QWidget* w : scroll->widget()->findChildren<QWidget*>()) {
            auto* b = qobject_cast<QAbstractButton*>(w);
            const bool inGroup = b && b->isCheckable() && (b->autoExclusive() || b->group());
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&view) && w->isEnabled() &&
                !w->focusProxy() && !inGroup) // a group is one stop
                EXPECT_TRUE(stops.contains(w))
                    << w->metaObject()->className() << " " << w->accessibleName().toStdString();
        }
    };
    for (SettingsSection section : SettingsSections::allCases()) {
        SCOPED_TRACE(SettingsSections::rawValue(section).toStdString());
        view.setSection(section);
        // In the integrations section every closed disclosure is opened, so the stops of the
        // Google guide are walked as well.
        if (section == SettingsSection::integrations)
            for (auto* guide : scroll->widget()->findChildren<DisclosureButton*>())
                if (!guide->isOpen()) guide->click();
        expectAllReached(walk());
    }

    view.setSection(SettingsSection::ai);
    // The provider changes while the AI pane is shown, so each walk runs over rows rebuilt for
    // that provider. The key link must be among the stops exactly when the provider needs a key
    // and has a key page. Where there is one, it must report the Link role.
    for (AIProvider p : {AIProvider::claudeAccount, AIProvider::ollama, AIProvider::openAI}) {
        SCOPED_TRACE(p.label().toStdString());
        s.setAiProvider(p);
        const QList<QWidget*> stops = walk();
        expectAllReached(stops);
        QWidget* link = nullptr;
        for (QWidget* w : stops)
            if (w->accessibleName() == "Obter chave") link = w;
        EXPECT_EQ(link != nullptr, p.needsKey() && !p.keyPage().isEmpty());
        if (!link) continue;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(link)->role(), QAccessible::Link);
        OpenedPages pages;
        // https links go to pages only for one Return press and are then unregistered. The link
        // must show its ring when focused by Tab, and Return must open its key page and nothing
        // else. The provider is set back after the loop.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &pages, "open");
        link->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(FocusRing::shownFor(), link);
        QTest::keyClick(link, Qt::Key_Return);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        EXPECT_EQ(pages.opened, QList<QUrl>{p.keyPage()});
    }
    s.setAiProvider(AIProvider::lmStudio);
}

// Counts the layout passes asked of the widgets it watches.
class LayoutCounter : public QObject {
public:
    int count = 0;

protected:
    // Adds one for each LayoutRequest event and returns false, so every event still reaches its
    // widget unchanged.
    bool eventFilter(QObject*, QEvent* e) override {
        count += e->type() == QEvent::LayoutRequest;
        return false;
    }
};

// A pane at rest lays nothing out again: naming its pickers and fields by their rows is done
// once, not on every pass.
TEST(SettingsWindowView, APaneAtRestLaysNothingOutAgain) {
    SettingsView view(AppServices::settings());
    view.resize(760, 560);
    view.show();
    // Ten rounds of events let the first layout passes settle before the filter goes onto every
    // widget of the view. The twenty rounds after that must bring no LayoutRequest to any of them.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    LayoutCounter passes;
    for (QWidget* w : view.findChildren<QWidget*>())
        w->installEventFilter(&passes);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(passes.count, 0);
}

// A picker's list opens in a window of its own: the choice under the keyboard is lit in the
// brand's purple there too, not in the platform's blue.
TEST(GeneralPane, APickersListLightsItsChoiceInTheBrandsPurple) {
    // The push-to-talk picker is found by its row title. Its popup is opened, the second entry is
    // made current, and that entry's rectangle is grabbed from the popup's viewport after the
    // repaint.
    SettingsView view(AppServices::settings());
    view.resize(760, 560);
    view.show();
    QComboBox* key = nullptr;
    for (auto* row : view.pane()->findChildren<SettingRow*>())
        if (row->title() == "Tecla para falar") key = qobject_cast<QComboBox*>(row->trailing());
    ASSERT_NE(key, nullptr);
    key->showPopup();
    QAbstractItemView* list = key->view();
    ASSERT_TRUE(list->isVisible());
    list->setCurrentIndex(key->model()->index(1, 0));
    QCoreApplication::processEvents();
    const QRect row = list->visualRect(list->currentIndex());
    const QImage shown = list->viewport()->grab(row).toImage();
    // Lit in the purple over most of the row (the words aside), nowhere in the blue.
    int purple = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // A pixel counts as purple when each of its channels is within 11 of the matching
            // channel of Brand::roxo(). More than a third of the row's pixels must count, which
            // leaves room for the text.
            purple += std::abs(c.red() - Brand::roxo().red()) < 12 &&
                      std::abs(c.green() - Brand::roxo().green()) < 12 &&
                      std::abs(c.blue() - Brand::roxo().blue()) < 12;
        }
    EXPECT_GT(purple, shown.width() * shown.height() / 3);
    key->hidePopup();
}

// The key picker is read as "Menu" but looks exactly as a picker of "Menu ☰" does, closed and
// open: the symbol is drawn, never spoken.
TEST(GeneralPane, TheKeyPickerShowsTheSymbolItsSpokenNameLeavesOut) {
    // With fn chosen, the picker's current text must be "Menu", its spoken name. plain is a stock
    // QComboBox with the same parent and size that lists the texts as they should be drawn. Each
    // index is set on both pickers, and the two closed pickers must grab to identical images.
    AppSettings::shared().setHotkey(HotkeyChoice::fn);
    SettingsView view(AppServices::settings());
    view.resize(760, 560);
    view.show();
    QComboBox* key = nullptr;
    for (auto* row : view.pane()->findChildren<SettingRow*>())
        if (row->title() == "Tecla para falar") key = qobject_cast<QComboBox*>(row->trailing());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->currentText(), "Menu");
    const QStringList shown{"Menu ☰", "Alt Gr", "Super direito"};
    auto* plain = new QComboBox(key->parentWidget());
    plain->addItems(shown);
    plain->setFixedSize(key->size());
    plain->show();
    for (int i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i].toStdString());
        key->setCurrentIndex(i);
        plain->setCurrentIndex(i);
        EXPECT_EQ(key->grab().toImage(), plain->grab().toImage()) << "closed";
    }
    key->showPopup();
    plain->showPopup();
    ASSERT_TRUE(key->view()->isVisible());
    // With both popups open, each row of the key picker's list must grab to the same image as the
    // matching row of the plain list, so the drawn symbol appears there too.
    for (int i = 0; i < shown.size(); ++i) {
        const QImage ours = key->view()
                                ->viewport()
                                ->grab(key->view()->visualRect(key->model()->index(i, 0)))
                                .toImage();
        const QImage theirs = plain->view()
                                  ->viewport()
                                  ->grab(plain->view()->visualRect(plain->model()->index(i, 0)))
                                  .toImage();
        EXPECT_EQ(ours, theirs) << "open, row " << i;
    }
    key->hidePopup();
    plain->hidePopup();
}

// Each re-read of the permissions asks the desktop: the pane polls only while it is on screen.
TEST(GeneralPane, PollsThePermissionsOnlyWhileOnScreen) {
    // A ManualClock becomes the clock, so poll timers fire only when the test advances it. It is
    // uninstalled at the end by installing null. Permissions run over the probe made here, whose
    // granted set the test fills.
    ManualClock clock;
    Clock::install(&clock);
    auto probe = std::make_shared<test::FakePermissionProbe>();
    {
        Permissions permissions(probe);
        // The pane is a child of window, so building it alone starts no poll. Polling starts when
        // the window is shown, and advancing one second lets a poll pick up the microphone grant
        // just put on the probe.
        QWidget window;
        auto* pane = new GeneralSettings(AppSettings::shared(), permissions,
                                         SpeechModelDownload::shared(), {}, &window);
        EXPECT_FALSE(permissions.isPolling()) << "built, not yet shown";
        window.show();
        EXPECT_TRUE(permissions.isPolling());
        probe->granted.insert(int(PermissionKind::microphone));
        clock.advance(std::chrono::seconds(1));
        EXPECT_TRUE(permissions.isGranted(PermissionKind::microphone));

        // Hiding the window must stop polling and leave no pending timer on the clock. Hiding only
        // the pane stops it as well. A pane deleted while shown must stop it, since its hide never
        // comes.
        window.hide();
        EXPECT_FALSE(permissions.isPolling()) << "the window closed";
        EXPECT_EQ(clock.pendingTimers(), 0);
        window.show();
        EXPECT_TRUE(permissions.isPolling()) << "reopened";
        pane->hide();
        EXPECT_FALSE(permissions.isPolling()) << "another pane took its place";
        pane->show();
        delete pane;
        EXPECT_FALSE(permissions.isPolling()) << "gone while shown";

        // Drawn only for a picture.
        QWidget offscreen;
        // WA_DontShowOnScreen lets the window be shown and painted without appearing on screen. A
        // pane inside it must not poll. The pane belongs to offscreen and is deleted with it.
        offscreen.setAttribute(Qt::WA_DontShowOnScreen);
        new GeneralSettings(AppSettings::shared(), permissions, SpeechModelDownload::shared(), {},
                            &offscreen);
        offscreen.show();
        EXPECT_FALSE(permissions.isPolling());
    }
    Clock::install(nullptr);
}

// Where the desktop hands the key over (Wayland), the activation card says how to bind it there,
// following the portal as it answers, and input monitoring says what it means here.
TEST(GeneralPane, UnderWaylandTellsHowTheKeyIsBound) {
    // The probe reports the desktop-command route, so the general pane shows commands to bind in
    // the desktop. The window is made tall so every card fits. shown joins the texts of the
    // visible labels with newlines.
    auto probe = std::make_shared<test::FakePermissionProbe>();
    probe->binding.route = HotkeyBinding::Route::desktopCommand;
    Permissions permissions(probe);
    QWidget window;
    new GeneralSettings(AppSettings::shared(), permissions, SpeechModelDownload::shared(), {},
                        &window);
    window.resize(720, 1400);
    window.show();
    const auto shown = [&] {
        QStringList texts;
        for (const QLabel* l : window.findChildren<QLabel*>())
            if (l->isVisibleTo(&window)) texts << l->text();
        return texts.join(u'\n');
    };
    EXPECT_TRUE(shown().contains("nolvea --hotkey press")) << shown().toStdString();
    EXPECT_TRUE(shown().contains("nolvea --hotkey toggle"));
    // The commands are copied as typed, by keyboard alone.
    QLabel* route = nullptr;
    // route is the last label whose text contains the press command. Focusing it and pressing
    // select-all and copy must put the labelled line with that command on the clipboard, so the
    // label has to take keyboard focus and text selection.
    for (QLabel* l : window.findChildren<QLabel*>())
        if (l->text().contains("nolvea --hotkey press")) route = l;
    ASSERT_NE(route, nullptr);
    route->setFocus();
    QTest::keyClick(route, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(route, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(
        QGuiApplication::clipboard()->text().contains("Ao apertar: nolvea --hotkey press\n"))
        << QGuiApplication::clipboard()->text().toStdString();
    const QString dir = QStringLiteral(NOLVEA_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(route->parentWidget()->grab().save(dir + "/settings-hotkey-commands.png"));
    // The input monitoring row must show the detail HotkeyRouteTexts gives for this binding, not
    // the text about noticing a held key.
    EXPECT_TRUE(shown().contains(HotkeyRouteTexts::inputMonitoringDetail(probe->binding)));
    EXPECT_FALSE(shown().contains("Para perceber quando você segura"));

    // A binding from the shortcuts portal on the Menu key, picked up by refresh, replaces the
    // commands with a line naming the key. An empty binding then takes the Wayland text away
    // altogether.
    probe->binding = {HotkeyBinding::Route::shortcutsPortal, "Menu", false, {}};
    permissions.refresh();
    EXPECT_TRUE(shown().contains("está em Menu")) << shown().toStdString();
    EXPECT_FALSE(shown().contains("nolvea --hotkey press"));

    probe->binding = {};
    permissions.refresh();
    EXPECT_FALSE(shown().contains("Sessão Wayland")) << "X11 says what it always said";
}

// The vocabulary starts empty. Whitespace alone keeps Add disabled, and Return adds nothing. "
// Tesmiro " is stored trimmed and the field is emptied. Adding the same word again stores nothing
// new and leaves the typed text in the field. The chip's remove button empties the list, and the
// empty label is waited for, since the last chip is shown leaving before it appears.
TEST(VocabularyPane, AddsFromTheFieldAndRemovesChips) {
    AppSettings& s = AppSettings::shared();
    s.setVocabulary({});
    VocabularySettings pane(AppSettings::shared());
    pane.show();
    EXPECT_FALSE(pane.emptyLabel()->isHidden());
    EXPECT_FALSE(pane.addButton()->isEnabled());
    QTest::keyClicks(pane.field(), "  \t");
    EXPECT_FALSE(pane.addButton()->isEnabled());
    QTest::keyClick(pane.field(), Qt::Key_Return);
    EXPECT_TRUE(s.vocabulary().isEmpty());

    pane.field()->clear();
    QTest::keyClicks(pane.field(), " Tesmiro ");
    QTest::keyClick(pane.field(), Qt::Key_Return);
    EXPECT_EQ(s.vocabulary(), QStringList{"Tesmiro"});
    EXPECT_TRUE(pane.field()->text().isEmpty());
    QTest::keyClicks(pane.field(), "Tesmiro");
    QTest::mouseClick(pane.addButton(), Qt::LeftButton);
    EXPECT_EQ(s.vocabulary(), QStringList{"Tesmiro"});
    EXPECT_EQ(pane.field()->text(), "Tesmiro") << "a repeat keeps the field";
    EXPECT_TRUE(pane.emptyLabel()->isHidden());

    QAbstractButton* remove = nullptr;
    for (auto* b : pane.chips()->findChildren<QAbstractButton*>())
        if (b->accessibleName() == "Remover Tesmiro") remove = b;
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(s.vocabulary().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pane.emptyLabel()->isHidden(); }, 5000));
}

// Adding empties the field, and the emptied field disables "Adicionar": the keyboard goes back
// to the field (its ring shown after a key, not after a click), never on to a chip's "Remover",
// where the next Space would delete a word.
TEST(VocabularyPane, AfterAddingTheKeyboardIsBackInTheField) {
    // One case adds by Space on the Add button after Tab focus, the other by a mouse click. After
    // each add, focus must be back in the field, with its ring shown only in the keyboard case. A
    // Space pressed then goes to the field and must remove no word. The field is cleared before
    // the next case, and the list is emptied at the end.
    AppSettings& s = AppSettings::shared();
    s.setVocabulary({"Kubernetes"});
    VocabularySettings pane(AppSettings::shared());
    pane.show();
    pane.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    const struct Case {
        const char* word;
        bool byKeys;
    } cases[] = {{"Tesmiro", true}, {"Vornel", false}};
    QStringList words = {"Kubernetes"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        QTest::keyClicks(pane.field(), c.word);
        if (c.byKeys) {
            pane.addButton()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(pane.addButton(), Qt::Key_Space);
        } else {
            QTest::mouseClick(pane.addButton(), Qt::LeftButton);
        }
        words << c.word;
        EXPECT_EQ(s.vocabulary(), words);
        EXPECT_EQ(QApplication::focusWidget(), pane.field());
        EXPECT_EQ(FocusRing::shownFor(), c.byKeys ? pane.field() : nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(s.vocabulary(), words) << "no word deleted";
        pane.field()->clear();
    }
    s.setVocabulary({});
}

// The vocabulary pane with frames given by a clock moved by hand.
class VocabularyChips : public test::FrameSteps {
protected:
    // Processes events after moving the clock, so effects and geometry changes are applied before
    // each check.
    void run(int ms) {
        FrameSteps::run(ms);
        QCoreApplication::processEvents();
    }
};

TEST_F(VocabularyChips, ChipsGrowInAndShrinkAwayWhereTheyStood) {
    // Reads the chip's PoseEffect. A chip with no effect gives a default Pose, which is how a chip
    // at rest shows.
    const auto pose = [](QWidget* chip) {
        auto* effect = qobject_cast<PoseEffect*>(chip->graphicsEffect());
        return effect ? effect->pose() : Pose{};
    };
    AppSettings& s = AppSettings::shared();
    s.setVocabulary({"Kubernetes", "Tesmiro"});
    {
        VocabularySettings pane(AppSettings::shared());
        pane.resize(500, 300);
        // Chips that are there when the pane opens are simply there.
        for (QWidget* chip : pane.chipWidgets())
            EXPECT_EQ(chip->graphicsEffect(), nullptr);
        pane.show();
        QWidget* kept = pane.chipWidgets()[0];

        // Adding a word keeps the existing chip widgets and adds a new one at scale 0 and opacity
        // 0. At 68 ms it has grown part way and is not yet fully opaque. By 1.5 seconds its effect
        // has been removed.
        s.setVocabulary({"Kubernetes", "Tesmiro", "Olvandro"});
        ASSERT_EQ(pane.chipWidgets().size(), 3);
        EXPECT_EQ(pane.chipWidgets()[0], kept) << "a chip that stays is the same chip";
        QWidget* added = pane.chipWidgets()[2];
        EXPECT_EQ(pose(added).scale, 0);
        EXPECT_EQ(pose(added).opacity, 0);
        run(68);
        EXPECT_GT(pose(added).scale, 0);
        EXPECT_LT(pose(added).opacity, 1);
        run(1500);
        EXPECT_EQ(added->graphicsEffect(), nullptr) << "at rest";

        // A removed word's chip shrinks where it stood, taking no clicks, while the rest move.
        QWidget* removed = pane.chipWidgets()[1];
        // The removed chip's geometry is kept before removal. The chip leaves chipWidgets at once,
        // joins leavingChips and ignores the mouse. It must stay at that geometry while it shrinks
        // and fades, and end hidden with no chips left leaving.
        const QRect where = removed->geometry();
        s.setVocabulary({"Kubernetes", "Olvandro"});
        EXPECT_EQ(pane.chipWidgets(), (QList<QWidget*>{kept, added}));
        ASSERT_EQ(pane.leavingChips(), QList<QWidget*>{removed});
        EXPECT_TRUE(removed->testAttribute(Qt::WA_TransparentForMouseEvents));
        run(68);
        EXPECT_EQ(removed->geometry(), where);
        EXPECT_LT(pose(removed).scale, 1);
        EXPECT_GT(pose(removed).opacity, 0);
        run(1500);
        EXPECT_TRUE(pane.leavingChips().isEmpty());
        EXPECT_TRUE(removed->isHidden());

        // The last chip leaves before the flow makes way for the empty text.
        s.setVocabulary({});
        // With the list empty, the empty text shows at once, while the chip flow stays visible
        // until the last chip has gone.
        EXPECT_FALSE(pane.emptyLabel()->isHidden());
        EXPECT_FALSE(pane.chips()->isHidden());
        run(1500);
        EXPECT_TRUE(pane.chips()->isHidden());

        // Reduced motion: in and out at once.
        FrameClock::shared().setReduceMotion(true);
        // Under reduced motion a new chip gets no effect, and a removal leaves nothing in
        // leavingChips and hides the flow at once.
        s.setVocabulary({"Vornel"});
        EXPECT_EQ(pane.chipWidgets()[0]->graphicsEffect(), nullptr);
        s.setVocabulary({});
        EXPECT_TRUE(pane.leavingChips().isEmpty());
        EXPECT_TRUE(pane.chips()->isHidden());
    }
}

TEST(SettingsWindowView, APaneShownAgainStartsFresh) {
    // The view opens on general. Text half typed in the vocabulary field must be gone after a
    // visit to about and back, so the pane is built again. The window colour must have a lightness
    // over 200 on the 0 to 255 scale. Each section's preview is built and deleted at once, the
    // caller owning what previewSection returns.
    SettingsView view(AppServices::settings());
    EXPECT_EQ(view.section(), SettingsSection::general);
    view.setSection(SettingsSection::vocabulary);
    auto* vocabulary = qobject_cast<VocabularySettings*>(view.pane());
    ASSERT_NE(vocabulary, nullptr);
    vocabulary->field()->setText("meio digitado");
    view.setSection(SettingsSection::about);
    view.setSection(SettingsSection::vocabulary);
    vocabulary = qobject_cast<VocabularySettings*>(view.pane());
    ASSERT_NE(vocabulary, nullptr);
    EXPECT_TRUE(vocabulary->field()->text().isEmpty());
    // Light whatever the desktop's theme.
    EXPECT_GT(view.palette().color(QPalette::Window).lightness(), 200);
    for (SettingsSection s : SettingsSections::allCases())
        delete SettingsView::previewSection(s, AppServices::settings());
}

// The ink of a symbol's pixmap: the colour of its most opaque pixel.
QColor inkOf(const QPixmap& pixmap) {
    // The pixmap is converted to ARGB32, which is not premultiplied, so pixelColor gives the true
    // colour of faint pixels. The scan keeps the first pixel with the highest alpha, and an empty
    // or fully clear pixmap gives transparent.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() > best.alpha()) best = c;
    return best;
}

TEST(SettingsWindowView, TheSelectedRowsSymbolStandsOutOfTheSelection) {
    // Each sidebar icon must be drawn in the highlight colour normally and in the highlighted-text
    // colour in its Selected mode, so it stands out on a selected row. The ASSERT ensures the two
    // colours differ, or the check would prove nothing.
    SettingsView view(AppServices::settings());
    QListWidget* sidebar = view.sidebar();
    const QColor selection = sidebar->palette().color(QPalette::Highlight);
    const QColor selectedText = sidebar->palette().color(QPalette::HighlightedText);
    ASSERT_NE(selection.rgb(), selectedText.rgb());
    for (int row = 0; row < sidebar->count(); ++row) {
        SCOPED_TRACE(sidebar->item(row)->text().toStdString());
        const QIcon icon = sidebar->item(row)->icon();
        EXPECT_EQ(inkOf(icon.pixmap(16, QIcon::Normal)).rgb(), selection.rgb());
        EXPECT_EQ(inkOf(icon.pixmap(16, QIcon::Selected)).rgb(), selectedText.rgb());
    }
}

// A screen reader chooses a section by selecting its row, which does not make the row current;
// taking the selection away leaves the chosen section selected.
TEST(SettingsWindowView, ARowSelectedThroughAccessibilityChoosesItsSection) {
    // The two ways a screen reader can select a row: the item's toggle action and the list's table
    // interface. A section's int value is used as its row, so the sidebar order must match the
    // enum.
    struct Case {
        const char* how;
        std::function<void(QAccessibleInterface* list, int row)> select;
    };
    const QList<Case> cases{
        {"the row's own toggle",
         [](QAccessibleInterface* list, int row) {
             QAccessibleInterface* item = list->child(row);
             ASSERT_TRUE(item && item->actionInterface());
             item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
         }},
        {"the list's row selection",
         [](QAccessibleInterface* list, int row) {
             ASSERT_NE(list->tableInterface(), nullptr);
             list->tableInterface()->selectRow(row);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        SettingsView view(AppServices::settings());
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.sidebar());
        ASSERT_NE(list, nullptr);
        // Each selection must set the section, make the row current and leave exactly one item
        // selected. Clearing the selection afterwards must keep ai as both section and selected
        // row.
        for (SettingsSection s : {SettingsSection::agent, SettingsSection::ai}) {
            c.select(list, int(s));
            EXPECT_EQ(view.section(), s);
            EXPECT_EQ(view.sidebar()->currentRow(), int(s));
            EXPECT_EQ(view.sidebar()->selectedItems().size(), 1);
        }
        view.sidebar()->clearSelection();
        EXPECT_EQ(view.section(), SettingsSection::ai);
        ASSERT_EQ(view.sidebar()->selectedItems().size(), 1);
        EXPECT_EQ(view.sidebar()->row(view.sidebar()->selectedItems().front()),
                  int(SettingsSection::ai));
    }
}

TEST(AboutPane, TheModelLineFollowsTheAIPane) {
    // The model line must follow a provider and model change at once. A version line of the form
    // "Versão x (n) · " must also be present. The provider is set back at the end.
    AppSettings& s = AppSettings::shared();
    s.setAiProvider(AIProvider::ollama);
    s.setModel("qwen3:8b");
    AboutSettings pane(AppSettings::shared(), Updater::shared(), SpeechModelDownload::shared());
    auto lines = [&] {
        QStringList out;
        for (auto* l : pane.findChildren<QLabel*>())
            out << l->text();
        return out;
    };
    EXPECT_TRUE(lines().contains("IA: Ollama · qwen3:8b"));
    s.setModel("llama3");
    EXPECT_TRUE(lines().contains("IA: Ollama · llama3"));
    EXPECT_FALSE(lines().filter(QRegularExpression("^Versão .+ \\(\\d+\\) · ")).isEmpty());
    s.setAiProvider(AIProvider::lmStudio);
}

// Whisper for every language, its model still to come.
class WhisperToFetch final : public SpeechEngine {
public:
    // Every locale is supported under a whisper-prefixed id, no model is installed and opening
    // gives no recognizer, so the panes show a local engine whose model is still to be downloaded.
    std::optional<QString> supportedLocale(const QString& id) override {
        return QStringLiteral("whisper:") + id;
    }
    bool isInstalled(const QString&) override { return false; }
    std::unique_ptr<SpeechRecognizer> open(const QString&) override { return nullptr; }
};

// Both places that name the speech engine name the model while it downloads, and drop it
// once it is in place or failed.
TEST(SettingsPanes, TheSpeechModelBeingFetchedIsNamedBesideTheEngine) {
    // texts collects the labels that mention whisper, from about first and then general. The
    // download is a local one, so the shared singleton is left alone. The engine is uninstalled at
    // the end.
    Platform::install<SpeechEngine>(std::make_shared<WhisperToFetch>());
    AppSettings::shared().setLocaleID("pt-BR");
    SpeechModelDownload download;
    AboutSettings about(AppSettings::shared(), Updater::shared(), download);
    GeneralSettings general(AppSettings::shared(), Permissions::shared(), download);
    auto texts = [&] {
        QStringList out;
        for (QWidget* pane : {static_cast<QWidget*>(&about), static_cast<QWidget*>(&general)})
            for (auto* l : pane->findChildren<QLabel*>())
                if (l->text().contains("whisper")) out << l->text();
        return out;
    };
    const QStringList idle{"Transcrição: whisper.cpp (no aparelho)",
                           "Transcrição local (whisper.cpp)"};
    EXPECT_EQ(texts(), idle);
    // The total is given as 142 × 1024 × 1024 = 148,897,792 bytes and shown as 149 decimal
    // megabytes. Progress at 74,500,000 bytes is 74.5 MB, shown as 75.
    download.started("base", 0, 142 * 1024 * 1024);
    EXPECT_EQ(
        texts(),
        (QStringList{"Transcrição: whisper.cpp (no aparelho) · baixando o modelo base, 0 de "
                     "149 MB",
                     "Transcrição local (whisper.cpp) · baixando o modelo base, 0 de 149 MB"}));
    download.progressed(74'500'000, 142 * 1024 * 1024);
    EXPECT_TRUE(texts()[0].endsWith("baixando o modelo base, 75 de 149 MB"))
        << texts()[0].toStdString();
    // A failure message and a plain end both bring back the idle texts. A total of 0 means the
    // size is not known, so only the model's name follows the dot.
    download.ended("O modelo de voz baixado veio danificado; tente de novo.");
    EXPECT_EQ(texts(), idle);
    download.started("tiny", 1000, 0); // the size not known yet
    EXPECT_TRUE(texts()[1].endsWith("· baixando o modelo tiny")) << texts()[1].toStdString();
    download.ended({});
    EXPECT_EQ(texts(), idle);
    Platform::uninstall<SpeechEngine>();
}

// mcp.json holds text that is not JSON. Saving a filled card must show a message in the card, and
// the file must stay exactly as it was.
TEST(GoogleCard, ASaveThatCouldNotWriteSaysSo) {
    QTemporaryDir dir;
    const QString path = dir.filePath("mcp.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ isto não é json");
    f.close();
    MCPManager manager(path);
    GoogleSetupCard card(manager, GoogleConnect::shared());
    card.show();
    QTest::keyClicks(card.emailField(), "ana@gmail.com");
    QTest::keyClicks(card.clientIDField(), "1.apps.googleusercontent.com");
    QTest::keyClicks(card.secretField(), "GOCSPX-12345");
    ASSERT_TRUE(card.saveButton()->isEnabled());
    QTest::mouseClick(card.saveButton(), Qt::LeftButton);
    EXPECT_FALSE(card.missingLabel()->isHidden());
    EXPECT_FALSE(card.missingLabel()->text().isEmpty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "{ isto não é json") << "an unreadable file is left as it is";
}

// The credentials guide opens under a button that says it expands, not under a check box.
TEST(GoogleCard, TheGuideOpensUnderAnExpandableButton) {
    // The card runs over a path with no file. The guide is found by its button text, and its
    // accessible interface must be a button marked expandable with actions. Each press action
    // flips the expanded and collapsed states and shows or hides the guide's first step.
    QTemporaryDir dir;
    MCPManager manager(dir.filePath("mcp.json"));
    GoogleSetupCard card(manager, GoogleConnect::shared());
    card.show();
    DisclosureButton* guide = nullptr;
    for (auto* b : card.findChildren<DisclosureButton*>())
        if (b->text() == QStringLiteral("Como criar as credenciais (5 minutos)")) guide = b;
    ASSERT_NE(guide, nullptr);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(guide);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::Button);
    EXPECT_TRUE(reader->state().expandable);
    ASSERT_NE(reader->actionInterface(), nullptr);
    const auto guideShown = [&] {
        const auto labels = card.findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [](const QLabel* l) {
            return l->text().startsWith(QStringLiteral("Crie um projeto")) && l->isVisible();
        });
    };
    for (const bool open : {true, false}) {
        reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(reader->state().expanded, open);
        EXPECT_EQ(reader->state().collapsed, !open);
        EXPECT_EQ(guideShown(), open);
    }
}

TEST(SettingsCard, TextsFromOutsideAreNeverMarkup) {
    // A card and a row are given texts with markup. Every label in them must use PlainText, the
    // footer gives its text back as passed, and a card made with no arguments has no footer.
    SettingsCard card(QStringLiteral("<b>servidor</b>"), QStringLiteral("<i>nota</i>"));
    SettingRow row(QStringLiteral("<u>x</u>"), QStringLiteral("<a href='x'>y</a>"), nullptr);
    for (QLabel* l : card.findChildren<QLabel*>() + row.findChildren<QLabel*>())
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
    EXPECT_EQ(card.footer(), "<i>nota</i>");
    EXPECT_EQ(SettingsCard().footer(), std::nullopt);
}

// An installer that answers when the test says so.
class HeldInstaller final : public VoiceInstaller {
public:
    // isAvailable answers with available. install records each package list and holds its
    // callback. answer moves the held callback out, leaving pending empty, and calls it with a
    // failure or with nullopt for success.
    bool available = true;
    QList<QStringList> asked;
    Done pending;
    bool isAvailable() override { return available; }
    void install(const QStringList& packages, Done done) override {
        asked << packages;
        pending = std::move(done);
    }
    void answer(std::optional<VoiceInstallFailure> failure) { std::exchange(pending, {})(failure); }
};

// The desktop's voices before and after an install.
class InstallableVoices final : public SystemVoice {
public:
    // installed is what the desktop has. voices() returns listed, which forgetVoices replaces with
    // a copy of installed while counting the call. A voice added to installed therefore shows only
    // after the card forgets the old list. speak reports done at once.
    std::vector<Voice> installed{{"Portuguese (Brazil)", "Portuguese (Brazil)", Quality::compact}};
    std::vector<Voice> listed = installed;
    int forgotten = 0;
    std::vector<Voice> voices(const QString&) override { return listed; }
    void forgetVoices() override {
        ++forgotten;
        listed = installed;
    }
    void speak(const QString&, const QString&, double, std::function<void()> done) override {
        done();
    }
    void stop() override {}
    bool isSpeaking() const override { return false; }
};

// Before each test the fixture installs the installer and the voice list defined here and selects
// the apple engine; the destructor uninstalls both. The TTS server is given a program that does
// not exist and port 1. The static helpers find the download button, its note and the system voice
// picker by text or accessible name.
struct BetterVoicesCard : ::testing::Test {
    std::shared_ptr<HeldInstaller> installer = std::make_shared<HeldInstaller>();
    std::shared_ptr<InstallableVoices> voices = std::make_shared<InstallableVoices>();
    TTSServer server{[] {
        TTSServer::Options o;
        o.program = QStringLiteral("/nonexistent/uvx");
        o.port = 1;
        return o;
    }()};

    BetterVoicesCard() {
        Platform::install<VoiceInstaller>(installer);
        Platform::install<SystemVoice>(voices);
        AppSettings::shared().setVoiceEngine(VoiceEngine::apple);
    }
    ~BetterVoicesCard() override {
        Platform::uninstall<VoiceInstaller>();
        Platform::uninstall<SystemVoice>();
    }
    static SiteButton* button(QWidget& card) {
        for (auto* b : card.findChildren<SiteButton*>())
            if (b->text() == QStringLiteral("Baixar vozes melhores…")) return b;
        return nullptr;
    }
    static QLabel* note(QWidget& card) {
        for (auto* l : card.findChildren<QLabel*>())
            if (l->accessibleName() == QStringLiteral("Vozes melhores")) return l;
        return nullptr;
    }
    static QComboBox* picker(QWidget& card) {
        for (auto* c : card.findChildren<QComboBox*>())
            if (c->accessibleName() == QStringLiteral("Voz do sistema")) return c;
        return nullptr;
    }
};

TEST_F(BetterVoicesCard, TheButtonWorksOnlyWhereAnInstallerAnswers) {
    struct Case {
        const char* name;
        bool installed;
        bool available;
        bool enabled;
    };
    // Cases: no installer, one that is not available, and one that answers. Only the last enables
    // the button. The note beside a greyed button shows the no-installer text, and in every case
    // the tooltip names a package.
    for (const Case& c :
         {Case{"no installer", false, false, false}, Case{"installer asleep", true, false, false},
          Case{"installer answers", true, true, true}}) {
        if (c.installed)
            Platform::install<VoiceInstaller>(installer);
        else
            Platform::uninstall<VoiceInstaller>();
        installer->available = c.available;
        VoiceSettingsCard card(AppSettings::shared(), server, Speaker::shared());
        ASSERT_NE(button(card), nullptr);
        EXPECT_EQ(button(card)->isEnabled(), c.enabled) << c.name;
        // A greyed button says what to do instead, beside it and in its tooltip.
        EXPECT_EQ(note(card)->isVisibleTo(&card), !c.enabled) << c.name;
        if (!c.enabled) EXPECT_EQ(note(card)->text(), VoiceCardPresentation::noInstallerNote());
        EXPECT_TRUE(button(card)->toolTip().contains(QStringLiteral("mbrola-br1"))) << c.name;
    }
}

// The installer asks for the Brazilian voices once at a time; a failure is told in the
// installer's words, as plain text; saying no there is not a failure; installed voices are
// listed at once.
TEST_F(BetterVoicesCard, AsksTheInstallerAndShowsWhatCameOfIt) {
    VoiceSettingsCard card(AppSettings::shared(), server, Speaker::shared());
    card.show();
    SiteButton* download = button(card);
    QLabel* failure = note(card);
    ASSERT_TRUE(download && failure && picker(card));
    EXPECT_EQ(failure->textFormat(), Qt::PlainText);

    // The first click asks once for the four Brazilian packages and puts the button into its
    // working state. A second click while working asks nothing. The failure with markup must
    // appear verbatim after the Portuguese prefix, and the label is plain text.
    download->click();
    ASSERT_EQ(installer->asked.size(), 1);
    EXPECT_EQ(installer->asked[0],
              QStringList({"mbrola-br1", "mbrola-br2", "mbrola-br3", "mbrola-br4"}));
    EXPECT_TRUE(download->isWorking()) << "one request at a time";
    download->click();
    EXPECT_EQ(installer->asked.size(), 1);
    installer->answer(VoiceInstallFailure{VoiceInstallError::failed, "<b>Sem rede</b>"});
    EXPECT_FALSE(download->isWorking());
    EXPECT_TRUE(download->isEnabled());
    EXPECT_TRUE(failure->isVisibleTo(&card));
    EXPECT_EQ(failure->text(), "Não foi possível baixar as vozes: <b>Sem rede</b>");
    const QString dir = QStringLiteral(NOLVEA_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    card.resize(620, card.sizeHint().height());
    EXPECT_TRUE(card.grab().save(dir + QStringLiteral("/settings-voice-card-failure.png")));

    // A new click hides the old failure. A decline shows nothing and reloads no voices.
    download->click();
    EXPECT_FALSE(failure->isVisibleTo(&card)) << "an old failure goes when asked again";
    installer->answer(VoiceInstallFailure{VoiceInstallError::declined, {}});
    EXPECT_FALSE(failure->isVisibleTo(&card));
    EXPECT_EQ(voices->forgotten, 0);

    // After a success with a new enhanced voice on the desktop, the card forgets the list once and
    // lists it again. The new voice is third, its label ends in its quality, and the Voz row loses
    // its detail.
    voices->installed.push_back(
        {"brazil-mbrola-4", "brazil-mbrola-4", SystemVoice::Quality::enhanced});
    download->click();
    installer->answer(std::nullopt);
    EXPECT_EQ(voices->forgotten, 1);
    EXPECT_FALSE(failure->isVisibleTo(&card));
    EXPECT_EQ(picker(card)->count(), 3);
    EXPECT_EQ(picker(card)->itemText(2), "brazil-mbrola-4 · Aprimorada");
    SettingRow* row = nullptr;
    for (auto* r : card.findChildren<SettingRow*>())
        if (r->title() == QStringLiteral("Voz")) row = r;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->detail(), std::nullopt) << "an enhanced voice takes the compact hint away";
}

TEST_F(BetterVoicesCard, AnAnswerAfterTheCardIsGoneIsDropped) {
    {
        VoiceSettingsCard card(AppSettings::shared(), server, Speaker::shared());
        button(card)->click();
    }
    installer->answer(VoiceInstallFailure{VoiceInstallError::failed, "tarde demais"});
    EXPECT_EQ(voices->forgotten, 0);
}

// A synthesizer that has not told its voices yet: each asking waits until answered.
class HeldVoices final : public SystemVoice {
public:
    // The card must use listVoices, so voices() fails the test when called. Each asking's locale
    // and callback are kept in order, and answer calls the callback at that position.
    QStringList asked;
    std::vector<VoicesDone> waiting;
    std::vector<Voice> voices(const QString&) override {
        ADD_FAILURE() << "the card waited for the synthesizer";
        return {};
    }
    void listVoices(const QString& localeID, VoicesDone done) override {
        asked << localeID;
        waiting.push_back(std::move(done));
    }
    void answer(size_t asking, std::vector<Voice> voices) { waiting.at(asking)(std::move(voices)); }
    void speak(const QString&, const QString&, double, std::function<void()> done) override {
        done();
    }
    void stop() override {}
    bool isSpeaking() const override { return false; }
};

// The agent pane is built while the synthesizer is still asked for its voices; the picker says
// so and shows them when they come. An answer for a speech language no longer chosen is dropped.
TEST_F(BetterVoicesCard, ThePaneIsBuiltWithoutWaitingForTheVoices) {
    // The agent pane is built through makePane with the app's services, but with the fixture's TTS
    // server in place of the app's. The stored voice id is set before the pane exists. Until an
    // answer comes, the picker holds one disabled loading entry.
    auto held = std::make_shared<HeldVoices>();
    Platform::install<SystemVoice>(held);
    AppSettings& s = AppSettings::shared();
    s.setLocaleID(QStringLiteral("pt-BR"));
    s.setVoiceIdentifier(QStringLiteral("brazil-mbrola-4"));
    const SettingsServices app = AppServices::settings();
    const SettingsServices services{
        app.settings, app.permissions, app.aiStatus, app.warmup,  app.mcp,
        app.google,   app.updater,     server,       app.speaker, app.speechModelDownload};
    const std::unique_ptr<QWidget> pane(
        SettingsView::makePane(SettingsSection::agent, services, {}));
    pane->show();
    QComboBox* voices = picker(*pane);
    ASSERT_NE(voices, nullptr);
    ASSERT_FALSE(held->asked.isEmpty());
    EXPECT_EQ(voices->count(), 1);
    EXPECT_EQ(voices->itemText(0), VoiceCardPresentation::loadingVoicesLabel());
    EXPECT_FALSE(voices->isEnabled());

    // Switching to en-US asks again, and the last waiting callback belongs to that asking. Answers
    // to the earlier Portuguese askings must change nothing.
    s.setLocaleID(QStringLiteral("en-US"));
    const size_t english = held->waiting.size() - 1;
    for (size_t i = 0; i < english; ++i)
        held->answer(
            i, {{"Portuguese (Brazil)", "Portuguese (Brazil)", SystemVoice::Quality::compact}});
    EXPECT_EQ(voices->itemText(0), VoiceCardPresentation::loadingVoicesLabel())
        << "the Portuguese voices came too late";
    // The English answer enables the picker with three entries, the compact voice labelled by its
    // quality and the stored voice chosen at index 2. Locale and voice are set back afterwards.
    held->answer(english,
                 {{"English (America)", "English (America)", SystemVoice::Quality::compact},
                  {"brazil-mbrola-4", "brazil-mbrola-4", SystemVoice::Quality::enhanced}});
    EXPECT_TRUE(voices->isEnabled());
    EXPECT_EQ(voices->count(), 3);
    EXPECT_EQ(voices->itemText(1), "English (America) · Compacta");
    EXPECT_EQ(voices->currentIndex(), 2) << "the stored voice is chosen once listed";
    s.setLocaleID(QStringLiteral("pt-BR"));
    s.setVoiceIdentifier({});
}

TEST(VoiceInstallFailure, TellsWhatHappenedInPortuguese) {
    using E = VoiceInstallError;
    struct Case {
        VoiceInstallFailure failure;
        const char* message;
    };
    // noInstaller has a fixed sentence. A decline gives an empty message even with a detail. A
    // failure's detail is trimmed and put after the colon, and a detail of whitespace alone leaves
    // just the sentence with its full stop.
    for (const Case& c : {
             Case{{E::noInstaller, {}}, "Nenhum instalador de programas responde nesta sessão."},
             Case{{E::declined, "Cancelado pelo usuário"}, ""},
             Case{{E::failed, "  Pacote mbrola-br2 não encontrado\n"},
                  "Não foi possível baixar as vozes: Pacote mbrola-br2 não encontrado"},
             Case{{E::failed, " "}, "Não foi possível baixar as vozes."},
         })
        EXPECT_EQ(c.failure.message(), QString::fromUtf8(c.message));
}

TEST(VoiceCard, StatusTextsAndSpeedSteps) {
    using S = TTSServer::Status;
    // The ready text names port 8766, the server's default. A failure shows its own message alone,
    // and its connection reads offline, while starting reads checking. Values past the ends land
    // on the ends: a rate of 0.5 is step 0, a rate of 9 is step 12, step 5 is rate 1.05, and step
    // 99 is rate 1.4.
    EXPECT_EQ(VoiceCardPresentation::ttsStatusText(S::ready()),
              "Servidor de voz pronto (porta 8766)");
    EXPECT_EQ(VoiceCardPresentation::ttsStatusText(S::failed("uvx sumiu")), "uvx sumiu");
    EXPECT_EQ(VoiceCardPresentation::ttsConnection(S::failed("x")), AIConnection::offline);
    EXPECT_EQ(VoiceCardPresentation::ttsConnection(S::starting()), AIConnection::checking);
    EXPECT_EQ(VoiceCardPresentation::rateStep(0.5), 0);
    EXPECT_EQ(VoiceCardPresentation::rateStep(9), 12);
    EXPECT_DOUBLE_EQ(VoiceCardPresentation::rateAt(5), 1.05);
    EXPECT_DOUBLE_EQ(VoiceCardPresentation::rateAt(99), 1.4);
    EXPECT_EQ(VoiceCardPresentation::systemVoiceTitle(VoiceEngine::apple), "Voz");
}

// Each engine finds its own row: a misplaced row would describe another engine. Only an engine
// with a server of its own speaks of uv when it is missing.
TEST(VoiceCard, EachEngineHasItsRowInOrder) {
    // engineRows has one row per engine at the engine's index, and engines() lists them in enum
    // order. Labels and titles are gathered in sets, so a repeated one would make a set smaller
    // than the engine count. Only the neural engine's detail changes with the flag it is given.
    const auto engines = allCases<VoiceEngine>();
    ASSERT_EQ(VoiceCardPresentation::engineRows().size(), engines.size());
    EXPECT_EQ(VoiceCardPresentation::engines(),
              std::vector<VoiceEngine>(engines.begin(), engines.end()));
    QSet<QString> labels, titles;
    for (VoiceEngine engine : engines) {
        SCOPED_TRACE(rawValue(engine).toStdString());
        EXPECT_EQ(*VoiceCardPresentation::engineRows().at(std::size_t(engine)).engine, engine);
        labels << VoiceCardPresentation::engineLabel(engine);
        titles << VoiceCardPresentation::systemVoiceTitle(engine);
        const bool server = engine == VoiceEngine::neural;
        EXPECT_EQ(VoiceCardPresentation::engineDetail(engine, false) !=
                      VoiceCardPresentation::engineDetail(engine, true),
                  server);
    }
    EXPECT_EQ(labels.size(), qsizetype(engines.size()));
    EXPECT_EQ(titles.size(), qsizetype(engines.size()));
}

TEST(VoiceCard, TheNeuralRowsFollowTheEngine) {
    AppSettings& s = AppSettings::shared();
    s.setVoiceEngine(VoiceEngine::apple);
    // The server runs a program that does not exist with a single poll, so it fails quickly. Under
    // apple the neural row exists but is hidden, and the server stays stopped.
    TTSServer::Options options;
    options.program = QStringLiteral("/nonexistent/uvx");
    options.port = 1;
    options.maxPolls = 1;
    TTSServer server(options);
    VoiceSettingsCard card(s, server, Speaker::shared());
    card.show();
    auto rowTitled = [&](const QString& title) -> SettingRow* {
        for (auto* r : card.findChildren<SettingRow*>())
            if (r->title() == title) return r;
        return nullptr;
    };
    ASSERT_NE(rowTitled("Voz neural"), nullptr);
    EXPECT_FALSE(rowTitled("Voz neural")->isVisibleTo(&card));
    EXPECT_NE(rowTitled("Voz"), nullptr);
    EXPECT_EQ(server.status().kind(), TTSServer::Status::Kind::stopped) << "no server for apple";
    // Choosing neural shows the neural row and the reserve system voice row and starts the server.
    // Once it has failed, its message must appear among the card's labels. The engine is set back
    // to apple at the end.
    s.setVoiceEngine(VoiceEngine::neural);
    EXPECT_TRUE(rowTitled("Voz neural")->isVisibleTo(&card));
    EXPECT_NE(rowTitled("Voz do sistema (reserva)"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server.status().kind() == TTSServer::Status::Kind::failed; }, 5000));
    QStringList texts;
    for (auto* l : card.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(server.status().message())) << "the failure as the status line";
    s.setVoiceEngine(VoiceEngine::apple);
}

// Where the neural engine is chosen, it says what it needs: uv, which fetches the server.
// Without uv no server is tried, and the status line says so too.
TEST(VoiceCard, TheNeuralEngineSaysWhatItNeeds) {
    // Skipped where uv is installed, since a real server would start. Without uv the engine row
    // says uv is missing, and the server fails with launcherMissingMessage, which a visible label
    // must show.
    if (test::SpeechServerScript::machineHasUv()) GTEST_SKIP() << "uv is installed here";
    AppSettings& s = AppSettings::shared();
    s.setVoiceEngine(VoiceEngine::neural);
    TTSServer::Options options;
    options.port = test::SpeechServerScript::freePort();
    options.pollInterval = std::chrono::hours(1); // a poll would never end the test
    TTSServer server(options);
    VoiceSettingsCard card(s, server, Speaker::shared());
    card.show();
    SettingRow* engine = nullptr;
    for (auto* r : card.findChildren<SettingRow*>())
        if (r->title() == "Motor de voz") engine = r;
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->detail(), "Kokoro, Voxtral e Qwen3 num servidor local, que precisa do uv "
                                "(pipx install uv): ele não está instalado, e até lá fala a voz "
                                "do sistema");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server.status().kind() == TTSServer::Status::Kind::failed; }, 5000));
    EXPECT_EQ(server.status().message(), TTSServer::launcherMissingMessage());
    QStringList texts;
    for (auto* l : card.findChildren<QLabel*>())
        if (l->isVisibleTo(&card)) texts << l->text();
    EXPECT_TRUE(texts.contains(TTSServer::launcherMissingMessage()))
        << texts.join('|').toStdString();
    const QString dir = QStringLiteral(NOLVEA_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    card.resize(620, card.sizeHint().height());
    EXPECT_TRUE(card.grab().save(dir + QStringLiteral("/settings-voice-card-without-uv.png")));

    // With the hanging script installed, choosing apple and then neural again makes the card read
    // the engine's state anew, and the detail becomes the first-run text. The server is stopped
    // and the script removed before the engine is set back.
    test::SpeechServerScript::install(test::SpeechServerScript::Mode::hang);
    s.setVoiceEngine(VoiceEngine::apple);
    s.setVoiceEngine(VoiceEngine::neural);
    EXPECT_EQ(engine->detail(), "Kokoro, Voxtral e Qwen3 num servidor local: na primeira vez, o "
                                "uv baixa o pacote mlx-audio[server] e os modelos");
    server.stop();
    test::SpeechServerScript::remove();
    s.setVoiceEngine(VoiceEngine::apple);
}

// Opens the files asked for, and keeps their addresses.
class OpenedFiles : public QObject {
    Q_OBJECT

public:
    // Every URL handed to open, in order. open is registered as the file URL handler, so opening a
    // log lands here.
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// Before the speech server ever ran there is no log: "Ver log" says so in the card instead of
// doing nothing; once the server has written it, the button opens it and the note goes.
TEST(VoiceCard, VerLogSaysThereIsNoLogUntilTheServerHasWrittenOne) {
    if (test::SpeechServerScript::machineHasUv()) GTEST_SKIP() << "uv would start a server";
    // Unset's destructor unregisters the file handler however the test ends, a failed ASSERT
    // included. The log is removed first, so there is none to open.
    OpenedFiles catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    const struct Unset {
        ~Unset() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    } unset;
    QFile::remove(TTSServer::logPath());
    AppSettings& s = AppSettings::shared();
    s.setVoiceEngine(VoiceEngine::neural);
    TTSServer::Options options;
    options.port = test::SpeechServerScript::freePort();
    // A server that cannot start: its status changes, and no log comes of it.
    options.program = QStringLiteral("/nonexistent/uvx");
    options.maxPolls = 1;
    options.pollInterval = Clock::Duration(1);
    TTSServer server(options);
    VoiceSettingsCard card(s, server, Speaker::shared());
    card.resize(620, card.sizeHint().height());
    card.show();
    SiteButton* log = nullptr;
    for (auto* b : card.findChildren<SiteButton*>())
        if (b->text() == QStringLiteral("Ver log")) log = b;
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(log->isVisible());
    const auto note = [&]() -> QLabel* {
        for (auto* l : card.findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Nenhum log ainda")) return l;
        return nullptr;
    };
    // The note may not exist until the button is pressed, so a missing note also passes.
    EXPECT_TRUE(note() == nullptr || !note()->isVisible()) << "nothing said before asked";

    // By keyboard, as a screen reader's user presses it: the answer reaches the button that was
    // pressed, and it stays while the server's status comes and goes without a log.
    log->setFocus(Qt::TabFocusReason);
    // Space on the focused button must show the note with the Notification role and its name, and
    // give the button the same text as its accessible description. Nothing is opened.
    QTest::keyClick(log, Qt::Key_Space);
    ASSERT_NE(note(), nullptr);
    EXPECT_TRUE(note()->isVisible());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(note())->role(), QAccessible::Notification);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(note())->text(QAccessible::Name),
              "Nenhum log ainda");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(log)->text(QAccessible::Description),
              "Nenhum log ainda");
    EXPECT_TRUE(catcher.opened.isEmpty());
    // The server is warmed and fails without starting. The note is checked only while no log file
    // exists, since a failed start could still write one.
    server.warm(s.neuralVoice());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return server.status().kind() == TTSServer::Status::Kind::failed; }, 15000));
    if (!QFileInfo::exists(TTSServer::logPath())) EXPECT_TRUE(note()->isVisible());
    const QString dir = QStringLiteral(NOLVEA_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(card.grab().save(dir + QStringLiteral("/settings-voice-card-no-log.png")));

    // Once a log file exists, a click opens it by its file URL, and the note and the button's
    // description both go. The log is removed and the engine set back at the end.
    QDir().mkpath(QFileInfo(TTSServer::logPath()).absolutePath());
    QFile written(TTSServer::logPath());
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("servidor de voz: pronto\n");
    written.close();
    QTest::mouseClick(log, Qt::LeftButton);
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(TTSServer::logPath())});
    EXPECT_FALSE(note()->isVisible());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(log)->text(QAccessible::Description), "");
    QFile::remove(TTSServer::logPath());
    s.setVoiceEngine(VoiceEngine::apple);
}

TEST(VoiceCard, AFailedWarmUpIsTriedAgain) {
    AppSettings& s = AppSettings::shared();
    TTSServer::Options options;
    options.program = QStringLiteral("/nonexistent/uvx");
    options.port = 1; // nothing answers there
    options.maxPolls = 1;
    options.pollInterval = Clock::Duration(1);
    TTSServer server(options);
    // warmIfNeeded returns false for the system voice, which needs no server. It returns true for
    // neural even while answers are not spoken.
    s.setVoiceEngine(VoiceEngine::apple);
    EXPECT_FALSE(VoiceCardRules::warmIfNeeded(s, server)) << "the system voice needs no server";
    s.setVoiceEngine(VoiceEngine::neural);
    s.setSpeakAnswers(false);
    EXPECT_TRUE(VoiceCardRules::warmIfNeeded(s, server)) << "also with answers not spoken";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server.status().kind() == TTSServer::Status::Kind::failed; }, 5000));
    // After the failure nothing has been warmed, so a second call still returns true and starts
    // another attempt, which is waited for before settings are set back.
    EXPECT_TRUE(server.warmed().empty());
    EXPECT_TRUE(VoiceCardRules::warmIfNeeded(s, server)) << "the voice is still cold";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return server.status().kind() == TTSServer::Status::Kind::failed; }, 5000));
    s.setVoiceEngine(VoiceEngine::apple);
    s.setSpeakAnswers(true);
}

} // namespace

#include "SettingsPanes_gui_test.moc"
