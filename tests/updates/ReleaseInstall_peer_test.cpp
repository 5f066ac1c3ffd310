// A release made as docs/releases.md says (`cmake --install` into Nolvea.app, zipped, signed with
// openssl), installed by the updater over an installed copy: the program that runs afterwards
// loads both of its modules, the speech library's and the personal data's.
#include "app/DevRun.h"
#include "support/Async.h"
#include "support/LoopbackServer.h"
#include "support/ScriptedModel.h"
#include "support/TestEnvironment.h"
#include "updates/UpdateRelease.h"
#include "updates/Updater.h"
#include "updates/UpdaterSetup.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

using namespace nolvea;
using namespace std::chrono_literals;

namespace {

// A command of the publisher's; its output, or a test failure.
QByteArray command(const QString& program, const QStringList& arguments, const QString& folder = {},
                   const QByteArray& input = {}) {
    QProcess p;
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    p.start(program, arguments);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(300000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

QString base64url(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The installed program with `arguments`, as a person runs it; what it printed.
test::DevRun runInstalled(const QString& root, const QStringList& arguments) {
    QProcess child;
    child.start(root + QStringLiteral("/bin/nolvea"), arguments);
    test::DevRun run;
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.status = child.exitCode();
    run.lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n');
    run.errors = QString::fromUtf8(child.readAllStandardError());
    return run;
}

// The processes running the program at `program`.
QList<pid_t> running(const QString& program) {
    QList<pid_t> out;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (number && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == program)
            out << pid;
    }
    return out;
}

TEST(ReleaseInstall, BothModulesWorkAfterTheUpdate) {
    const QString work = test::home() + QStringLiteral("/publicacao");
    const QString installed = test::home() + QStringLiteral("/Aplicativos/Nolvea");
    const QString release = work + QStringLiteral("/Nolvea.app");
    for (const QString& prefix : {installed, release})
        command(QStringLiteral("cmake"),
                {QStringLiteral("--install"), QStringLiteral(NOLVEA_BINARY_DIR),
                 QStringLiteral("--prefix"), prefix});
    // The release marks itself, so the swap can be seen.
    QFile mark(release + QStringLiteral("/share/nolvea/publicada.txt"));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.write("nova\n");
    mark.close();
    command(QStringLiteral("zip"),
            {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-0"),
             QStringLiteral("Nolvea.zip"), QStringLiteral("Nolvea.app")},
            work);
    QFile zip(work + QStringLiteral("/Nolvea.zip"));
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    const QByteArray archive = zip.readAll();

    // Signed as docs/releases.md says.
    const QString key = work + QStringLiteral("/chave.pem");
    command(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                        QStringLiteral("ed25519"), QStringLiteral("-out"), key});
    const QByteArray publicDer =
        command(QStringLiteral("openssl"),
                {QStringLiteral("pkey"), QStringLiteral("-in"), key, QStringLiteral("-pubout"),
                 QStringLiteral("-outform"), QStringLiteral("DER")});
    const QByteArray digest = QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex();
    QFile message(work + QStringLiteral("/mensagem"));
    ASSERT_TRUE(message.open(QIODevice::WriteOnly));
    message.write("vemka-atualizacao-v1." + digest);
    message.close();
    const QByteArray signature =
        command(QStringLiteral("openssl"),
                {QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"),
                 QStringLiteral("-inkey"), key, QStringLiteral("-in"), message.fileName()});

    test::LoopbackServer site;
    site.on("GET", "/Nolvea.zip", test::HttpResponse::text(archive, 200, "application/zip"));
    UpdateRelease published;
    published.version = QStringLiteral("2.0");
    published.build = 11;
    published.url = QUrl(site.url("/Nolvea.zip"));
    published.sha256 = QString::fromLatin1(digest);
    published.signature = base64url(signature);

    // The installed copy runs (a stand-in holds its place) and updates itself.
    QProcess standIn;
    standIn.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(standIn.waitForStarted());
    UpdaterSetup setup;
    setup.siteURL = QUrl(site.url());
    setup.version = QStringLiteral("1.0");
    setup.build = 10;
    setup.publicKey = base64url(publicDer.right(32));
    setup.executablePath = installed + QStringLiteral("/bin/nolvea");
    setup.processId = standIn.processId();
    int ended = 0;
    setup.terminate = [&] { ++ended; };
    Updater updater(setup);
    // The version started after the swap finds no display, and ends at once: neither X11's
    // nor the off-screen one this program draws on, with which it would live on after the test
    // when started past the look for it below.
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    qunsetenv("QT_QPA_PLATFORM");
    updater.install(published);
    ASSERT_TRUE(test::spinUntil(
        [&] { return updater.phase().kind == UpdatePhase::Kind::failed || ended > 0; }, 300000));
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", platform);
    ASSERT_EQ(ended, 1) << updater.phase().message.toStdString();
    standIn.kill();
    standIn.waitForFinished();
    ASSERT_TRUE(test::spinUntil(
        [&] {
            return QFile::exists(installed + QStringLiteral("/share/nolvea/publicada.txt")) &&
                   QDir(test::home() + QStringLiteral("/Aplicativos"))
                           .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) ==
                       QStringList{QStringLiteral("Nolvea")};
        },
        120000));
    // The program the swap started again, if it is still about.
    for (pid_t pid : running(installed + QStringLiteral("/bin/nolvea")))
        ::kill(pid, SIGTERM);
    EXPECT_TRUE(QFile::exists(installed + QStringLiteral("/lib/nolvea/nolvea-personal.so")));
    EXPECT_TRUE(QFile::exists(installed + QStringLiteral("/lib/nolvea/nolvea-pocketsphinx.so")));

    // The speech module: recorded speech transcribed by pocketsphinx.
    test::ScriptedModel model;
    test::configureModel(QStringLiteral("custom"), model.server.url("/v1"),
                         QStringLiteral("modelo"));
    test::configureSetting(QStringLiteral("localeID"), QStringLiteral("en-US"));
    model.reply(QStringLiteral("Go forward ten meters."));
    const test::DevRun dictation = runInstalled(
        installed, {QStringLiteral("--selftest-dictation"),
                    QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw")});
    EXPECT_EQ(dictation.status, 0) << dictation.errors.toStdString();
    EXPECT_EQ(dictation.lines.value(0), QStringLiteral("MOTOR: pocketsphinx"))
        << dictation.output().toStdString() << dictation.errors.toStdString();
    EXPECT_TRUE(dictation.lines.value(1).endsWith(QStringLiteral(": go forward ten meters")))
        << dictation.output().toStdString();

    // The personal-data module: the desktop's calendars read.
    model.reply({}, {{"c1", "list_calendar_events",
                      R"({"start":"2026-11-05T00:00:00Z","end":"2026-11-06T00:00:00Z"})"}});
    model.reply(QStringLiteral("Nada amanhã."));
    const test::DevRun agent = runInstalled(
        installed, {QStringLiteral("--selftest-agent"), QStringLiteral("O que tenho amanhã?")});
    EXPECT_EQ(agent.status, 0) << agent.errors.toStdString();
    EXPECT_EQ(agent.lines.filter(QStringLiteral("← Calendários consultados: ")).size(), 1)
        << agent.output().toStdString() << agent.errors.toStdString();
}

} // namespace
