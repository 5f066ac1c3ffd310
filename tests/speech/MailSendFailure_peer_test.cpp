// An approved e-mail that the sendmail program cannot hand on: the island and the pill say so,
// naming the account, until the person dismisses them; the agent log ends with the outcome,
// and the message waits among the drafts. msmtp meets a real server on
// loopback that takes the connection and never answers, or a port that refuses it; a stand-in
// that floods its complaint shows it is cut before anything lays it out.
#include "speech/VoiceController.h"

#include "agent/MailDrafts.h"
#include "agent/Maildir.h"
#include "ai/AIStatus.h"
#include "core/AgentLog.h"
#include "core/AppSettings.h"
#include "core/HistoryStore.h"
#include "platform/Platform.h"
#include "platform/linux/SendmailTransport.h"
#include "speech/OutcomePresenter.h"
#include "support/Async.h"
#include "support/RecordedSpeech.h"
#include "support/ScriptedModel.h"
#include "support/TestEnvironment.h"
#include "support/VoiceRig.h"
#include "ui/kit/widgets/ClampedLabel.h"
#include "ui/notch/NotchController.h"
#include "ui/notch/NotchView.h"
#include "ui/notch/NotchWorkingCard.h"
#include "ui/pill/OverlayController.h"
#include "ui/pill/PillResultContent.h"
#include "ui/pill/PillView.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace nolvea;
using Stage = AppState::Stage;

namespace {

class MailSendFailure : public ::testing::Test {
protected:
    void SetUp() override {
        AppSettings::shared().setConfirmActions(true);
        AgentLog::shared().flush();
        QFile::remove(AgentLog::shared().path());
        QDir(Maildir::defaultRoot()).removeRecursively();
        QDir(m_bin).removeRecursively();
        QDir().mkpath(m_bin);
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/msmtp"), sendmail()));
        m_path = qgetenv("PATH");
        qputenv("PATH", m_bin.toUtf8());
        Platform::install<MailTransport>(std::make_shared<SendmailTransport>(QStringList{}));
    }
    void TearDown() override {
        qputenv("PATH", m_path);
        Platform::uninstall<MailTransport>();
        QFile::remove(test::home() + QStringLiteral("/.msmtprc"));
    }

    QString sendmail() const { return m_bin + QStringLiteral("/sendmail"); }

    static void account(quint16 port) {
        QFile rc(test::home() + QStringLiteral("/.msmtprc"));
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly | QIODevice::Truncate));
        rc.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        rc.write(QStringLiteral("defaults\nauth off\ntls off\naccount casa\nhost 127.0.0.1\n"
                                "port %1\nfrom eu@casa.org\naccount default : casa\n")
                     .arg(port)
                     .toUtf8());
    }

    // Asks for an e-mail and approves its card.
    void sendApproved() {
        rig.enqueueReply(test::HttpResponse::json(test::ScriptedModel::body(
            {}, {{QStringLiteral("c1"), QStringLiteral("send_email"),
                  QStringLiteral(R"({"to":["ana@ex.com"],"subject":"Fatura",)"
                                 R"("body":"Segue a fatura de dezembro."})")}})));
        c.submitTyped(QStringLiteral("manda a fatura pra Ana"));
        ASSERT_TRUE(rig.waitForStage(Stage::confirming));
        c.resolveConfirmation(true);
    }

    static QStringList logLines() { return test::VoiceRig::agentLogLines(); }

    static QStringList drafts() {
        const QDir cur(MailDrafts::folder(Maildir::defaultRoot()) + QStringLiteral("/cur"));
        QStringList texts;
        for (const QString& name : cur.entryList(QDir::Files)) {
            QFile f(cur.filePath(name));
            if (f.open(QIODevice::ReadOnly)) texts << QString::fromUtf8(f.readAll());
        }
        return texts;
    }

    test::VoiceRig rig{test::RecordedSpeech::goForwardPath()};
    VoiceController& c = rig.controller();
    AppState& state = rig.state();
    QString m_bin = test::home() + QStringLiteral("/bin-sendmail");
    QByteArray m_path;
};

} // namespace

