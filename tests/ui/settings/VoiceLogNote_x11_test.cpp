#include "core/AppSettings.h"
#include "speech/TTSServer.h"
#include "support/AtspiEvents.h"
#include "support/Compositor.h"
#include "support/SpeechServerScript.h"
#include "support/X11Keys.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/VoiceSettingsCard.h"
#include "ui/shell/WindowManager.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <optional>

using namespace nolvea;

namespace {

// Before the application starts: its widgets are then published on the accessibility bus.
const bool kReaderListens = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

const QString kNote = QStringLiteral("Nenhum log ainda");

QString cardScreenshotPath(const QString& name) {
    const QString dir = QStringLiteral(NOLVEA_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + u'/' + name + QStringLiteral(".png");
}

// Opens the files asked for, and keeps their addresses.
class OpenedFiles : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// The settings window on the agent's pane, with the neural voice chosen and no log written: no
// server can start here (uv is missing), so each warm-up fails without writing one.
class VoiceLogNote : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::SpeechServerScript::machineHasUv()) GTEST_SKIP() << "uv would start a server";
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &files, "open");
        QFile::remove(TTSServer::logPath());
        AppSettings::shared().setVoiceEngine(VoiceEngine::neural);
        WindowManager::shared().show(WindowManager::Kind::settings);
        window = WindowManager::shared().window(WindowManager::Kind::settings);
        ASSERT_NE(window, nullptr);
        view = window->findChild<SettingsView*>();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        choose(SettingsSection::agent);
    }
    void TearDown() override {
        test::X11Keys::releaseAll();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        if (window) {
            QPointer<QWidget> closing(window);
            window->close();
            EXPECT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 5000));
        }
        QFile::remove(TTSServer::logPath());
        AppSettings::shared().setVoiceEngine(VoiceEngine::apple);
    }

    void choose(SettingsSection section) {
        auto* list = view->findChild<QListWidget*>();
        const QRect r = list->visualItemRect(list->item(int(section)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->transition() == nullptr; }, 5000));
    }
    VoiceSettingsCard* card() const { return view->pane()->findChild<VoiceSettingsCard*>(); }
    SiteButton* verLog() const {
        for (auto* b : card()->findChildren<SiteButton*>())
            if (b->text() == QStringLiteral("Ver log")) return b;
        return nullptr;
    }
    bool noteShown() const {
        for (auto* l : card()->findChildren<QLabel*>())
            if (l->text() == kNote && l->isVisible()) return true;
        return false;
    }
    // "Ver log" pressed as a keyboard's user does: the keyboard on it, then the space bar.
    void pressVerLog() {
        SiteButton* log = verLog();
        ASSERT_NE(log, nullptr);
        log->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return log->hasFocus(); }, 5000));
        QSignalSpy clicked(log, &QAbstractButton::clicked);
        ASSERT_TRUE(test::X11Keys::tap("space"));
        ASSERT_TRUE(clicked.wait(10000)) << "the key reached the button";
    }
    static void writeLog() {
        QDir().mkpath(QFileInfo(TTSServer::logPath()).absolutePath());
        QFile log(TTSServer::logPath());
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("servidor de voz: pronto\n");
    }
    // The card as the screen shows it, a compositor's work included, down to the window's edge.
    void keepScreenshot(const QString& name) {
        QWidget* c = card();
        const QWidget* column = view->findChild<QScrollArea*>()->viewport();
        const QRect r = QRect(c->mapToGlobal(QPoint(0, 0)), c->size())
                            .intersected(QRect(column->mapToGlobal(QPoint(0, 0)), column->size()));
        EXPECT_TRUE(window->screen()
                        ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
                        .save(cardScreenshotPath(name)));
    }

    OpenedFiles files;
    QWidget* window = nullptr;
    SettingsView* view = nullptr;
};

// A screen reader on "Ver log" hears the answer: the note is a notification, read out as it is
// shown (a description change of the button reaches the reader without its text), and again at
// each press while there is still no log.
TEST_F(VoiceLogNote, AScreenReaderHearsThereIsNoLogEachTimeVerLogIsPressedByKeys) {
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "with a compositor" : "without a compositor");
        std::optional<test::Compositor> compositor;
        if (composited) compositor.emplace();
        test::AtspiEvents reader(QCoreApplication::applicationPid(),
                                 {QStringLiteral("object:property-change:accessible-name"),
                                  QStringLiteral("object:state-changed:showing")});
        int probes = 0;
        ASSERT_TRUE(reader.ready([&] {
            window->setAccessibleName(QStringLiteral("Ajustes %1").arg(++probes));
        })) << "the application never sent to the listener";
        window->setAccessibleName({});
        const auto heardNote = [&] {
            for (const auto& e : reader.heard())
                if (e.type == QStringLiteral("object:state-changed:showing") && e.detail1 == 1 &&
                    e.role == QStringLiteral("notification") && e.name == kNote)
                    return true;
            return false;
        };
        const auto everything = [&] {
            QStringList all;
            for (const auto& e : reader.heard())
                all << e.type + u' ' + e.role + u'|' + e.name + u' ' + QString::number(e.detail1);
            return all.join(u'\n').toStdString();
        };
        for (int press = 1; press <= 2; ++press) {
            SCOPED_TRACE(press);
            reader.clear();
            pressVerLog();
            EXPECT_TRUE(QTest::qWaitFor(heardNote, 10000)) << everything();
            EXPECT_TRUE(noteShown());
            EXPECT_TRUE(verLog()->hasFocus()) << "the keyboard stays on the button";
        }
        keepScreenshot(composited ? QStringLiteral("settings-voice-no-log-composited")
                                  : QStringLiteral("settings-voice-no-log"));
        // Once the log is written the button opens it and the note goes: the next round starts
        // from a card that has said nothing.
        writeLog();
        pressVerLog();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !files.opened.isEmpty(); }, 10000));
        EXPECT_FALSE(noteShown());
        files.opened.clear();
        QFile::remove(TTSServer::logPath());
    }
}

// The note stays while there is no log: through failed warm-ups of the server, the engine
// changed and back, and the pane left and shown again (a new card); it goes once the log exists.
TEST_F(VoiceLogNote, TheNoteStaysUntilTheLogIsWritten) {
    pressVerLog();
    ASSERT_TRUE(noteShown());
    TTSServer& server = TTSServer::shared();
    AppSettings::shared().setVoiceEngine(VoiceEngine::apple);
    AppSettings::shared().setVoiceEngine(VoiceEngine::neural);
    server.warm(AppSettings::shared().neuralVoice());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server.status().kind() == TTSServer::Status::Kind::failed; }, 15000));
    ASSERT_FALSE(QFileInfo::exists(TTSServer::logPath()));
    EXPECT_TRUE(noteShown()) << "after the server failed to start";

    choose(SettingsSection::general);
    choose(SettingsSection::agent);
    EXPECT_TRUE(noteShown()) << "on the pane shown again";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(verLog())->text(QAccessible::Description),
              kNote);

    writeLog();
    choose(SettingsSection::general);
    choose(SettingsSection::agent);
    EXPECT_FALSE(noteShown()) << "the log is there now";
    pressVerLog();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !files.opened.isEmpty(); }, 10000));
    EXPECT_FALSE(noteShown());
}

} // namespace

#include "VoiceLogNote_x11_test.moc"
