/*
 * Tests how Updater checks the site for a newer release. UpdaterCheckTest installs a ManualClock
 * as the global clock, starts a loopback site and builds an Updater from an UpdaterSetup with 300
 * ms time-outs, a Debian 12 os-release file and a test public key. Tests may rebuild it with
 * make(), whose hook can change one setting. Most tests serve a manifest or a faulty answer at
 * /nolvea/downloads/latest.json, run check() silently or not, and inspect phase(), lastCheck() and
 * the requests the site received. The phaseChanged connection records each phase in seen, so a
 * test can tell whether checking was shown first.
 */
#include "updates/Updater.h"

#include "UpdateFixtures.h"
#include "support/Async.h"
#include "support/BusyLoop.h"
#include "support/FloodServer.h"
#include "support/LoopbackServer.h"
#include "support/PeakMemory.h"
#include "support/TestEnvironment.h"
#include "support/fakes/ManualClock.h"

#include <gtest/gtest.h>

using namespace nolvea;
using namespace std::chrono_literals;
using Kind = UpdatePhase::Kind;

namespace {

// Each call rewrites the file under the test home. The minimum-system cases are judged against its
// VERSION_ID of 12.
QString debian12() {
    const QString path = test::home() + "/os-release-debian12";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("ID=debian\nVERSION_ID=\"12\"\n");
    return path;
}

// minimumSystemVersion is added only when a minimum is given: manifest(11, "12") yields
// {"version":"2.0","build":11,...,"signature":"bb","minimumSystemVersion":"12"}.
QByteArray manifest(qint64 build, const QString& minimum = {}) {
    QByteArray json = R"({"version":"2.0","build":)" + QByteArray::number(build) +
                      R"(,"url":"http://127.0.0.1:1/Nolvea.zip","sha256":"aa","signature":"bb")";
    if (!minimum.isEmpty()) json += R"(,"minimumSystemVersion":")" + minimum.toUtf8() + '"';
    return json + "}";
}

class UpdaterCheckTest : public ::testing::Test {
protected:
    ManualClock clock;
    test::LoopbackServer site;
    std::unique_ptr<Updater> updater;
    QList<Kind> seen; // every phase shown, in order

    void SetUp() override {
        // The clock is installed before the updater is built, so lastCheck and the automatic-check
        // timers read the manual time that tests advance.
        Clock::install(&clock);
        make(QUrl(site.url("/nolvea")));
    }
    void TearDown() override {
        // The updater is destroyed while the manual clock is still installed, and only then is the
        // clock removed.
        updater.reset();
        Clock::install(nullptr);
    }
    // Rebuilding also clears seen. adjust runs after the defaults, so a test overrides just the
    // field it needs, such as manifestTimeout = 60s.
    void make(std::optional<QUrl> siteURL, const std::function<void(UpdaterSetup&)>& adjust = {}) {
        UpdaterSetup s;
        s.siteURL = std::move(siteURL);
        s.version = "1.4.0";
        s.build = 10;
        s.osReleasePath = debian12();
        s.manifestTimeout = 300ms;
        s.downloadTimeout = 300ms;
        s.publicKey = test::KeyPair().publicText();
        if (adjust) adjust(s);
        seen.clear();
        updater = std::make_unique<Updater>(s);
        // The connection is made after construction, so seen holds only phases changed by later
        // calls.
        QObject::connect(updater.get(), &Updater::phaseChanged,
                         [this] { seen << updater->phase().kind; });
    }
    // A second call replaces the handler for the same route, which lets one test change the answer
    // between checks.
    void serve(const QByteArray& body, int status = 200) {
        site.on("GET", "/nolvea/downloads/latest.json",
                test::HttpResponse::text(body, status, "application/json"));
    }
    // Blocks until the check's task finishes, so the phase can be examined right after.
    void check(bool silent) { test::await(updater->check(silent)); }
};

