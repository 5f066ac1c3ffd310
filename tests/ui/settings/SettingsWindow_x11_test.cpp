#include "ai/AIStatus.h"
#include "core/AppSettings.h"
#include "core/AppState.h"
#include "core/HistoryStore.h"
#include "core/Permissions.h"
#include "mcp/MCPManager.h"
#include "support/Async.h"
#include "support/AtspiTree.h"
#include "support/Compositor.h"
#include "support/Missing.h"
#include "support/TestEnvironment.h"
#include "support/X11Wheel.h"
#include "system/LoginItem.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/widgets/SettingsSwitch.h"
#include "ui/menubar/MenuBarView.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/panes/GeneralSettings.h"
#include "ui/shell/WindowManager.h"
#include "updates/Updater.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace nolvea;
using Section = SettingsSection;

namespace {

// Before the application starts: its widgets are then published on the accessibility bus,
// as for a person with a screen reader.
const bool kAccessibilityOn = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

QString screenshotPath(const QString& name) {
    const QString dir = QStringLiteral(NOLVEA_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + u'/' + name + QStringLiteral(".png");
}

// The elements a screen reader finds once all of `names` are among them (the bridge
// publishes a new pane a moment after it is shown), or what it found after five seconds.
QStringList readerSees(const QStringList& names) {
    QStringList seen;
    QTest::qWaitFor(
        [&] {
            seen = test::atspiElements(QCoreApplication::applicationPid());
            return std::all_of(names.begin(), names.end(), [&](const QString& n) {
                return !seen.filter(u"|"_qs + n).isEmpty();
            });
        },
        5000);
    return seen;
}

// Closes a window and waits until it is gone.
void closeAndWait(QWidget* window) {
    QPointer<QWidget> closing(window);
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 5000));
}

// What a picker or slider shows.
int valueOf(const QWidget* control) {
    if (auto* box = qobject_cast<const QComboBox*>(control)) return box->currentIndex();
    return qobject_cast<const QSlider*>(control)->value();
}