TEST_F(MailSendFailure, AFailedOrEndlessSendIsToldLoggedAndKeptAsADraft) {
    const struct {
        const char* name;
        bool answersNothing; // takes the connection and says nothing; else refuses it
        const char* why;     // the account, then the mail program's own words
    } cases[] = {
        {"a server that never answers", true,
         "Conta eu@casa.org: msmtp não terminou em 45 segundos"},
        {"a refused connection", false, "Conta casa (eu@casa.org): msmtp: "},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        QDir(Maildir::defaultRoot()).removeRecursively();
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        std::unique_ptr<QTcpSocket> held;
        account(server.serverPort());
        if (!k.answersNothing) server.close(); // nothing listens there any more

        sendApproved();
        if (k.answersNothing) {
            ASSERT_TRUE(test::spinUntil([&] { return server.hasPendingConnections(); }))
                << "msmtp never connected";
            held.reset(server.nextPendingConnection());
            EXPECT_EQ(state.stage(), Stage::processing);
            rig.advance(int(std::chrono::milliseconds(SendmailTransport::kTimeLimit).count()));
        }
        ASSERT_TRUE(rig.waitForStage(Stage::error)) << int(state.stage());
        // Where the draft went comes first, and the mail program is named by its own name.
        const QString shown = state.statusText();
        const QString where =
            QStringLiteral("O e-mail não foi enviado; o rascunho ficou em ~/Maildir/.Drafts. ");
        EXPECT_TRUE(shown.startsWith(where + QString::fromUtf8(k.why))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("sendmail"))) << shown.toStdString();

        const QStringList lines = logLines();
        ASSERT_GE(lines.size(), 3);
        EXPECT_TRUE(lines[lines.size() - 3].startsWith(QStringLiteral("→ send_email")))
            << lines.join(u'\n').toStdString();
        const QString told = QStringLiteral("Erro: O e-mail não foi enviado; ");
        EXPECT_TRUE(lines[lines.size() - 2].startsWith(QStringLiteral("← ") + told))
            << lines[lines.size() - 2].toStdString();
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("■ ") + told))
            << lines.last().toStdString();

        const QStringList kept = drafts();
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(kept[0].contains(QStringLiteral("Subject: Fatura")));
        EXPECT_TRUE(kept[0].contains(QStringLiteral("Segue a fatura de dezembro.")));
        EXPECT_TRUE(Maildir().entries().isEmpty()) << "a draft is not mail received";

        // Up until the person is done with it: no timer takes it down.
        rig.advance(int(OutcomePresenter::errorLongest.count()) * 2);
        EXPECT_EQ(state.stage(), Stage::error);
        c.dismissOutcome();
        EXPECT_EQ(state.stage(), Stage::idle);
    }
}

