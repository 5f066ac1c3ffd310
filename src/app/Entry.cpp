#include "app/Entry.h"

#include "ai/AIStatus.h"
#include "app/AppArguments.h"
#include "app/AppDelegate.h"
#include "app/AppEnvironment.h"
#include "app/Console.h"
#include "app/DevFlags.h"
#include "app/DevPlatform.h"
#include "app/DisplaySession.h"
#include "app/HotkeyCommandLine.h"
#include "app/ProcessEnd.h"
#include "app/QtTranslations.h"
#include "app/QuitSignals.h"
#include "app/SelfTest.h"
#include "app/SingleInstance.h"
#include "core/AIProvider.h"
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/HistoryStore.h"
#include "core/Permissions.h"
#include "core/SecretStore.h"
#include "platform/HotkeyCommandSink.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/Detached.h"
#include "ui/drawer/HistoryDrawerController.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/widgets/ControlRules.h"
#include "ui/menubar/MenuBarExtra.h"
#include "ui/preview/DemoRunner.h"
#include "ui/shell/WindowManager.h"
#include "updates/Updater.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <memory>

namespace nolvea {

namespace {

// How long a key command waits for an instance that is still starting.
constexpr std::chrono::milliseconds kHotkeyPatience{3000};

QStringList arguments(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Runs the developer mode on the application's event loop, so timers and network replies
// keep working while it waits; the exit status tells scripts how it went. However it ends (it
// passes, fails or is told to quit by a signal), the children it started end with it.
int runDeveloperMode(QCoreApplication& app, DevCommand command, QStringList args) {
    QuitSignals::install(app);
    std::optional<QCoro::Task<>> task;
    QTimer::singleShot(0, &app, [&] {
        task.emplace([](DevCommand command, QStringList args) -> QCoro::Task<> {
            const bool passed = co_await SelfTest::run(std::move(command), std::move(args));
            QCoreApplication::exit(passed ? 0 : Entry::failedStatus);
        }(std::move(command), std::move(args)));
    });
    const int status = app.exec();
    AppDelegate::endChildren();
    // Told to quit before it was done: the check did not pass.
    return task && task->isReady() ? status : Entry::failedStatus;
}

// Keys an older version kept in the keyring move into the secret store. The keyring is asked
// in the background; a key it gives for the chosen provider reaches the settings.
QCoro::Task<> moveLegacyKeys() {
    QStringList keys;
    for (const AIProvider provider : AIProvider::allCases())
        if (!provider.isLocal()) keys << AppSettings::apiKeyKey(provider);
    co_await SecretStore::shared().migrateLegacy(std::move(keys));
    AppSettings& settings = AppSettings::shared();
    if (settings.aiProvider().isLocal()) co_return;
    const QString key = SecretStore::shared().read(AppSettings::apiKeyKey(settings.aiProvider()));
    if (key != settings.apiKey()) settings.setApiKey(key);
}

// `nolvea --hotkey …`: hands the key's event to the running instance and ends at once.
int runHotkeyCommand(int argc, char** argv, const QStringList& args) {
    // Taken first: the order in which the desktop ran its commands.
    const qint64 issued = HotkeyCommandLine::issuedNow();
    auto parsed = HotkeyCommandLine::parse(args.mid(1));
    if (const auto* message = std::get_if<QString>(&parsed)) {
        Console::error(*message);
        return Entry::noModeStatus;
    }
    HotkeyCommand command = std::get<HotkeyCommand>(parsed);
    command.issuedAt = issued;
    QCoreApplication app(argc, argv);
    SingleInstance instance(SingleInstance::defaultFolder(), kHotkeyPatience);
    switch (instance.send(HotkeyCommandLine::forwarded(command))) {
    case SingleInstance::Delivery::delivered:
        return 0;
    case SingleInstance::Delivery::noInstance:
        Console::error(HotkeyCommandLine::noInstanceMessage());
        return Entry::failedStatus;
    case SingleInstance::Delivery::noAnswer:
        Console::error(SingleInstance::noAnswerMessage());
        return Entry::failedStatus;
    case SingleInstance::Delivery::busy:
        Console::error(SingleInstance::busyMessage());
        return Entry::failedStatus;
    }
    return Entry::failedStatus;
}

// The application: the tray icon and its window, the hotkey and the overlays.
int runApplication(int argc, char** argv, const QStringList& args) {
    // Without a display Qt would abort the process: say what is missing instead.
    const DisplaySession::Verdict session = DisplaySession::judge(DisplaySession::current());
    if (!session.message.isEmpty()) Console::error(session.message);
    if (!session.canStart) return Entry::failedStatus;
    const QByteArray personsPlatform = qgetenv("QT_QPA_PLATFORM");
    const bool platformSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (!session.platform.isEmpty()) qputenv("QT_QPA_PLATFORM", session.platform);

    QApplication app(argc, argv);
    // Qt has read it: the programs Nolvea starts get the person's own choice back.
    if (platformSet)
        qputenv("QT_QPA_PLATFORM", personsPlatform);
    else
        qunsetenv("QT_QPA_PLATFORM");
    QApplication::setQuitOnLastWindowClosed(false);
    ControlRules::install(app);
    QtTranslations::install(app);

    SingleInstance instance;
    switch (instance.claim(args.mid(1))) {
    case SingleInstance::Role::primary:
        break;
    case SingleInstance::Role::forwarded:
        return 0;
    case SingleInstance::Role::noAnswer:
        Console::error(SingleInstance::noAnswerMessage());
        return Entry::failedStatus;
    case SingleInstance::Role::busy:
        Console::error(SingleInstance::busyMessage());
        return Entry::failedStatus;
    }

    // Leaves the loop as is: closing the windows first would reach for a display that may be
    // going away with the session. The last steps run as the loop ends.
    const auto quit = [] {
        ProcessEnd::quitting(0);
        QCoreApplication::exit(0);
    };
    QuitSignals::install(app, quit);

    // The icon first: it reads only the state and the settings. The desktop layers, the fonts
    // and the window the icon drops come right after it is in the tray.
    const auto runDemo = [] { AppEnvironment::shared().demo().run(); };
    MenuBarActions actions;
    actions.openHistory = [] { AppEnvironment::shared().historyDrawer().open(); };
    actions.openSettings = [] { WindowManager::shared().show(WindowManager::Kind::settings); };
    actions.runDemo = runDemo;
    actions.quit = quit;
    MenuBarExtra menuBar(
        AppEnvironment::shared().state(), AppSettings::shared(),
        [] {
            return MenuBarSources{AppEnvironment::shared().state(),
                                  AppSettings::shared(),
                                  Permissions::shared(),
                                  AIStatus::shared(),
                                  HistoryStore::shared(),
                                  Updater::shared()};
        },
        std::move(actions));

    LinuxPlatform::install(AppPaths::file(QStringLiteral("pocketsphinx")),
                           AppPaths::file(QStringLiteral("portal-teclado.token")));
    AppDelegate delegate(args);
    WindowManager::shared().setRunDemo(runDemo);
    BrandFont::registerFonts();
    menuBar.window();
    QObject::connect(&instance, &SingleInstance::activated, &menuBar,
                     [&menuBar](const QStringList& arguments) {
                         // The desktop handing over the key: nothing to show.
                         if (const auto command = HotkeyCommandLine::received(arguments)) {
                             if (const auto sink = Platform::find<HotkeyCommandSink>())
                                 sink->receive(*command);
                             return;
                         }
                         menuBar.showWindow();
                         if (AppDelegate::asksForOnboarding(arguments))
                             WindowManager::shared().show(WindowManager::Kind::onboarding);
                     });
    ProcessEnd::install(app, [&delegate] { delegate.applicationWillTerminate(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [] {
        ProcessEnd::runLastSteps();
        // Only then the windows, whose display may be gone: closed now, they are deleted
        // before the application.
        QApplication::closeAllWindows();
    });
    QTimer::singleShot(0, &delegate, [&delegate] {
        delegate.applicationDidFinishLaunching();
        detach(moveLegacyKeys(), QStringLiteral("Chaves do chaveiro antigo"));
    });
    return app.exec();
}

} // namespace

int Entry::main(int argc, char** argv) {
    // A child that closes its input early must not end us.
    std::signal(SIGPIPE, SIG_IGN);
    const QStringList args = arguments(argc, argv);
    if (DevFlags::asksForHelp(args)) {
        Console::line(DevFlags::usage());
        return 0;
    }
    if (HotkeyCommandLine::asks(args.mid(1))) return runHotkeyCommand(argc, argv, args);
    if (DevFlags::selectsDeveloperMode(args)) {
        const std::optional<DevCommand> command = DevFlags::scan(args);
        if (!command) {
            Console::error(QString::fromUtf8("Nenhum modo de desenvolvedor reconhecido nos "
                                             "argumentos."));
            return noModeStatus;
        }
        DevPlatform::install(command->kind);
        if (command->needsGui()) {
            // Drawing needs no screen: use the offscreen platform when none was chosen.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            // The previews draw the real widgets.
            QApplication app(argc, argv);
            BrandFont::registerFonts();
            ControlRules::install(app);
            return runDeveloperMode(app, *command, args);
        }
        QCoreApplication app(argc, argv);
        return runDeveloperMode(app, *command, args);
    }
    // Refused before the application starts: a command copied wrong never opens a window.
    if (const std::optional<QString> refused = AppArguments::refusal(args.mid(1))) {
        Console::error(*refused);
        return noModeStatus;
    }
    const int status = runApplication(argc, argv, args);
    ProcessEnd::leaving();
    return status;
}

} // namespace nolvea
