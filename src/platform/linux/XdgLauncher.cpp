#include "platform/linux/XdgLauncher.h"

#include "platform/LaunchError.h"
#include "platform/linux/DesktopApplications.h"
#include "platform/linux/EwmhFrontWindowReader.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <qcoro/qcorosignal.h>

namespace nolvea {

namespace {

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
constexpr int kFileManagerTimeoutMs = 5000;
// Looks, 10 ms apart, for the window manager to bring a running application forward.
constexpr int kActivationPolls = 300;

// The program a command runs, as a file, resolved through PATH; "" when it is not found.
QString programFile(const QString& program) {
    if (program.isEmpty()) return {};
    const QString file = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    return file.isEmpty() ? QString() : QFileInfo(file).canonicalFilePath();
}

} // namespace

XdgLauncher::XdgLauncher() = default;
XdgLauncher::~XdgLauncher() = default;

bool XdgLauncher::runsProgramOf(const DesktopEntry& entry, qint32 processID) {
    // A terminal application's windows are the terminal's.
    if (processID <= 0 || entry.terminal) return false;
    const QStringList argv = entry.command();
    const QString program = argv.isEmpty() ? QString() : programFile(argv.first());
    if (program.isEmpty()) return false;
    const QString proc = QStringLiteral("/proc/%1/").arg(processID);
    QFile cmdline(proc + QStringLiteral("cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly)) return false;
    QStringList args;
    for (const QByteArray& arg : cmdline.read(64 * 1024).split('\0'))
        args << QFile::decodeName(arg);
    // The program itself, or a script run by its interpreter (its path then comes first or
    // second).
    const bool runs = QFileInfo(proc + QStringLiteral("exe")).canonicalFilePath() == program ||
                      programFile(args.value(0)) == program ||
                      programFile(args.value(1)) == program;
    if (!runs) return false;
    // "python3 /opt/app.py" is not every program python runs.
    const QString script = argv.value(1);
    return script.isEmpty() || script.startsWith(u'-') || args.contains(script);
}

void XdgLauncher::launch(const DesktopEntry& entry, const QStringList& targets) {
    QStringList argv = entry.command(targets);
    if (argv.isEmpty())
        throw LaunchError(QStringLiteral("O app \"%1\" tem um comando inválido.").arg(entry.name));
    if (entry.terminal) {
        const QString terminal =
            QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
        if (terminal.isEmpty())
            throw LaunchError(QStringLiteral("O app \"%1\" precisa de um terminal, e nenhum está "
                                             "instalado.")
                                  .arg(entry.name));
        argv = QStringList{terminal, QStringLiteral("-e")} + argv;
    }
    const QString program = argv.takeFirst();
    const QString folder =
        QFileInfo(entry.workingDirectory).isDir() ? entry.workingDirectory : QDir::homePath();
    if (!QProcess::startDetached(program, argv, folder))
        throw LaunchError(QStringLiteral("Não foi possível abrir o app \"%1\".").arg(entry.name));
}

void XdgLauncher::openFile(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    const auto app = DesktopApplications().defaultFor(type.name());
    if (!app)
        throw LaunchError(QStringLiteral("Nenhum app está configurado para abrir \"%1\" (%2).")
                              .arg(QFileInfo(path).fileName(), type.name()));
    launch(*app, {path});
}

QCoro::Task<> XdgLauncher::revealFile(QString path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    auto bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // The common "show these items" call; the bus answers at once when no file manager
        // is there or can be started for it.
        auto call = QDBusMessage::createMethodCall(
            kFileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
            kFileManagerService, QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(absolute).toString()} << QString();
        QDBusPendingCallWatcher watcher(bus.asyncCall(call, kFileManagerTimeoutMs));
        if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
        if (!watcher.isError()) co_return;
    }
    // Without such a file manager, the folder that holds the item is the closest thing.
    openFile(QFileInfo(absolute).absolutePath());
}

void XdgLauncher::openURL(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    DesktopApplications apps;
    auto app = apps.defaultFor(QStringLiteral("x-scheme-handler/") + scheme);
    if (!app && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        app = apps.defaultFor(QStringLiteral("text/html"));
    if (!app) {
        if (scheme == QLatin1String("mailto"))
            throw LaunchError(QStringLiteral("Nenhum app de e-mail está configurado para abrir o "
                                             "link."));
        throw LaunchError(QStringLiteral("Nenhum navegador está configurado para abrir o link."));
    }
    launch(*app, {url.toString(QUrl::FullyEncoded)});
}

QCoro::Task<> XdgLauncher::openApplication(QString name) {
    const DesktopApplications apps;
    const auto app = apps.find(name);
    if (!app)
        throw LaunchError(QStringLiteral("Nenhum app chamado \"%1\" está instalado.").arg(name));

    if (!m_windows) m_windows = std::make_unique<EwmhFrontWindowReader>();
    const auto belongs = [&](const EwmhFrontWindowReader::ClientWindow& w) {
        for (const QString& windowClass : {w.windowClass, w.instance}) {
            const auto owner = apps.forWindowClass(windowClass);
            if (owner && owner->id == app->id) return true;
        }
        return runsProgramOf(*app, w.processID);
    };
    for (const auto& window : m_windows->clientWindows()) {
        if (!belongs(window)) continue;
        if (co_await m_windows->activate(window.id, kActivationPolls)) co_return;
        throw LaunchError(QStringLiteral("O app \"%1\" já está aberto, mas o gerenciador de "
                                         "janelas não o trouxe para a frente.")
                              .arg(app->name));
    }
    launch(*app, {});
}

} // namespace nolvea