// The settings window opened as the application opens it, one per test.
class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowManager::shared().show(WindowManager::Kind::settings);
        window = WindowManager::shared().window(WindowManager::Kind::settings);
        ASSERT_NE(window, nullptr);
        view = window->findChild<SettingsView*>();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override {
        if (window) closeAndWait(window);
    }

    void choose(Section section) {
        auto* list = view->findChild<QListWidget*>();
        const QRect r = list->visualItemRect(list->item(int(section)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        // The new pane at rest, its switch over.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->transition() == nullptr; }, 5000));
    }

    QWidget* window = nullptr;
    SettingsView* view = nullptr;
};

TEST_F(SettingsWindowTest, EverySectionIsShownFromTheSidebarAndKeptAsAScreenshot) {
    EXPECT_EQ(view->section(), Section::general);
    AppSettings::shared().setVocabulary({"Kubernetes", "Tesmiro", "LM Studio", "Olvandro",
                                         "<b>marcação</b>", "PostgreSQL", "Falantorix", "SIGTERM",
                                         "Vornel", "mcp.json"});
    for (Section s : SettingsSections::allCases()) {
        choose(s);
        EXPECT_EQ(view->section(), s);
        ASSERT_NE(view->pane(), nullptr);
        EXPECT_TRUE(view->pane()->isVisible()) << SettingsSections::rawValue(s).toStdString();
        const QPixmap shot = window->grab();
        EXPECT_TRUE(
            shot.save(screenshotPath(QStringLiteral("settings-") + SettingsSections::rawValue(s))));
        // The whole pane, also what lies below the fold.
        const QString name = QStringLiteral("settings-") + SettingsSections::rawValue(s) + "-pane";
        EXPECT_TRUE(view->pane()->parentWidget()->grab().save(screenshotPath(name)));
    }
    AppSettings::shared().setVocabulary({});
    // The chosen row again changes nothing.
    QWidget* pane = view->pane();
    choose(Section::about);
    EXPECT_EQ(view->pane(), pane);
}

// Every picker and slider of every pane, with the pointer merely passing: the wheel scrolls the
// page and the control keeps its value. Once it has the keyboard, a picker takes the wheel.
// The elements of the detail column a screen reader finds past its right edge, where the
// column does not scroll: cut for a person too. The scrolling frame and its bar are no content.
QStringList pastTheColumn(const QScrollArea* scroll) {
    const auto onScreen = [](const QWidget* w) {
        return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    };
    const QRect area = onScreen(scroll->viewport());
    const QRect frame = onScreen(scroll);
    QStringList past;
    for (const test::AtspiNode& n : test::atspiNodes(QCoreApplication::applicationPid())) {
        if (!n.has("showing") || n.extents.isEmpty() || n.extents == frame ||
            n.role == "scroll pane" || n.role == "scroll bar" ||
            (n.extents.left() > area.right() && frame.contains(n.extents)))
            continue;
        if (n.extents.left() >= area.left() && n.extents.top() >= area.top() &&
            n.extents.right() > area.right())
            past << QStringLiteral("%1|%2 ends at %3, the column at %4")
                        .arg(n.role, n.name.left(40))
                        .arg(n.extents.right())
                        .arg(area.right());
    }
    return past;
}

// At the window's own size every pane fits its column, with and without a compositor, and
// the integrations pane also when a server fails with a long message.
TEST_F(SettingsWindowTest, EveryPaneFitsItsColumnAtTheWindowsSize) {
    ASSERT_EQ(window->size(), QSize(760, 560));
    // In the faces the application draws with, wider than the fallback's.
    BrandFont::registerFonts();
    if (!BrandFont::isAvailable()) NOLVEA_MISSING("the brand font (scripts/setup)");
    MCPManager& mcp = MCPManager::shared();
    QFile config(mcp.configPath());
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // As connecting Google leaves it, on a machine without uvx.
    config.write(R"({"mcpServers": {"google": {"command": "uvx",
        "args": ["workspace-mcp", "--single-user", "--tools", "gmail", "drive", "calendar"],
        "env": {"GOOGLE_OAUTH_CLIENT_ID": "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com",
                "GOOGLE_OAUTH_CLIENT_SECRET": "GOCSPX-abcdefghijklmnopqrstuvwxyz12",
                "USER_GOOGLE_EMAIL": "marina.albuquerque.santos@gmail.com"}}}})");
    config.close();
    mcp.reload();
    auto* scroll = view->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(scroll, nullptr);
    const auto allFit = [&](const char* how) {
        for (Section s : SettingsSections::allCases()) {
            SCOPED_TRACE(how + (" " + SettingsSections::rawValue(s).toStdString()));
            choose(s);
            if (s == Section::integrations)
                ASSERT_FALSE(readerSees({"uvx não está instalado"})
                                 .filter(u"uvx não está instalado"_qs)
                                 .isEmpty());
            QStringList past;
            // The bridge publishes the new pane a moment after it shows: a pane that runs past
            // the edge keeps doing so.
            test::spinUntil(
                [&] {
                    past = pastTheColumn(scroll);
                    return past.isEmpty();
                },
                3000);
            EXPECT_TRUE(past.isEmpty()) << past.join("\n").toStdString();
            EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
            // The whole pane, also what lies below the fold.
            EXPECT_TRUE(view->pane()->parentWidget()->grab().save(
                screenshotPath(QStringLiteral("settings-fits-") + SettingsSections::rawValue(s))));
        }
    };
    allFit("without a compositor");
    if (!test::Compositor::selectionOwned()) {
        test::Compositor compositor;
        if (!compositor.isRunning()) NOLVEA_MISSING("xcompmgr");
        choose(Section::general);
        allFit("with a compositor");
    }
    QFile::remove(mcp.configPath());
    mcp.reload();
    BrandFont::forget();
}

