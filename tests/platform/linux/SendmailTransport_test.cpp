// msmtp, sendmail and xdg-email stood in for by small scripts on PATH, run as real child
// processes. PATH holds only the test's folder: what the machine has installed is never found.
#include "platform/linux/SendmailTransport.h"

#include "platform/MailTransportError.h"
#include "support/Async.h"
#include "support/Clock.h"
#include "support/Printers.h"
#include "support/ProcessState.h"
#include "support/TestEnvironment.h"
#include "support/fakes/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using namespace nolvea;

namespace {

// Sends and notes the outcome, for tests that go on while it runs.
struct Sending {
    bool finished = false;
    std::optional<QString> failure;
};
QCoro::Task<void> send(MailTransport& transport, QByteArray message, Sending* sending) {
    try {
        co_await transport.send(std::move(message), QString());
    } catch (const MailTransportError& e) {
        sending->failure = e.message();
    }
    sending->finished = true;
}

class SendmailTransportTest : public ::testing::Test {
protected:
    ManualClock clock;
    QString bin = test::home() + QStringLiteral("/bin");
    QByteArray savedPath = qgetenv("PATH");
    SendmailTransport transport{QStringList{}};

    void SetUp() override {
        QDir().mkpath(bin);
        // Only the fakes are found; they find the shell's tools through a PATH of their own.
        qputenv("PATH", bin.toUtf8());
        Clock::install(&clock);
    }
    void TearDown() override {
        Clock::install(nullptr);
        qputenv("PATH", savedPath);
    }

