#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/settings/UpdateRow.h"
#include "updates/Updater.h"

#include <QFile>
#include <QLabel>
#include <QSemaphore>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

QString debian12() {
    const QString path = test::home() + "/os-release-debian12";
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ID=debian\nVERSION_ID=\"12\"\n");
    return path;
}

// The update row over a real updater reading its manifest from a loopback site.
class UpdateRowTest : public ::testing::Test {
protected:
    // A public key of the Ed25519 test vectors: any key lets the build offer updates.
    std::unique_ptr<Updater> make(std::optional<QUrl> site,
                                  QString key = "11qYAYKxCrfVS_7TyWQHOg7hcvPapiMlrwIaaPcHURo") {
        UpdaterSetup s;
        s.siteURL = std::move(site);
        s.publicKey = std::move(key);
        s.version = "1.4.0";
        s.build = 10;
        s.osReleasePath = debian12();
        s.manifestTimeout = std::chrono::milliseconds(2000);
        // Long enough that a main thread held up between a click and the look (a loaded
        // machine) still sees the download before it gives up.
        s.downloadTimeout = std::chrono::milliseconds(2000);
        return std::make_unique<Updater>(s);
    }
    // What the row shows: its texts, a wrapped one read as one line, and its one button, if any.
    static QStringList shown(UpdateRow& row) {
        // New children are shown on the next turn.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList out;
        for (auto* l : row.findChildren<QLabel*>())
            if (l->isVisibleTo(&row) && !l->text().isEmpty())
                out << QString(l->text()).replace(u'\n', u' ');
        for (auto* b : row.findChildren<SiteButton*>())
            if (b->isVisibleTo(&row)) out << "[" + b->text() + (b->isEnabled() ? "]" : " off]");
        return out;
    }
    static SiteButton* button(UpdateRow& row) {
        for (auto* b : row.findChildren<SiteButton*>())
            if (b->isVisibleTo(&row)) return b;
        return nullptr;
    }

    test::LoopbackServer site;
};

TEST_F(UpdateRowTest, WithoutASiteTheCheckCannotStart) {
    auto updater = make(std::nullopt);
    UpdateRow row(*updater);
    EXPECT_EQ(shown(row), QStringList{"[Procurar atualizações off]"});
}

// A build made without the key that verifies releases says so, and offers no check.
TEST_F(UpdateRowTest, WithoutTheReleaseKeyUpdatesAreOff) {
    auto updater = make(QUrl(site.url("/n")), "");
    UpdateRow row(*updater);
    EXPECT_EQ(shown(row), QStringList{"Atualizações desligadas nesta versão"});
}

TEST_F(UpdateRowTest, FollowsTheUpdaterFromTheCheckToAFailedDownload) {
    // The archive never comes: the download gives up after its time-out.
    test::HttpResponse never;
    never.silent = true;
    site.on("GET", "/n/Nolvea.zip", never);
    // The manifest comes only once the test has looked at the row while checking: the client
    // reads it on a thread of its own, so a held-up main thread could find the check done.
    const auto looked = std::make_shared<QSemaphore>();
    const test::HttpResponse manifest = test::HttpResponse::json(
        R"({"version":"2.0","build":11,"url":")" + site.url("/n/Nolvea.zip").toUtf8() +
        R"(","sha256":"aa","signature":"bb"})");
    site.setHandler([looked, manifest](const test::HttpRequest& r) {
        if (r.path != "/n/downloads/latest.json") return test::HttpResponse::text("", 404);
        looked->tryAcquire(1, 10000);
        return manifest;
    });
    auto updater = make(QUrl(site.url("/n")));
    UpdateRow row(*updater);
    row.show();
    EXPECT_EQ(shown(row), QStringList{"[Procurar atualizações]"});
    QTest::mouseClick(button(row), Qt::LeftButton);
    EXPECT_EQ(shown(row), QStringList{"Procurando…"}) << "no button while checking";
    looked->release();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return updater->phase().kind == UpdatePhase::Kind::available; }, 10000));
    EXPECT_EQ(shown(row), (QStringList{"Versão 2.0 disponível", "[Atualizar agora]"}));
    QTest::mouseClick(button(row), Qt::LeftButton);
    EXPECT_EQ(shown(row), QStringList{"Baixando a atualização…"}) << "before any answer";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return updater->phase().kind == UpdatePhase::Kind::failed; }, 10000));
    const QStringList failed = shown(row);
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[0], updater->phase().message) << "the updater's message as it came";
    EXPECT_EQ(failed[1], "[Tentar de novo]");
}

TEST_F(UpdateRowTest, UpToDateOffersAnotherCheck) {
    site.on("GET", "/n/downloads/latest.json",
            test::HttpResponse::json(R"({"version":"1.4.0","build":10,
                "url":"http://127.0.0.1:1/Nolvea.zip","sha256":"aa","signature":"bb"})"));
    auto updater = make(QUrl(site.url("/n")));
    UpdateRow row(*updater);
    QTest::mouseClick(button(row), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return updater->phase().kind == UpdatePhase::Kind::upToDate; }, 5000));
    EXPECT_EQ(shown(row), (QStringList{"Você está na versão mais nova", "[Procurar de novo]"}));
}

// A failure beside "Tentar de novo": the text takes the row's room and shows at most two whole
// lines, cut with "…" where even those are not enough.
TEST_F(UpdateRowTest, AFailureTakesTheRoomBesideTheButtonInTwoLinesAtMost) {
    site.on("GET", "/n/downloads/latest.json", test::HttpResponse::json(R"({"nada":1})"));
    auto updater = make(QUrl(site.url("/n")));
    const struct Case {
        int width;
        bool whole; // the message fits in two lines
    } cases[] = {{1000, true}, {520, true}, {300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        QWidget pane;
        auto* column = new QVBoxLayout(&pane);
        column->setContentsMargins(0, 0, 0, 0);
        auto* row = new UpdateRow(*updater);
        column->addWidget(row);
        pane.resize(c.width, 200);
        pane.show();
        if (updater->phase().kind != UpdatePhase::Kind::failed) {
            QTest::mouseClick(button(*row), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return updater->phase().kind == UpdatePhase::Kind::failed; }, 5000));
        }
        shown(*row);
        QCoreApplication::processEvents();
        const QString message = updater->phase().message;
        QLabel* text = nullptr;
        for (auto* l : row->findChildren<QLabel*>())
            if (l->isVisibleTo(row) && l->accessibleName() == message) text = l;
        ASSERT_NE(text, nullptr);
        SiteButton* retry = button(*row);
        ASSERT_NE(retry, nullptr);
        EXPECT_EQ(retry->text(), "Tentar de novo");
        const QStringList lines = text->text().split(u'\n');
        EXPECT_LE(lines.size(), 2);
        const int lineHeight = text->fontMetrics().lineSpacing();
        EXPECT_GE(text->height(), int(lines.size()) * lineHeight) << "no line cut in height";
        for (const QString& line : lines)
            EXPECT_LE(text->fontMetrics().horizontalAdvance(line), text->width());
        if (c.whole) {
            EXPECT_EQ(lines.join(u' '), message);
            EXPECT_EQ(lines.size(), text->fontMetrics().horizontalAdvance(message) >
                                            row->width() - retry->width() - 20
                                        ? 2
                                        : 1);
        } else {
            EXPECT_EQ(lines.size(), 2);
            EXPECT_TRUE(lines.last().endsWith(u'…')) << lines.last().toStdString();
            // Beside the button it has all the row but the button and the gaps.
            EXPECT_GE(text->width(), row->width() - retry->width() - 40);
        }
    }
}

} // namespace