// msmtp refused by a port nobody listens on, told in the island and in the pill as they show
// on the display: where the draft went, whole, then the account, however far the mail
// program's words are cut. Each card stays well past every timer there is and goes when the
// person says so.
TEST_F(MailSendFailure, TheCardsNameTheAccountAndStayUntilDismissed) {
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        account(closed.serverPort());
    } // nothing listens there any more
    const auto access = [this]() -> VoiceController& { return c; };
    NotchController notch(
        state, access,
        NotchServices{AppSettings::shared(), HistoryStore::shared(), AIStatus::shared()});
    notch.setEnabled(true);
    AppSettings::shared().setOverlayStyle(OverlayStyle::pill);
    OverlayController overlay(state, access, AppSettings::shared());
    const auto island = [&] { return qobject_cast<NotchWorkingCard*>(notch.view().card()); };
    const auto pill = [&] { return qobject_cast<PillResultContent*>(overlay.view().content()); };
    const auto shown = [&] {
        return island() && island()->isVisible() && island()->problem()->isVisible() && pill() &&
               pill()->isVisible();
    };
    const auto letters = [](QString t) {
        return t.remove(QRegularExpression(QStringLiteral("\\s")));
    };

    const struct {
        const char* name;
        std::function<void()> dismiss;
    } cases[] = {
        {"Escape", [&] { c.escapePressed(); }},
        {"the island's close control",
         [&] { QTest::mouseClick(island()->closeButton(), Qt::LeftButton); }},
        {"the pill's close control",
         [&] { QTest::mouseClick(pill()->closeButton(), Qt::LeftButton); }},
        {"the next dictation", [&] { c.beginListening(VoiceMode::dictation, false); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        sendApproved();
        ASSERT_TRUE(rig.waitForStage(Stage::error)) << int(state.stage());
        ASSERT_TRUE(test::spinUntil(shown));
        const QString told = state.statusText();
        const QString first =
            QStringLiteral("O e-mail não foi enviado; o rascunho ficou em ~/Maildir/.Drafts. "
                           "Conta casa (eu@casa.org):");
        EXPECT_TRUE(told.startsWith(first)) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("msmtp: cannot connect to 127.0.0.1")))
            << told.toStdString();
        for (const ClampedLabel* card : {island()->problem(), pill()->text()}) {
            // Its lines break where they must; the words up to the account are all there.
            EXPECT_TRUE(letters(card->text()).startsWith(letters(first)))
                << card->text().toStdString();
            EXPECT_TRUE(card->isVisible());
        }
        EXPECT_TRUE(island()->closeButton()->isVisible());
        EXPECT_TRUE(pill()->closeButton()->isVisible());

        // The clock past the longest an error was ever up, and what that queued handled:
        // still there.
        rig.advance(int(OutcomePresenter::errorLongest.count()) * 2);
        bool handled = false;
        QMetaObject::invokeMethod(
            &overlay, [&] { handled = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(test::spinUntil([&] { return handled; }));
        EXPECT_EQ(state.stage(), Stage::error);
        ASSERT_TRUE(shown()) << "the cards went before the person dismissed them";

        k.dismiss();
        EXPECT_NE(state.stage(), Stage::error);
        EXPECT_TRUE(test::spinUntil([&] { return !island() && !pill(); }))
            << "the cards stayed after the person dismissed them";
        if (state.stage() == Stage::listening) c.cancelListening(false);
        ASSERT_EQ(state.stage(), Stage::idle);
    }
}

// A complaint long enough to fill the card's lines: the island and the pill still show where
// the draft went, whole.
TEST_F(MailSendFailure, TheCardAlwaysShowsWhereTheDraftWent) {
    QFile::remove(sendmail());
    QFile script(sendmail());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n/bin/cat >/dev/null\necho 'msmtp: the server did not accept the "
                 "message because the account settings in the configuration file do not match "
                 "what the server asks for, and it said so at length' >&2\nexit 1\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    account(25);

    sendApproved();
    ASSERT_TRUE(rig.waitForStage(Stage::error)) << int(state.stage());
    const QString where = QStringLiteral("o rascunho ficou em ~/Maildir/.Drafts.");
    NotchWorkingCard island(state);
    island.resize(418, 200);
    island.show();
    PillResultContent pill(state, PillResultContent::Look::failed);
    pill.setResult(QStringLiteral("exclamationmark.circle.fill"), state.statusText());
    pill.show();
    ASSERT_TRUE(test::spinUntil([&] { return island.problem()->isVisible(); }));
    QCoreApplication::processEvents();
    for (const QLabel* shown :
         {static_cast<QLabel*>(island.problem()), static_cast<QLabel*>(pill.text())}) {
        const QString text = shown->text();
        EXPECT_TRUE(text.endsWith(QStringLiteral("…"))) << text.toStdString();
        // Its lines break where they must, even inside the folder's name.
        const auto letters = [](QString t) {
            return t.remove(QRegularExpression(QStringLiteral("\\s")));
        };
        EXPECT_TRUE(letters(text).contains(letters(where))) << text.toStdString();
    }
}

// A megabyte on the program's standard error reaches the card, the log and the model as a few
// hundred characters; the island lays it out and its thread goes on at once.
TEST_F(MailSendFailure, AMegabyteComplaintIsCutBeforeItIsShown) {
    QFile::remove(sendmail());
    QFile script(sendmail());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n/bin/cat >/dev/null\n"
                 "/usr/bin/head -c 1048576 /dev/zero | /usr/bin/tr '\\0' 'e' >&2\nexit 1\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    account(25);

    sendApproved();
    ASSERT_TRUE(rig.waitForStage(Stage::error)) << int(state.stage());
    const QString shown = state.statusText();
    EXPECT_TRUE(shown.contains(QStringLiteral("eeee…"))) << shown.left(200).toStdString();
    EXPECT_LT(shown.size(), 500);
    for (const QString& line : logLines())
        EXPECT_LT(line.size(), 1000);
    EXPECT_EQ(drafts().size(), 1);

    NotchWorkingCard card(state);
    card.resize(418, 200);
    card.show();
    bool answered = false;
    QMetaObject::invokeMethod(
        &card, [&] { answered = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(test::spinUntil([&] { return answered; }));
    EXPECT_EQ(card.problem()->fullText(), shown);
    EXPECT_EQ(card.problem()->text().count(u'\n') + 1, NotchWorkingCard::kProblemLines);
}