    QString file(const QString& name) const { return bin + u'/' + name; }
    // `script` begins with its "#!" line; the fake gets the system's tools on its own PATH.
    void install(const QString& name, const QByteArray& script) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const qsizetype firstLine = script.indexOf('\n') + 1;
        f.write(script.left(firstLine) + "PATH=/usr/bin:/bin\n" + script.mid(firstLine));
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray read(const QString& name) const {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The error a transport call ends with; nothing when it worked.
    static std::optional<QString> failure(QCoro::Task<void> task) {
        try {
            test::await(std::move(task));
        } catch (const MailTransportError& e) {
            return e.message();
        }
        return std::nullopt;
    }
};

// A message of a megabyte while the program fills both its outputs before reading a byte:
// nothing stalls, and the message arrives whole with the recipients taken from its headers.
TEST_F(SendmailTransportTest, HandsTheWholeMessageOverWhileDrainingTheOutputs) {
    install("sendmail", "#!/bin/sh\n"
                        "printf '%s\\n' \"$@\" > \"$0.args\"\n"
                        "head -c 300000 /dev/zero; head -c 300000 /dev/zero >&2\n"
                        "cat > \"$0.input\"\n");
    QByteArray message = "To: ana@ex.com\nSubject: Oi\n\n";
    message += QByteArray(1 << 20, 'a');
    ASSERT_TRUE(transport.canSend());
    EXPECT_EQ(failure(transport.send(message, QString())), std::nullopt);
    EXPECT_EQ(read("sendmail.args"), "-t\n-oi\n");
    EXPECT_EQ(read("sendmail.input"), message);
}

// The envelope sender picks msmtp's account; nothing but one bare address goes after "-f".
TEST_F(SendmailTransportTest, TheEnvelopeSenderIsOneBareAddress) {
    install("sendmail", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\ncat >/dev/null\n");
    EXPECT_EQ(failure(transport.send("To: ana@ex.com\n\noi\n", QStringLiteral("eu@casa.org"))),
              std::nullopt);
    EXPECT_EQ(read("sendmail.args"), "-t\n-oi\n-f\neu@casa.org\n");

    for (const QString& sender :
         {QStringLiteral("-oQ/tmp@x.org"), QStringLiteral("eu@casa.org -C/tmp/c"),
          QStringLiteral("Eu <eu@casa.org>"), QStringLiteral("eu@casa.org\nBcc: x@y.org"),
          QStringLiteral("nome")}) {
        SCOPED_TRACE(sender.toStdString());
        QFile::remove(file("sendmail.args"));
        EXPECT_EQ(failure(transport.send("To: ana@ex.com\n\noi\n", sender)),
                  QStringLiteral("Endereço de remetente inválido: ") + sender);
        EXPECT_FALSE(QFile::exists(file("sendmail.args"))) << "nothing was run";
    }
}

// While the program runs, the caller's thread goes on with its events.
TEST_F(SendmailTransportTest, SendingLeavesTheEventLoopFree) {
    install("sendmail", "#!/bin/sh\ncat >/dev/null\n"
                        "while [ ! -e \"$0.go\" ]; do sleep 0.05; done\n");
    Sending sending;
    auto task = send(transport, "To: ana@ex.com\n\noi\n", &sending);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    ASSERT_TRUE(test::spinUntil([&] { return ticks >= 5; }));
    EXPECT_FALSE(sending.finished);
    QFile(file("sendmail.go")).open(QIODevice::WriteOnly);
    test::await(std::move(task));
    EXPECT_TRUE(sending.finished);
    EXPECT_EQ(sending.failure, std::nullopt);
}

// msmtp sends wherever it is installed, as itself: under its own name, or behind a sendmail
// that is msmtp under another name, it is run by its own path, so it names itself in what it
// says. Another sendmail sends only without msmtp.
TEST_F(SendmailTransportTest, MsmtpSendsWhereverItIsInstalled) {
    const QByteArray keeper =
        "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$0.args\"\ncat >/dev/null\n";
    install("sendmail", keeper);
    EXPECT_EQ(transport.sender(), MailTransport::Sender::sendmail);
    install("msmtp", keeper);
    EXPECT_EQ(transport.sender(), MailTransport::Sender::msmtp);
    EXPECT_EQ(failure(transport.send("To: ana@ex.com\n\noi\n", QStringLiteral("eu@casa.org"))),
              std::nullopt);
    EXPECT_EQ(read("msmtp.args"), (file("msmtp") + "\n-t\n-oi\n-f\neu@casa.org\n").toUtf8());
    EXPECT_FALSE(QFile::exists(file("sendmail.args")));

    // The sendmail link of msmtp's package, with msmtp itself out of PATH.
    const QString real = test::home() + QStringLiteral("/msmtp-real");
    QDir().mkpath(real);
    QFile::remove(file("sendmail"));
    ASSERT_TRUE(QFile::rename(file("msmtp"), real + QStringLiteral("/msmtp")));
    ASSERT_TRUE(QFile::link(real + QStringLiteral("/msmtp"), file("sendmail")));
    EXPECT_EQ(transport.sender(), MailTransport::Sender::msmtp);
    EXPECT_EQ(failure(transport.send("To: ana@ex.com\n\noi\n", QString())), std::nullopt);
    QFile args(real + QStringLiteral("/msmtp.args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), (real + QStringLiteral("/msmtp\n-t\n-oi\n")).toUtf8());
    QDir(real).removeRecursively();
    QFile::remove(file("sendmail"));
    EXPECT_EQ(transport.sender(), MailTransport::Sender::none);
}

// What fails is told in words, the program named: never a bare exit status.
TEST_F(SendmailTransportTest, AFailedProgramGivesItsComplaint) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"echo 'destinatário desconhecido' >&2; exit 67", "destinatário desconhecido\n"},
        {"exit 75", "sendmail falhou sem dizer por quê."},
        {"kill -9 $$", "sendmail foi encerrado antes de terminar."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        install("sendmail", QByteArray("#!/bin/sh\ncat >/dev/null\n") + c.script + '\n');
        EXPECT_EQ(failure(transport.send("To: ana@ex.com\n\noi\n", QString())),
                  QString::fromUtf8(c.message));
    }

    install("sendmail", "#!/sem/interpretador\n");
    EXPECT_EQ(failure(transport.send("To: ana@ex.com\n\noi\n", QString())),
              QStringLiteral("Não foi possível iniciar %1.").arg(file("sendmail")));

    QFile::remove(file("sendmail"));
    EXPECT_FALSE(transport.canSend());
    EXPECT_EQ(failure(transport.send("To: ana@ex.com\n\noi\n", QString())),
              QStringLiteral("Nenhum programa de envio instalado (msmtp ou sendmail)."));
}

// A program that never ends is stopped at the time limit, with whatever it started.
TEST_F(SendmailTransportTest, AHangingProgramIsStoppedAtTheTimeLimit) {
    install("sendmail", "#!/bin/sh\n"
                        "sleep 600 & echo $! > \"$0.helper\"\n"
                        "touch \"$0.ready\"; wait\n");
    Sending sending;
    auto task = send(transport, "To: ana@ex.com\n\noi\n", &sending);
    ASSERT_TRUE(test::spinUntil([&] { return QFile::exists(file("sendmail.ready")); }));
    const int helper = read("sendmail.helper").trimmed().toInt();
    ASSERT_GT(helper, 0);
    clock.advance(SendmailTransport::kTimeLimit - std::chrono::seconds(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(sending.finished);
    clock.advance(std::chrono::seconds(1));
    test::await(std::move(task));
    EXPECT_EQ(sending.failure, QStringLiteral("sendmail não terminou em 45 segundos (o servidor "
                                              "de e-mail não respondeu)"));
    EXPECT_TRUE(test::spinUntil([&] { return !test::running(helper); }))
        << "the helper outlived the stop";
}

TEST_F(SendmailTransportTest, ComposeOpensTheMailtoAddress) {
    EXPECT_EQ(failure(transport.compose(QUrl(QStringLiteral("mailto:ana@ex.com?subject=Oi")))),
              QStringLiteral("Nenhum app de e-mail disponível: o xdg-email não está instalado."));

    install("xdg-email", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
    EXPECT_EQ(failure(transport.compose(QUrl(QStringLiteral("mailto:ana@ex.com?subject=Bom dia")))),
              std::nullopt);
    EXPECT_EQ(read("xdg-email.args"), "mailto:ana@ex.com?subject=Bom%20dia\n");

    // What xdg-email prints when it fails is meant for its developers: the person reads what
    // its exit status means.
    const struct {
        int status;
        const char* told;
    } statuses[] = {
        {3, "Nenhum app de e-mail configurado neste computador."},
        {4, "O app de e-mail não abriu a mensagem."},
        {1, "O app de e-mail não pôde ser aberto."},
    };
    for (const auto& c : statuses) {
        SCOPED_TRACE(c.status);
        install("xdg-email",
                QByteArray("#!/bin/sh\necho 'grep: /usr/share/applications//: Is a directory' >&2\n"
                           "exit ") +
                    QByteArray::number(c.status) + '\n');
        EXPECT_EQ(failure(transport.compose(QUrl(QStringLiteral("mailto:ana@ex.com?subject=Oi")))),
                  QString::fromUtf8(c.told));
    }
}

} // namespace
