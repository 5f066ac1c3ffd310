/*
 * Runs Updater::install and download against a loopback site with real archives and signatures,
 * over an application root made per test under the test home. The fixture gives the updater a
 * sleep process as the running program to outlast and counts terminate callbacks instead of ending
 * anything. A successful install downloads, verifies the signature and digest, and unpacks into a
 * private work folder. It then calls terminate once and swaps the root only after that process has
 * ended. Every failure must leave the old root as it was, never call terminate and leave no work
 * folder behind.
 */
#include "updates/Updater.h"

#include "UpdateFixtures.h"
#include "support/Async.h"
#include "support/BusyLoop.h"
#include "support/FloodServer.h"
#include "support/LoopbackServer.h"
#include "support/PeakMemory.h"
#include "support/PrivateTempDir.h"
#include "support/TestEnvironment.h"
#include "support/fakes/ManualClock.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace nolvea;
using namespace std::chrono_literals;
using Kind = UpdatePhase::Kind;

namespace {

// The message expected for any verification failure: changed bytes, a wrong digest or key, a
// malformed signature, even an error page served instead of the archive.
const QString kBadSignature =
    QStringLiteral("A atualização baixada não tem a assinatura da Nolvea. Nada foi instalado.");
// The message expected when the archive verifies but its contents are refused while unpacking.
const QString kUnpack = QStringLiteral("Não deu para abrir o arquivo da atualização.");

// An installed application root, a running stand-in for this process, and the update site.
class UpdaterInstallTest : public ::testing::Test {
protected:
    test::LoopbackServer site;
    test::KeyPair key;
    // Each test gets its own folder, named after the test, such as apps-SizesPerKind. The
    // permission messages quote this parent folder of the root.
    QString holder =
        test::home() + "/apps-" +
        QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    QString root = holder + "/Nolvea";
    // A sleep process whose id is handed to the updater as the program to wait for; the swap
    // happens only after it ends.
    QProcess running;
    // Incremented by the terminate callback; it tells whether the updater reached the point of
    // ending the running program.
    int terminated = 0;
    std::unique_ptr<Updater> updater;

    // The root must exist and the sleep process must have started before make(), which reads its
    // process id.
    void SetUp() override {
        test::makeAppRoot(root, "velha");
        running.start("sleep", {"60"});
        ASSERT_TRUE(running.waitForStarted());
        make(root);
    }
    // The updater goes first, because destroying it removes its work folders; the sleep process is
    // then killed.
    void TearDown() override {
        updater.reset();
        running.kill();
        running.waitForFinished();
    }
    void make(const QString& appRoot, const QString& publicKey = {},
              const std::function<void(UpdaterSetup&)>& adjust = {}) {
        // downloadTimeout is kept short so that failing downloads end quickly, and adjust() runs
        // last so a test can override any field.
        UpdaterSetup s;
        s.siteURL = QUrl(site.url());
        s.version = "1.0";
        s.build = 10;
        // Only a null key falls back to the fixture's key. An empty literal is not null, so
        // make(root, "") really installs an empty key.
        s.publicKey = publicKey.isNull() ? key.publicText() : publicKey;
        s.executablePath = appRoot + "/bin/nolvea";
        s.processId = running.processId();
        s.downloadTimeout = 2s;
        s.terminate = [this] { ++terminated; };
        if (adjust) adjust(s);
        updater = std::make_unique<Updater>(s);
    }

    // A release of `archive`, signed by `signer`, served by the site.
    UpdateRelease publish(const QByteArray& archive, const test::KeyPair* signer = nullptr) {
        site.on("GET", "/Nolvea.zip", test::HttpResponse::text(archive, 200, "application/zip"));
        UpdateRelease r;
        r.version = "2.0";
        r.build = 11;
        r.url = QUrl(site.url("/Nolvea.zip"));
        r.sha256 = ReleaseVerifier::digestText(archive);
        r.signature = test::base64url((signer ? signer : &key)->sign(archive));
        return r;
    }

