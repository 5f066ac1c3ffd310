// Each e-mail leaves through the account chosen for it: msmtp, installed as the sendmail
// program, with two accounts whose servers are two SMTP sinks on loopback (Python's aiosmtpd).
#include "agent/MailMessage.h"
#include "agent/MimeText.h"
#include "agent/tools/EmailTools.h"
#include "platform/Platform.h"
#include "platform/linux/SendmailTransport.h"
#include "support/Async.h"
#include "support/ChildProcess.h"
#include "support/Printers.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using namespace nolvea;

namespace {

// One sink: the port it listens on, and the folder where each message it took lands.
class SmtpSink {
public:
    explicit SmtpSink(const QString& folder)
        : m_folder(folder) {
        ChildProcess::Setup setup;
        setup.program = QStringLiteral("/usr/bin/python3");
        setup.arguments = {QStringLiteral(NOLVEA_SOURCE_DIR "/tests/helpers/smtp_sink.py"), folder};
        m_child = std::make_unique<ChildProcess>(std::move(setup));
        m_child->onOutput([this](const QByteArray& bytes) { m_out += bytes; });
        test::await(m_child->start());
    }

    // Waits for the line the sink prints once it listens.
    int port() {
        EXPECT_TRUE(test::spinUntil([&] { return m_out.contains('\n') || !m_child->isRunning(); }));
        return m_out.left(m_out.indexOf('\n')).toInt();
    }

    QList<MailMessage> received() const {
        QList<MailMessage> out;
        const QDir dir(m_folder);
        for (const QString& name :
             dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly)) out.append(MailMessage::parse(f.readAll()));
        }
        return out;
    }

private:
    QString m_folder;
    std::unique_ptr<ChildProcess> m_child;
    QByteArray m_out;
};

class TwoAccounts : public ::testing::Test {
protected:
    void SetUp() override {
        const QString bin = test::home() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        ASSERT_TRUE(
            QFile::link(QStringLiteral("/usr/bin/msmtp"), bin + QStringLiteral("/sendmail")));
        m_path = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8());
        Platform::install<MailTransport>(std::make_shared<SendmailTransport>(QStringList{}));

        const int home = m_home.port();
        const int work = m_work.port();
        ASSERT_GT(home, 0);
        ASSERT_GT(work, 0);
        QFile rc(test::home() + QStringLiteral("/.msmtprc"));
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
        rc.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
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

    static QString sent(const char* from, const char* subject) {
        JSONValue::Object arguments{{"to", JSONValue::array({"Ana <ana@ex.com>"})},
                                    {"subject", QString::fromUtf8(subject)},
                                    {"body", "Olá!"}};
        if (from) arguments.emplace("from", QString::fromUtf8(from));
        return test::await(EmailTools::sendEmail().run(JSONValue(arguments)));
    }

    SmtpSink m_home{test::home() + QStringLiteral("/caixa-casa")};
    SmtpSink m_work{test::home() + QStringLiteral("/caixa-trabalho")};
    QByteArray m_path;
};

} // namespace

TEST_F(TwoAccounts, EachMessageArrivesAtTheServerOfItsAccount) {
    EXPECT_EQ(sent("Eu no Trabalho <eu@empresa.com>", "do trabalho"),
              QStringLiteral("E-mail enviado para Ana"));
    EXPECT_EQ(sent(nullptr, "da conta padrão"), QStringLiteral("E-mail enviado para Ana"));
    EXPECT_EQ(sent("eu@casa.org", "de casa"), QStringLiteral("E-mail enviado para Ana"));

    const auto work = m_work.received();
    ASSERT_EQ(work.size(), 1);
    EXPECT_EQ(work[0].header("X-Envelope-From"), QByteArray("eu@empresa.com"));
    EXPECT_EQ(work[0].header("X-Envelope-To"), QByteArray("ana@ex.com"));
    EXPECT_EQ(work[0].header("From"), QByteArray("Eu no Trabalho <eu@empresa.com>"));
    EXPECT_EQ(MimeText::decodeHeader(work[0].header("Subject")), QStringLiteral("do trabalho"));

    const auto home = m_home.received();
    ASSERT_EQ(home.size(), 2);
    for (const auto& m : home)
        EXPECT_EQ(m.header("X-Envelope-From"), QByteArray("eu@casa.org"));
    EXPECT_EQ(MimeText::decodeHeader(home[0].header("Subject")), QStringLiteral("da conta padrão"));
    EXPECT_EQ(MimeText::decodeHeader(home[1].header("Subject")), QStringLiteral("de casa"));
}