TEST_F(SettingsWindowTest, AWheelOverAPickerOrSliderScrollsThePageUnlessTheControlHasFocus) {
    AppSettings& s = AppSettings::shared();
    s.setAiProvider(AIProvider::lmStudio);
    s.setHotkey(HotkeyChoice::fn);
    // The least height, so that every pane has a page to scroll.
    window->resize(window->width(), window->minimumHeight());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* scroll = view->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    test::X11Wheel wheel;
    int tried = 0;
    for (Section section : SettingsSections::allCases()) {
        choose(section);
        QList<QPointer<QWidget>> controls;
        for (QWidget* w : view->pane()->findChildren<QWidget*>())
            if ((qobject_cast<QComboBox*>(w) || qobject_cast<QSlider*>(w)) && w->isVisible())
                controls << w;
        for (const QPointer<QWidget>& control : controls) {
            // A control that went with its pane changed what the pane shows: already a fault.
            ASSERT_FALSE(control.isNull()) << SettingsSections::rawValue(section).toStdString();
            SCOPED_TRACE(SettingsSections::rawValue(section).toStdString() + " " +
                         control->metaObject()->className() + " " +
                         control->accessibleName().toStdString());
            scroll->ensureWidgetVisible(control, 0, 40);
            QCoreApplication::processEvents();
            ASSERT_GT(bar->maximum(), 0);
            const int page = bar->value();
            const int value = valueOf(control);
            wheel.turn(control->mapToGlobal(control->rect().center()), page < bar->maximum());
            EXPECT_TRUE(test::spinUntil([&] { return bar->value() != page; }, 5000))
                << "the page scrolls";
            ASSERT_FALSE(control.isNull());
            EXPECT_EQ(valueOf(control), value);
            EXPECT_FALSE(control->hasFocus());
            ++tried;
        }
    }
    // The key, the language, the provider, the model or its server, the voices, the speed.
    EXPECT_GE(tried, 5);
    EXPECT_EQ(s.aiProvider(), AIProvider::lmStudio);
    EXPECT_EQ(s.hotkey(), HotkeyChoice::fn);

    choose(Section::general);
    QComboBox* key = nullptr;
    for (auto* box : view->pane()->findChildren<QComboBox*>())
        if (box->currentText() == "Menu") key = box;
    ASSERT_NE(key, nullptr);
    scroll->ensureWidgetVisible(key, 0, 40);
    key->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::spinUntil([&] { return key->hasFocus(); }, 5000));
    wheel.turn(key->mapToGlobal(key->rect().center()), true);
    EXPECT_TRUE(test::spinUntil([&] { return s.hotkey() != HotkeyChoice::fn; }, 5000))
        << "a focused picker takes the wheel and saves it";
    s.setHotkey(HotkeyChoice::fn);
}

TEST_F(SettingsWindowTest, TheAIPaneOfAnAccountProviderShowsTheAccountRow) {
    AppSettings::shared().setAiProvider(AIProvider::claudeAccount);
    choose(Section::ai);
    const QStringList seen = readerSees({"Precisa do Claude Code instalado neste computador"});
    EXPECT_GT(seen.filter(u"|Verificar de novo"_qs).size(), 0);
    EXPECT_TRUE(view->pane()->parentWidget()->grab().save(
        screenshotPath(QStringLiteral("settings-ai-account-pane"))));
    AppSettings::shared().setAiProvider(AIProvider::lmStudio);
}

TEST_F(SettingsWindowTest, AScreenReaderReadsTheSectionsAndThePaneControls) {
    const QStringList titles{"Geral", "IA", "Vocabulário", "Agente", "Integrações", "Sobre"};
    const QStringList controls{
        "Seu nome",         "Tecla para falar",        "Idioma da fala",
        "Sons de feedback", "Abrir ao iniciar sessão", "Histórico na borda esquerda"};
    const QStringList general = readerSees(titles + controls);
    for (const QString& title : titles)
        EXPECT_GT(general.filter(u"list item|"_qs + title).size(), 0) << title.toStdString();
    for (const QString& control : controls)
        EXPECT_GT(general.filter(u"|"_qs + control).size(), 0) << control.toStdString();

    choose(Section::vocabulary);
    const QStringList vocabulary = readerSees({"Adicionar", "Nova palavra"});
    EXPECT_GT(vocabulary.filter(u"|Adicionar"_qs).size(), 0);
    EXPECT_GT(vocabulary.filter(u"|Nova palavra"_qs).size(), 0);
    EXPECT_EQ(vocabulary.filter(u"|Seu nome"_qs).size(), 0) << "the old pane is gone";
}