TEST_F(UpdaterCheckTest, ComparesTheAnnouncedBuildWithTheRunningOne) {
    const struct {
        const char* what;
        qint64 build;
        QString minimum;
        bool newer;
    } cases[] = {
        {"newer", 11, {}, true},
        {"newer, this system suffices", 11, "12", true},
        {"same", 10, {}, false},
        {"older", 9, {}, false},
        {"newer but needs a later system", 11, "13", false},
        {"newer but needs a later point release", 11, "12.1", false},
        {"newer, minimum without numbers", 11, "trixie", true},
    };
    // Every case runs once as a user check and once as a silent one, each on a fresh updater.
    for (const auto& c : cases) {
        for (bool silent : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (silent ? " (silent)" : ""));
            make(QUrl(site.url("/nolvea")));
            serve(manifest(c.build, c.minimum));
            check(silent);
            // When nothing newer is offered, a silent check lands on idle and a user check on
            // upToDate. For example, build 9 gives idle when silent.
            const Kind nothing = silent ? Kind::idle : Kind::upToDate;
            EXPECT_EQ(updater->phase().kind, c.newer ? Kind::available : nothing);
            if (c.newer) {
                EXPECT_EQ(updater->phase().release->build, c.build);
            }
            // lastCheck becomes the manual clock's now after any check that read a manifest,
            // whether or not a release was found.
            EXPECT_EQ(updater->lastCheck(), clock.now());
            // Only a user check shows that it is under way.
            EXPECT_EQ(seen.value(0), silent ? updater->phase().kind : Kind::checking);
        }
    }
}

// Exactly one request is expected, and the User-Agent is built from the setup's version 1.4.0.
TEST_F(UpdaterCheckTest, SendsOneFreshRequestNamingTheVersion) {
    serve(manifest(11));
    check(false);
    ASSERT_EQ(site.requests().size(), 1);
    const auto request = site.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/nolvea/downloads/latest.json");
    EXPECT_EQ(request.header("User-Agent"), "Nolvea/1.4.0");
}

// A 503 carrying a valid manifest still yields available.
TEST_F(UpdaterCheckTest, TheStatusIsNotExaminedOnlyTheBody) {
    serve(manifest(11), 503);
    check(false);
    EXPECT_EQ(updater->phase().kind, Kind::available);
}

