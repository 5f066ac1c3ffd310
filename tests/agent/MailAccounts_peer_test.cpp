// Each e-mail leaves through the account chosen for it: msmtp, installed as the sendmail
// program or on its own, with two accounts whose servers are two SMTP sinks on loopback
// (Python's aiosmtpd).
#include "agent/MailBackend.h"
#include "agent/MailMessage.h"
#include "agent/MimeText.h"
#include "agent/tools/EmailTools.h"
#include "platform/Platform.h"
#include "platform/linux/SendmailTransport.h"
#include "support/Async.h"
#include "support/Printers.h"
#include "support/SmtpSink.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using namespace nolvea;

namespace {

// Fixture for the msmtp tests. Members are built before SetUp, so both sinks are already listening
// when their ports are read. Each test then gets a fresh bin directory as its whole PATH, a
// SendmailTransport installed as the MailTransport, and an msmtprc naming one account per sink.
class TwoAccounts : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory is wiped first because QFile::link fails when the link name already
        // exists. A link or script left by an earlier test, such as the second test's fake
        // sendmail, would otherwise break this assertion.
        QDir(bin).removeRecursively();
        QDir().mkpath(bin);
        ASSERT_TRUE(
            QFile::link(QStringLiteral("/usr/bin/msmtp"), bin + QStringLiteral("/sendmail")));
        // PATH is saved so TearDown can restore it. It is then narrowed to bin alone, so the only
        // sendmail or msmtp that can be found is the one the test placed there.
        m_path = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8());
        Platform::install<MailTransport>(std::make_shared<SendmailTransport>(QStringList{}));

        // The sink ports go into the config below. The assertions stop the test before a
        // non-positive port can be written there.
        const int home = m_home.port();
        const int work = m_work.port();
        ASSERT_GT(home, 0);
        ASSERT_GT(work, 0);
        QFile rc(test::home() + QStringLiteral("/.msmtprc"));
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
        // The file is limited to its owner, as msmtp expects of a user configuration file.
        rc.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // The defaults turn off auth and TLS because the sinks are plain loopback servers.
        // "account default : casa" makes casa the account when no sender is chosen. With the casa
        // sink on, say, port 2500 and the trabalho sink on 2501, %1 and %2 become those ports in
        // that order.
        rc.write(QStringLiteral("defaults\nauth off\ntls off\n"
                                "account casa\nhost 127.0.0.1\nport %1\nfrom eu@casa.org\n"
                                "account trabalho\nhost 127.0.0.1\nport %2\nfrom eu@empresa.com\n"
                                "account default : casa\n")
                     .arg(home)
                     .arg(work)
                     .toUtf8());
    }
    void TearDown() override {
        qputenv("PATH", m_path);
        Platform::uninstall<MailTransport>();
    }

    // Builds send_email arguments with a fixed recipient and body. "from" is added only when one
    // is given, so nullptr exercises the default account. Returns the tool's reply text once the
    // run completes.
    static QString sent(const char* from, const char* subject) {
        JSONValue::Object arguments{{"to", JSONValue::array({"Ana <ana@ex.com>"})},
                                    {"subject", QString::fromUtf8(subject)},
                                    {"body", "Olá!"}};
        if (from) arguments.emplace("from", QString::fromUtf8(from));
        return test::await(EmailTools::sendEmail().run(JSONValue(arguments)));
    }

    // Declared before the sinks, so it is initialised first, following member declaration order.
    const QString bin = test::home() + QStringLiteral("/bin");
    // Each sink is given its own directory under the test home, keeping the two accounts'
    // deliveries apart.
    test::SmtpSink m_home{test::home() + QStringLiteral("/caixa-casa")};
    test::SmtpSink m_work{test::home() + QStringLiteral("/caixa-trabalho")};
    QByteArray m_path;
};

} // namespace

// Three sends: a display-name sender of the work account, no sender, and the bare home address.
// The work sink should receive exactly the first message, and the home sink the other two.
TEST_F(TwoAccounts, EachMessageArrivesAtTheServerOfItsAccount) {
    EXPECT_EQ(sent("Eu no Trabalho <eu@empresa.com>", "do trabalho"),
              QStringLiteral("E-mail enviado para Ana"));
    EXPECT_EQ(sent(nullptr, "da conta padrão"), QStringLiteral("E-mail enviado para Ana"));
    EXPECT_EQ(sent("eu@casa.org", "de casa"), QStringLiteral("E-mail enviado para Ana"));

    const auto work = m_work.received();
    ASSERT_EQ(work.size(), 1);
    // The envelope sender is the bare address even though the From header keeps the display name.
    // This shows the address was extracted before the account was chosen.
    EXPECT_EQ(work[0].header("X-Envelope-From"), QByteArray("eu@empresa.com"));
    EXPECT_EQ(work[0].header("X-Envelope-To"), QByteArray("ana@ex.com"));
    EXPECT_EQ(work[0].header("From"), QByteArray("Eu no Trabalho <eu@empresa.com>"));
    // The subject is decoded rather than compared raw, since a header may arrive MIME-encoded.
    EXPECT_EQ(MimeText::decodeHeader(work[0].header("Subject")), QStringLiteral("do trabalho"));

    const auto home = m_home.received();
    ASSERT_EQ(home.size(), 2);
    for (const auto& m : home)
        EXPECT_EQ(m.header("X-Envelope-From"), QByteArray("eu@casa.org"));
    // The home sink's list follows sending order: the default-account message was sent before the
    // explicit casa one.
    EXPECT_EQ(MimeText::decodeHeader(home[0].header("Subject")), QStringLiteral("da conta padrão"));
    EXPECT_EQ(MimeText::decodeHeader(home[1].header("Subject")), QStringLiteral("de casa"));
}

// msmtp without a sendmail command (its package alone, without the one that adds it): the
// message still leaves through msmtp, from the chosen account, and both accounts are offered.
// Where what sends is another sendmail, msmtp's accounts mean nothing and none is offered.
TEST_F(TwoAccounts, MsmtpWithoutSendmailSendsAndOnlyMsmtpOffersItsAccounts) {
    // Only a msmtp link remains on PATH, so sending and account listing must find msmtp under its
    // own name.
    QFile::remove(bin + QStringLiteral("/sendmail"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/msmtp"), bin + QStringLiteral("/msmtp")));
    // Accounts are reported by their from addresses, in the order the msmtprc defines them.
    EXPECT_EQ(test::await(MailBackend::accounts()),
              (QStringList{QStringLiteral("eu@casa.org"), QStringLiteral("eu@empresa.com")}));
    EXPECT_EQ(sent("eu@empresa.com", "sem sendmail"), QStringLiteral("E-mail enviado para Ana"));
    const auto work = m_work.received();
    ASSERT_EQ(work.size(), 1);
    EXPECT_EQ(work[0].header("X-Envelope-From"), QByteArray("eu@empresa.com"));
    // An empty home sink confirms the explicit sender, not the default account, picked the server.
    EXPECT_TRUE(m_home.received().isEmpty());

    QFile::remove(bin + QStringLiteral("/msmtp"));
    QFile other(bin + QStringLiteral("/sendmail"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("#!/bin/sh\nexec /bin/cat >/dev/null\n");
    other.close();
    // The execute bit is set so the script is runnable as a sendmail program.
    other.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(test::await(MailBackend::accounts()), QStringList());
}