// Every picker, field and slider of every pane is read by its setting's name, as a screen
// reader finds it: the label that labels it is the row's title on screen (a picker's own name
// on this desktop is only what it shows chosen).
TEST_F(SettingsWindowTest, EveryPickerAndFieldIsReadByItsSettingsName) {
    AppSettings::shared().setAiProvider(AIProvider::lmStudio);
    const struct {
        Section section;
        QStringList named; // at least these, among the pane's controls
    } panes[] = {
        {Section::general, {"Seu nome", "Tecla para falar", "Idioma da fala"}},
        {Section::ai, {"IA", "Endereço", "Modelo"}},
        {Section::agent, {"Velocidade"}},
        {Section::integrations,
         {"Sua conta Google", "ID do cliente OAuth", "Chave secreta do cliente"}},
    };
    const QStringList roles{"combo box", "text", "password text", "slider", "spin button"};
    for (const auto& pane : panes) {
        SCOPED_TRACE(SettingsSections::rawValue(pane.section).toStdString());
        choose(pane.section);
        QList<test::AtspiNode> nodes;
        QStringList spoken;
        test::spinUntil(
            [&] {
                nodes = test::atspiNodes(QCoreApplication::applicationPid());
                spoken.clear();
                for (const test::AtspiNode& n : nodes)
                    if (roles.contains(n.role) && n.has("showing")) spoken << n.spokenName();
                return std::all_of(pane.named.begin(), pane.named.end(),
                                   [&](const QString& name) { return spoken.contains(name); });
            },
            5000);
        for (const QString& name : pane.named)
            EXPECT_TRUE(spoken.contains(name))
                << name.toStdString() << " in " << spoken.join(" | ").toStdString();
        QStringList titles;
        for (const test::AtspiNode& n : nodes)
            if (n.role == "label" && n.has("showing")) titles << n.name;
        // A picker read by its choice would say nothing of what it sets.
        for (const test::AtspiNode& n : nodes)
            if (n.role == "combo box" && n.has("showing")) {
                ASSERT_FALSE(n.labelledBy.isEmpty()) << n.name.toStdString();
                EXPECT_TRUE(titles.contains(n.labelledBy.first()))
                    << n.labelledBy.first().toStdString();
            }
    }
}

// The hotkey is read by its name: neither the picker nor its items make a screen reader spell
// out the symbol the screen shows beside "Menu".
TEST_F(SettingsWindowTest, TheKeyPickerIsReadByTheKeysName) {
    AppSettings::shared().setHotkey(HotkeyChoice::fn);
    choose(Section::general);
    QList<test::AtspiNode> nodes;
    const test::AtspiNode* picker = nullptr;
    test::spinUntil(
        [&] {
            nodes = test::atspiNodes(QCoreApplication::applicationPid());
            picker = nullptr;
            for (const test::AtspiNode& n : nodes)
                if (n.role == "combo box" && n.spokenName() == "Tecla para falar") picker = &n;
            return picker != nullptr;
        },
        5000);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->name, "Menu");
    QStringList items;
    for (const test::AtspiNode& n : nodes)
        if (n.role == "list item") items << n.name;
    for (const QString& key : {"Menu", "Alt Gr", "Super direito"})
        EXPECT_TRUE(items.contains(key)) << items.join(" | ").toStdString();
    for (const test::AtspiNode& n : nodes)
        EXPECT_FALSE(n.name.contains(u'☰')) << n.role.toStdString() << ": " << n.name.toStdString();
}