    QString installAndWait(const UpdateRelease& release, int patienceMs = 10000) {
        updater->install(release);
        // The phase is already downloading when install() returns, before any event has run.
        EXPECT_EQ(updater->phase(), UpdatePhase::downloading());
        EXPECT_TRUE(test::spinUntil(
            [&] { return updater->phase().kind == Kind::failed || terminated > 0; }, patienceMs));
        return updater->phase().message;
    }

    // The work folders the updater left in the private temporary folder.
    static QStringList workFolders() {
        return QDir(PrivateTempDir::base()).entryList({"nolvea-atualizacao-*"}, QDir::Dirs);
    }

    // The root keeps only its original five entries and the old tag, nothing was terminated, and
    // no work folder remains.
    void expectUntouched() {
        EXPECT_EQ(terminated, 0);
        EXPECT_EQ(test::readAll(root + "/share/nolvea/versao.txt"), "velha\n");
        EXPECT_EQ(test::listTree(root), QStringList({"bin", "bin/nolvea", "share", "share/nolvea",
                                                     "share/nolvea/versao.txt"}));
        EXPECT_TRUE(workFolders().isEmpty()) << workFolders().join(' ').toStdString();
    }
};

TEST_F(UpdaterInstallTest, InstallsAVerifiedReleaseAndStartsItAfterTheProcessEnds) {
    QList<Kind> seen;
    QObject::connect(updater.get(), &Updater::phaseChanged, [&] { seen << updater->phase().kind; });
    const auto release = publish(test::releaseZip("nova").deflate().bytes());
    EXPECT_EQ(installAndWait(release), QString());
    // Exactly two phases are reported; no failed or other phase comes between.
    EXPECT_EQ(seen, QList<Kind>({Kind::downloading, Kind::installing}));
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(site.lastRequest().path, "/Nolvea.zip");
    // The old version stays until this process has gone.
    EXPECT_EQ(test::readAll(root + "/share/nolvea/versao.txt"), "velha\n");

    running.kill();
    running.waitForFinished();
    // Once the sleep process is killed, the swap proceeds and the started release writes its tag
    // to iniciou beside the root.
    ASSERT_TRUE(test::spinUntil([&] { return !test::readAll(holder + "/iniciou").isEmpty(); }));
    EXPECT_EQ(test::readAll(holder + "/iniciou"), "nova\n");
    EXPECT_EQ(test::readAll(root + "/share/nolvea/versao.txt"), "nova\n");
    QStringList beside =
        QDir(holder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    beside.sort();
    // Only the root and iniciou remain beside it: no copy of the old version or temporary folder
    // is left there.
    EXPECT_EQ(beside, QStringList({"Nolvea", "iniciou"}));
    EXPECT_TRUE(test::spinUntil([] { return workFolders().isEmpty(); }));
}

// As installed now, with the module the program loads in lib/nolvea, from a version before it.
TEST_F(UpdaterInstallTest, ARootWithItsModulesIsReplacedByTheNewRelease) {
    // Two rounds: the first replaces a root without lib, and the second replaces one that already
    // holds the module from the first.
    for (const QByteArray& tag : {QByteArray("nova"), QByteArray("mais-nova")}) {
        SCOPED_TRACE(tag.constData());
        terminated = 0;
        const auto release =
            publish(test::releaseZip(tag)
                        .folder("Nolvea.app/lib")
                        .folder("Nolvea.app/lib/nolvea")
                        .file("Nolvea.app/lib/nolvea/nolvea-personal.so", tag + "\n")
                        .bytes());
        // The updater is rebuilt each round so it is given the sleep process started at the end of
        // the previous round.
        make(root);
        EXPECT_EQ(installAndWait(release), QString());
        EXPECT_EQ(terminated, 1);
        running.kill();
        running.waitForFinished();
        ASSERT_TRUE(test::spinUntil(
            [&] { return test::readAll(root + "/lib/nolvea/nolvea-personal.so") == tag + "\n"; }));
        EXPECT_EQ(test::readAll(root + "/share/nolvea/versao.txt"), tag + "\n");
        // A new process to outlast is needed for the next round, because this one was killed to
        // let the swap finish.
        running.start("sleep", {"60"});
        ASSERT_TRUE(running.waitForStarted());
    }
}

TEST_F(UpdaterInstallTest, DownloadUnpacksIntoAPrivateWorkFolder) {
    const QByteArray archive = test::releaseZip("nova").bytes();
    const auto release = publish(archive);
    // download() alone yields the new root's path inside the work folder, without terminating or
    // swapping.
    const QString newRoot = test::await(updater->download(release));
    const QFileInfo work(QFileInfo(newRoot).path());
    EXPECT_EQ(QFileInfo(newRoot).fileName(), "Nolvea.app");
    // The folder name carries the release build, 11 from publish(), and a six-character random
    // suffix, as in nolvea-atualizacao-11-XXXXXX.
    EXPECT_TRUE(work.fileName().startsWith("nolvea-atualizacao-11-"));
    EXPECT_EQ(work.fileName().size(), QStringLiteral("nolvea-atualizacao-11-XXXXXX").size());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(work.filePath()).constData(), &st), 0);
    // Only the owner may read, write or enter the work folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(test::readAll(work.filePath() + "/Nolvea.zip"), archive);
    EXPECT_EQ(test::readAll(newRoot + "/share/nolvea/versao.txt"), "nova\n");
    // The next download replaces it; the updater's end removes it.
    const QString second = test::await(updater->download(release));
    EXPECT_NE(second, newRoot);
    // Starting a second download removes the first work folder.
    EXPECT_FALSE(QFileInfo::exists(work.filePath()));
    updater.reset();
    EXPECT_TRUE(workFolders().isEmpty());
}