TEST_F(UpdaterCheckTest, AUserCheckShowsWhyItFailedASilentOneLeavesNoTrace) {
    const QString prefix = "Não deu para procurar atualizações: ";
    const struct {
        const char* what;
        std::function<void()> prepare;
        QString reason;
    } cases[] = {
        {"error page", [&] { serve("<html>Erro interno</html>", 500); },
         "A resposta do site não é um manifesto de atualização válido."},
        {"not a manifest", [&] { serve(R"({"version":"2.0"})"); },
         "A resposta do site não é um manifesto de atualização válido."},
        {"no answer",
         [&] {
             test::HttpResponse r;
             r.silent = true;
             site.on("GET", "/nolvea/downloads/latest.json", r);
         },
         "O servidor não respondeu a tempo."},
        {"connection closed",
         [&] {
             test::HttpResponse r;
             r.hangUp = true;
             site.on("GET", "/nolvea/downloads/latest.json", r);
         },
         "O servidor fechou a conexão antes de responder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(QUrl(site.url("/nolvea")));
        c.prepare();
        check(false);
        // A failure shows the common prefix plus the reason, and lastCheck stays invalid because
        // no manifest was read.
        EXPECT_EQ(updater->phase(), UpdatePhase::failed(prefix + c.reason));
        EXPECT_FALSE(updater->lastCheck().isValid());

        // A silent check keeps whatever is shown.
        serve(manifest(11));
        // A user check first brings the phase to available, so the silent failure that follows can
        // be seen to leave it in place.
        check(false);
        ASSERT_EQ(updater->phase().kind, Kind::available);
        c.prepare();
        check(true);
        EXPECT_EQ(updater->phase().kind, Kind::available);
    }
}

// A manifest is a few hundred bytes: past 64 KiB it is broken off as it arrives, whether the
// server announces more or sends without end.
TEST_F(UpdaterCheckTest, AManifestPastSixtyFourKilobytesIsBrokenOff) {
    const QString tooLarge =
        "Não deu para procurar atualizações: O servidor mandou mais do que o esperado.";
    // Pads with spaces to exactly size bytes. At 64 * 1024 the manifest is at the limit and still
    // parses; one byte more must fail.
    const auto padded = [](qint64 size) {
        const QByteArray m = manifest(11);
        return m + QByteArray(size - m.size(), ' ');
    };
    const struct {
        const char* what;
        test::HttpResponse response;
        std::optional<Kind> outcome; // failed as too large when none
    } cases[] = {
        {"exactly 64 KiB", test::HttpResponse::json(padded(64 * 1024)), Kind::available},
        {"one byte more", test::HttpResponse::json(padded(64 * 1024 + 1)), std::nullopt},
        {"without end", test::HttpResponse::endless("{", QByteArray(4096, ' '), 1), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(QUrl(site.url("/nolvea")));
        site.on("GET", "/nolvea/downloads/latest.json", c.response);
        auto task = updater->check(false);
        // spinUntil gives a result the assertion can fail on, so a body that is never broken off
        // fails the test here.
        ASSERT_TRUE(test::spinUntil([&] { return task.isReady(); }));
        if (c.outcome)
            EXPECT_EQ(updater->phase().kind, *c.outcome);
        else
            EXPECT_EQ(updater->phase(), UpdatePhase::failed(tooLarge));
    }
}

// A manifest sent as fast as the connection takes it is held to the same 64 KiB, while the
// main thread has other work too.
TEST_F(UpdaterCheckTest, AFloodedManifestIsHeldToSixtyFourKilobytes) {
    // The flood server answers 200 with a JSON header and a body opening with "{", then keeps
    // sending.
    test::FloodServer flood({200, "Content-Type: application/json\r\n", "{"});
    make(QUrl(flood.url("/nolvea")));
    // Keeps the main thread busy during the check, so the limit must hold even when events are
    // handled late.
    const test::BusyLoop busy;
    const test::PeakMemory memory;
    check(false);
    EXPECT_EQ(updater->phase(),
              UpdatePhase::failed(
                  "Não deu para procurar atualizações: O servidor mandou mais do que o esperado."));
    // The server must not have been able to push past what the client accepted.
    EXPECT_FALSE(flood.overran());
    if (test::PeakMemory::measures()) {
        // 32 << 20 is 32 MiB. The message prints the growth in whole MiB.
        EXPECT_LT(memory.grown(), 32 << 20) << (memory.grown() >> 20) << " MiB";
    }
    memory.print("update manifest", flood.bytesSent());
}

// Each byte restarts the inactivity time-out; the whole transfer still ends at its deadline.
TEST_F(UpdaterCheckTest, AManifestSentByteByByteEndsAtItsDeadline) {
    // The inactivity time-out is raised to 60 s, so only the overall deadline can end this
    // trickling body.
    make(QUrl(site.url("/nolvea")), [](UpdaterSetup& s) { s.manifestTimeout = 60s; });
    site.on("GET", "/nolvea/downloads/latest.json", test::HttpResponse::endless("{", " ", 10));
    auto task = updater->check(false);
    ASSERT_TRUE(site.waitForRequests(1));
    // Stops 1 ms short of the default manifestDeadline. The task must still be pending after
    // processing events for up to 50 ms.
    clock.advance(UpdaterSetup().manifestDeadline - 1ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(task.isReady());
    // The last millisecond reaches the deadline and the check fails with the too-slow message.
    clock.advance(1ms);
    ASSERT_TRUE(test::spinUntil([&] { return task.isReady(); }));
    EXPECT_EQ(
        updater->phase(),
        UpdatePhase::failed(
            "Não deu para procurar atualizações: O servidor demorou demais para mandar tudo."));
}

TEST_F(UpdaterCheckTest, ARefusedConnectionIsDescribed) {
    // The port belongs to a server destroyed at the end of the block, so connecting to it is
    // refused.
    quint16 closedPort;
    {
        test::LoopbackServer gone;
        closedPort = gone.port();
    }
    make(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
    check(false);
    EXPECT_EQ(
        updater->phase(),
        UpdatePhase::failed("Não deu para procurar atualizações: O servidor recusou a conexão."));
}

// A failed check leaves failed shown. The silent check then finds build 10, equal to the running
// one, and resets the phase to idle.
TEST_F(UpdaterCheckTest, ASilentCheckThatFindsNothingClearsWhatWasShown) {
    serve("quebrado");
    check(false);
    ASSERT_EQ(updater->phase().kind, Kind::failed);
    serve(manifest(10));
    check(true);
    EXPECT_EQ(updater->phase(), UpdatePhase::idle());
    // A user check shows upToDate, and the next silent check clears that back to idle.
    check(false);
    EXPECT_EQ(updater->phase(), UpdatePhase::upToDate());
    check(true);
    EXPECT_EQ(updater->phase(), UpdatePhase::idle());
}

// With no site, a silent check stays idle and a user check explains why. No timer is scheduled, so
// even after 48 h no request is made.
TEST_F(UpdaterCheckTest, WithoutASiteNothingIsAskedNorScheduled) {
    make(std::nullopt);
    check(true);
    EXPECT_EQ(updater->phase(), UpdatePhase::idle());
    check(false);
    EXPECT_EQ(updater->phase(),
              UpdatePhase::failed("Site de atualizações não configurado neste pacote."));
    updater->startAutomaticChecks();
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(48h);
    EXPECT_EQ(site.requests().size(), 0);
}

// A build made without the publisher's key could never install a release: it neither
// announces one nor asks the site, and a check the person asks for says why.
TEST_F(UpdaterCheckTest, ABuildWithoutTheKeyOffersNoUpdate) {
    // The same manifest is served in every case, so a request would mean the updater ignored the
    // missing key.
    serve(manifest(11));
    const struct {
        const char* what;
        QString key;
    } cases[] = {
        {"empty", ""},
        {"not base64url", "chave de teste"},
        {"31 bytes", test::base64url(QByteArray(31, 'k'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(QUrl(site.url("/nolvea")), [&](UpdaterSetup& s) { s.publicKey = c.key; });
        // Every case below yields a key the updater rejects, so it must not offer updates.
        EXPECT_FALSE(updater->offersUpdates());
        updater->startAutomaticChecks();
        EXPECT_EQ(clock.pendingTimers(), 0);
        clock.advance(48h);
        check(true);
        EXPECT_EQ(updater->phase(), UpdatePhase::idle());
        check(false);
        EXPECT_EQ(updater->phase(), UpdatePhase::failed(Updater::updatesOffMessage()));
        EXPECT_EQ(site.requests().size(), 0);
    }
    // With the valid test key restored, updates are offered again.
    make(QUrl(site.url("/nolvea")));
    EXPECT_TRUE(updater->offersUpdates());
}

TEST_F(UpdaterCheckTest, ChecksTwentySecondsAfterStartThenDaily) {
    serve(manifest(11));
    updater->startAutomaticChecks();
    // At 19 s nothing has been asked. The next second reaches the 20 s start delay.
    clock.advance(19s);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(site.requests().size(), 0);

    clock.advance(1s);
    ASSERT_TRUE(test::spinUntil([&] { return updater->lastCheck().isValid(); }));
    EXPECT_EQ(updater->phase().kind, Kind::available); // silent checks announce too
    EXPECT_EQ(site.requests().size(), 1);

    // The daily timer counts from the start, not from the first check.
    clock.advance(24h - 20s - 1ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(site.requests().size(), 1);
    // This 1 ms brings the total to 24 h after start, when the second request arrives.
    clock.advance(1ms);
    ASSERT_TRUE(test::spinUntil([&] { return site.requests().size() == 2; }));
    // The daily check also updates lastCheck to the manual clock's now.
    ASSERT_TRUE(test::spinUntil([&] { return updater->lastCheck() == clock.now(); }));
    // Another 24 h gives the third request.
    clock.advance(24h);
    ASSERT_TRUE(test::spinUntil([&] { return site.requests().size() == 3; }));
}

TEST_F(UpdaterCheckTest, NoCheckWhileDownloading) {
    // An archive that never arrives keeps the updater downloading.
    test::HttpResponse never;
    never.silent = true;
    site.on("GET", "/Nolvea.zip", never);
    serve(manifest(11));
    // The release is taken from the manifest, with its url pointed at the local archive route that
    // never answers.
    auto release = *UpdateRelease::decode(manifest(11));
    release.url = QUrl(site.url("/Nolvea.zip"));
    updater->install(release);
    ASSERT_TRUE(test::spinUntil([&] { return site.count("/Nolvea.zip") == 1; }));
    // While downloading, both a user check and a silent one leave the phase at downloading and
    // never reach the site.
    for (bool silent : {false, true}) {
        check(silent);
        EXPECT_EQ(updater->phase(), UpdatePhase::downloading());
    }
    EXPECT_EQ(site.count("/nolvea/downloads/latest.json"), 0);
    // The silent archive eventually times out, and that failure carries no check prefix.
    ASSERT_TRUE(test::spinUntil([&] { return updater->phase().kind == Kind::failed; }));
    EXPECT_EQ(updater->phase().message, "O servidor não respondeu a tempo.");
}

} // namespace