// A picker that was never opened shows none of its items to a screen reader: the provider
// picker's group titles and providers, and the model picker's models, read as not showing.
TEST_F(SettingsWindowTest, TheItemsOfAClosedPickerAreNotShowing) {
    AppSettings::shared().setAiProvider(AIProvider::lmStudio);
    choose(Section::ai);
    // What the pane's pickers hold, as a screen reader would name their items.
    QStringList held;
    for (QComboBox* box : view->pane()->findChildren<QComboBox*>())
        for (int i = 0; i < box->count(); ++i)
            held << box->itemText(i);
    ASSERT_TRUE(held.contains("No seu computador"));
    QList<test::AtspiNode> nodes;
    QStringList shown;
    const auto read = [&] {
        nodes = test::atspiNodes(QCoreApplication::applicationPid());
        shown.clear();
        for (const test::AtspiNode& n : nodes)
            if (n.has("showing") && n.role == "list item" && held.contains(n.name)) shown << n.name;
        return std::any_of(nodes.begin(), nodes.end(),
                           [](const test::AtspiNode& n) { return n.name == "LM Studio"; });
    };
    ASSERT_TRUE(test::spinUntil(read, 5000));
    // Read again once the pane has settled: a picker laid out after it showed stays closed.
    QCoreApplication::processEvents();
    read();
    EXPECT_TRUE(shown.isEmpty()) << shown.join(" / ").toStdString();
}

// On every pane, Tab from the sidebar lands on the pane's first control: the scrolling column
// around the pane is no stop of its own.
TEST_F(SettingsWindowTest, TabGoesFromTheSidebarStraightIntoThePane) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (Section s : SettingsSections::allCases()) {
        SCOPED_TRACE(SettingsSections::rawValue(s).toStdString());
        choose(s);
        view->sidebar()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(view->sidebar()->hasFocus());
        QTest::keyClick(view->sidebar(), Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        ASSERT_NE(next, nullptr);
        // A pane without a control of its own (the about pane of a build that offers no
        // updates) is passed over: the focus goes round to the sidebar.
        bool hasControl = false;
        for (QWidget* w : view->pane()->findChildren<QWidget*>())
            hasControl = hasControl || (w->isVisibleTo(view->pane()) && w->isEnabled() &&
                                        (w->focusPolicy() & Qt::TabFocus));
        if (!hasControl) {
            EXPECT_EQ(next, view->sidebar());
            continue;
        }
        EXPECT_TRUE(view->pane()->isAncestorOf(next))
            << next->metaObject()->className() << " " << next->accessibleName().toStdString();
    }
}

TEST_F(SettingsWindowTest, LaunchAtLoginWritesAndRemovesTheAutostartEntry) {
    auto* general = qobject_cast<GeneralSettings*>(view->pane());
    ASSERT_NE(general, nullptr);
    SettingsSwitch* toggle = general->launchAtLoginSwitch();
    const QString entry = LoginItem::defaultEntryPath();
    EXPECT_FALSE(toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(entry));
    EXPECT_TRUE(toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(toggle->isChecked());
}

TEST(SettingsWindowFromTheTray, TheFooterOpensOneWindowAndBringsItBack) {
    AppState state;
    HistoryStore history(test::home() + QStringLiteral("/tray-history.json"));
    MenuBarView tray(
        MenuBarView::Sources{state, AppSettings::shared(), Permissions::shared(),
                             AIStatus::shared(), history, Updater::shared()},
        MenuBarActions{
            {}, [] { WindowManager::shared().show(WindowManager::Kind::settings); }, {}, {}});
    tray.show();
    QAbstractButton* open = nullptr;
    for (auto* b : tray.findChildren<QAbstractButton*>())
        if (b->accessibleName() == "Ajustes") open = b;
    ASSERT_NE(open, nullptr);
    open->click();
    QWidget* window = WindowManager::shared().window(WindowManager::Kind::settings);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* view = window->findChild<SettingsView*>();
    ASSERT_NE(view, nullptr);
    view->setSection(Section::agent);
    open->click();
    EXPECT_EQ(WindowManager::shared().window(WindowManager::Kind::settings), window);
    EXPECT_EQ(view->section(), Section::agent) << "the open window keeps its section";
    closeAndWait(window);
    open->click();
    QWidget* again = WindowManager::shared().window(WindowManager::Kind::settings);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->findChild<SettingsView*>()->section(), Section::general);
    closeAndWait(again);
}

} // namespace