TEST_F(UpdaterInstallTest, AcceptsTheSignatureAndDigestVariants) {
    const QByteArray archive = test::releaseZip("nova").bytes();
    const QByteArray sig = key.sign(archive);
    const QString standard = QString::fromLatin1(sig.toBase64());
    // Four encodings of one signature are tried: two produced by base64url, standard base64, and
    // standard base64 with its padding stripped.
    for (const QString& signature : {test::base64url(sig), test::base64url(sig, true), standard,
                                     QString(standard).remove(u'=')}) {
        for (bool upper : {false, true}) {
            auto release = publish(archive);
            release.signature = signature;
            // The hex digest is accepted in upper case as well.
            if (upper) release.sha256 = release.sha256.toUpper();
            EXPECT_NO_THROW(test::await(updater->download(release)))
                << signature.toStdString() << upper;
        }
    }
}

TEST_F(UpdaterInstallTest, RefusesWhatIsNotThePublishersRelease) {
    const QByteArray archive = test::releaseZip("nova").bytes();
    test::KeyPair other;
    const struct {
        const char* what;
        std::function<UpdateRelease()> release;
        QString message;
    } cases[] = {
        {"archive changed on the way",
         [&] {
             auto r = publish(archive);
             // Publishing other bytes replaces the served archive, while r keeps the first digest
             // and signature.
             publish(test::releaseZip("outra").bytes());
             return r;
         },
         kBadSignature},
        {"digest with a trailing space",
         [&] {
             auto r = publish(archive);
             r.sha256 += u' ';
             return r;
         },
         kBadSignature},
        {"signed with another key", [&] { return publish(archive, &other); }, kBadSignature},
        {"signature malformed",
         [&] {
             auto r = publish(archive);
             r.signature = "não é base64";
             return r;
         },
         kBadSignature},
        {"signature without the prefix",
         [&] {
             auto r = publish(archive);
             // A valid signature over the bare digest text rather than the prefixed message the
             // updater checks, so the key alone is not enough.
             r.signature = test::base64url(key.signRaw(r.sha256.toLatin1()));
             return r;
         },
         kBadSignature},
        {"error page instead of the archive",
         [&] {
             auto r = publish(archive);
             // A 404 body is downloaded and fails verification; it is reported as a bad signature
             // rather than as an HTTP error.
             site.on("GET", "/Nolvea.zip", test::HttpResponse::text("<h1>404</h1>", 404));
             return r;
         },
         kBadSignature},
        {"zip-slip",
         [&] {
             // Entries that climb out of the root, absolute paths and links pointing outside it
             // are all refused at unpacking; the loop also checks that no fora file appeared in
             // the home folder.
             return publish(
                 test::releaseZip("nova").file("Nolvea.app/../../../../fora", "x").bytes());
         },
         kUnpack},
        {"absolute path",
         [&] {
             return publish(test::releaseZip("nova").file(test::home() + "/fora", "x").bytes());
         },
         kUnpack},
        {"link out of the root",
         [&] {
             return publish(
                 test::releaseZip("nova").link("Nolvea.app/share/nolvea/l", "/").bytes());
         },
         kUnpack},
        {"wrong top folder", [&] { return publish(test::releaseZip("nova", "Nolvea").bytes()); },
         kUnpack},
        {"root without the program",
         [&] {
             return publish(test::ZipMaker()
                                .folder("Nolvea.app/bin")
                                .file("Nolvea.app/share/nolvea/versao.txt", "nova\n")
                                .bytes());
         },
         kUnpack},
        {"root with something else",
         [&] {
             return publish(test::releaseZip("nova").file("Nolvea.app/bin/outro", "x").bytes());
         },
         kUnpack},
        {"damaged entry", [&] { return publish(test::releaseZip("nova").corruptLast().bytes()); },
         kUnpack},
        {"not a zip", [&] { return publish("só texto"); }, kUnpack},
        {"no answer",
         [&] {
             auto r = publish(archive);
             test::HttpResponse closed;
             closed.hangUp = true;
             // The server closes the connection without answering, which gets a message of its
             // own.
             site.on("GET", "/Nolvea.zip", closed);
             return r;
         },
         "O servidor fechou a conexão antes de responder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset on each case so that expectUntouched() sees only this case's terminate calls.
        terminated = 0;
        EXPECT_EQ(installAndWait(c.release()), c.message);
        expectUntouched();
        EXPECT_FALSE(QFileInfo::exists(test::home() + "/fora"));
    }
    // With no usable built-in key nothing verifies.
    for (const QString& builtIn : {QStringLiteral(""), QStringLiteral("curta")}) {
        make(root, builtIn);
        EXPECT_EQ(installAndWait(publish(archive)), kBadSignature);
        expectUntouched();
    }
}

// The archive may be no larger than the ceiling, also when the server announces more or sends
// without end; its whole transfer has a deadline that a trickle of bytes cannot stretch.
TEST_F(UpdaterInstallTest, AnArchivePastItsCeilingOrItsDeadlineIsBrokenOff) {
    const QByteArray archive = test::releaseZip("nova").bytes();
    {
        // A byte now and then keeps the inactivity time-out away, not the deadline.
        ManualClock clock;
        // The manual clock replaces the real one until the deleter uninstalls it, even when an
        // ASSERT returns early.
        Clock::install(&clock);
        const std::unique_ptr<ManualClock, void (*)(ManualClock*)> uninstall(
            &clock, [](ManualClock*) { Clock::install(nullptr); });
        make(root, {}, [](UpdaterSetup& s) { s.downloadTimeout = 60s; });
        const auto release = publish(archive);
        // The server keeps trickling bytes, so the inactivity timeout never fires and only the
        // overall deadline can end the transfer.
        site.on("GET", "/Nolvea.zip", test::HttpResponse::endless("PK", "z", 10));
        updater->install(release);
        ASSERT_TRUE(site.waitForRequests(1));
        // One millisecond short of the deadline, with 50 ms of events processed, the download must
        // still be running.
        clock.advance(UpdaterSetup().downloadDeadline - 1ms);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(updater->phase(), UpdatePhase::downloading());
        clock.advance(1ms);
        EXPECT_TRUE(test::spinUntil([&] { return updater->phase().kind == Kind::failed; }));
        EXPECT_EQ(updater->phase().message, "O servidor demorou demais para mandar tudo.");
        expectUntouched();
    }

    const QString tooLarge = "O servidor mandou mais do que o esperado.";
    const struct {
        const char* what;
        qint64 ceiling;
        // When the response is empty, the published archive itself is served.
        std::optional<test::HttpResponse> response; // the archive itself when none
        QString message;                            // none when it installs
    } cases[] = {
        {"one byte past it", archive.size() - 1, std::nullopt, tooLarge},
        {"without end", 1024 * 1024, test::HttpResponse::endless("PK", QByteArray(65536, 'z'), 1),
         tooLarge},
        {"exactly the ceiling", archive.size(), std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(root, {}, [&](UpdaterSetup& s) { s.archiveBytes = c.ceiling; });
        const auto release = publish(archive);
        if (c.response) site.on("GET", "/Nolvea.zip", *c.response);
        EXPECT_EQ(installAndWait(release), c.message);
        if (!c.message.isEmpty()) expectUntouched();
    }
    // Only the last case installs, and terminated is not reset between cases, so the total is 1.
    EXPECT_EQ(terminated, 1);
}

// A server that sends the archive as fast as the connection takes it is held to the ceiling too;
// what came goes to the private work folder as it arrives, so the memory this process takes
// stays a small part of the ceiling, and the folder goes with the failure.
TEST_F(UpdaterInstallTest, AFloodedArchiveStopsAtItsCeilingWithoutFillingTheMemory) {
    test::FloodServer flood({200, "Content-Type: application/zip\r\n", "PK"});
    // 96 << 20 is 100,663,296 bytes, and peak growth must stay below 32 << 20, a third of that
    // ceiling.
    const qint64 ceiling = 96 << 20;
    make(root, {}, [&](UpdaterSetup& s) { s.archiveBytes = ceiling; });
    UpdateRelease release = publish(test::releaseZip("nova").bytes());
    release.url = QUrl(flood.url("/Nolvea.zip"));
    const test::BusyLoop busy;
    const test::PeakMemory memory;
    // A hundred megabytes take a while on a loaded machine, and longer under the sanitizers.
    EXPECT_EQ(installAndWait(release, 120000), "O servidor mandou mais do que o esperado.");
    // The flood server must not have sent more than it was set up to send.
    EXPECT_FALSE(flood.overran());
    if (test::PeakMemory::measures()) {
        EXPECT_LT(memory.grown(), 32 << 20) << (memory.grown() >> 20) << " MiB";
    }
    // The server had delivered at least the ceiling, so the updater was not stopped early by
    // anything else.
    EXPECT_GE(flood.bytesSent(), ceiling);
    expectUntouched();
    memory.print("release archive", flood.bytesSent());
}

// An archive under its ceiling is checked through a mapping of its file: the process never
// holds a copy of it, and one that is not the publisher's goes with its folder.
TEST_F(UpdaterInstallTest, ALargeArchiveIsCheckedWithoutACopyInMemory) {
    // 160 MiB of filler after a zip signature stays under the 256 MiB ceiling, so the whole body
    // is downloaded and then fails verification.
    const qint64 size = 160 << 20;
    test::FloodServer server(
        {.headers = "Content-Type: application/zip\r\n", .start = "PK", .limit = size});
    make(root, {}, [&](UpdaterSetup& s) { s.archiveBytes = 256 << 20; });
    UpdateRelease release = publish(test::releaseZip("nova").bytes());
    release.url = QUrl(server.url("/Nolvea.zip"));
    const test::PeakMemory memory;
    EXPECT_EQ(installAndWait(release, 120000), kBadSignature);
    EXPECT_GE(server.bytesSent(), size);
    // Growth below 32 MiB while checking 160 MiB means the archive was never copied whole into
    // memory.
    if (test::PeakMemory::measures()) {
        EXPECT_LT(memory.grown(), 32 << 20) << (memory.grown() >> 20) << " MiB";
    }
    expectUntouched();
    memory.print("release archive under its ceiling", server.bytesSent());
}

TEST_F(UpdaterInstallTest, NeverReplacesAFolderThatIsNotAnApplicationRoot) {
    const auto release = publish(test::releaseZip("nova").bytes());
    // A build folder: the program without the data beside it.
    const QString build = holder + "/build";
    // A root with only bin/nolvea and no share data, as a build folder has.
    QDir().mkpath(build + "/bin");
    QFile::copy(root + "/bin/nolvea", build + "/bin/nolvea");
    // A prefix shared with other programs, as ~/.local or /usr.
    const QString shared = holder + "/local";
    test::makeAppRoot(shared, "velha");
    // An extra program in bin marks the prefix as shared with other software.
    QFile(shared + "/bin/outro").open(QIODevice::WriteOnly);

    for (const QString& candidate : {build, shared}) {
        make(candidate);
        // Both candidates are refused before downloading anything, with a message naming the
        // folder that holds the candidate.
        EXPECT_EQ(installAndWait(release),
                  "Sem permissão para atualizar em " + holder + ". Baixe a versão nova pelo site.");
        EXPECT_EQ(terminated, 0);
        EXPECT_TRUE(workFolders().isEmpty());
    }
    // The shared prefix still has its extra program and old data afterwards.
    EXPECT_EQ(test::listTree(shared), QStringList({"bin", "bin/nolvea", "bin/outro", "share",
                                                   "share/nolvea", "share/nolvea/versao.txt"}));
}

// Run by an unprivileged user: root may write anywhere, so as root the test runs itself again
// as "nobody" over a root made here.
TEST_F(UpdaterInstallTest, AReadOnlyRootFailsBeforeAnyScriptAndKeepsRunning) {
    const QByteArray given = qgetenv("NOLVEA_TEST_READONLY_ROOT");
    // As root, every folder is writable, so the test is run again as uid and gid 65534 over a root
    // it cannot write, created here with mode 0755.
    if (::geteuid() == 0 && given.isEmpty()) {
        QTemporaryDir shared(QStringLiteral("/tmp/nolvea-somente-leitura-XXXXXX"));
        ASSERT_TRUE(shared.isValid());
        ::chmod(QFile::encodeName(shared.path()).constData(), 0755);
        test::makeAppRoot(shared.path() + "/Nolvea", "velha");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("NOLVEA_TEST_READONLY_ROOT", shared.path() + "/Nolvea");
        // The child runs without the parent's TMPDIR and from /, so it does not depend on folders
        // the parent's user owns.
        env.remove("TMPDIR");
        child.setProcessEnvironment(env);
        child.setWorkingDirectory("/");
        child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                QCoreApplication::applicationFilePath(),
                                "--gtest_filter=UpdaterInstallTest.AReadOnlyRoot*"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code alone would also pass if the filter matched nothing, so the child must
        // report exactly one passed test.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        EXPECT_EQ(test::readAll(shared.path() + "/Nolvea/share/nolvea/versao.txt"), "velha\n");
        return;
    }
    // The child run takes the root named in the environment; otherwise write permission is removed
    // from the fixture's root and its parent.
    QString readOnly = QString::fromLocal8Bit(given);
    if (readOnly.isEmpty()) {
        readOnly = root;
        for (const QString& folder : {root, holder})
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    make(readOnly);
    // The message quotes the parent of the root, the folder that a swap would have to write into.
    EXPECT_EQ(installAndWait(publish(test::releaseZip("nova").bytes())),
              "Sem permissão para atualizar em " + QFileInfo(readOnly).path() +
                  ". Baixe a versão nova pelo site.");
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(workFolders().isEmpty());
    EXPECT_EQ(test::readAll(readOnly + "/share/nolvea/versao.txt"), "velha\n");
    // Write permission is given back so that the fixture's folders can be changed and removed
    // after the test.
    QFile::setPermissions(holder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
