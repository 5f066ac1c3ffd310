/*
 * Tests the e-mail tools against a Maildir in the test home and fake msmtp, sendmail and xdg-email
 * scripts. The MailHome fixture fills the inbox with two messages, adds a contact card for
 * Beatriz, sets PATH to a temporary folder only and installs a SendmailTransport. installFake puts
 * a script in that folder that records its arguments and standard input, and received() reads them
 * back. Tests cover listing and looking up messages, sending with accounts from ~/.msmtprc,
 * falling back to xdg-email, keeping a draft when sending fails, and the MIME header helpers.
 */
#include "agent/ContactStore.h"
#include "agent/MailBackend.h"
#include "agent/MailDrafts.h"
#include "agent/MailMessage.h"
#include "agent/Maildir.h"
#include "agent/MimeText.h"
#include "agent/MsmtpAccounts.h"
#include "agent/ToolError.h"
#include "agent/tools/EmailTools.h"
#include "platform/Platform.h"
#include "platform/linux/SendmailTransport.h"
#include "support/Async.h"
#include "support/Printers.h"
#include "support/TestEnvironment.h"
#include "support/ToolCalls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace nolvea;

namespace {

using test::args;
using test::toolError;

// Creates the parent folders first, since paths such as cur/ and .Drafts/cur/ may not exist yet.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Gives an empty array for a missing file, which comparisons rely on when nothing was received.
QByteArray readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Sender and subject are RFC 2047 encoded words, the subject split over a folded line. The HTML
// part comes first; the plain part is quoted-printable Latin-1 with a tab, a CRLF and a soft line
// break that joins "sexta? " with "Abraço".
const QByteArray kMultipart =
    "From: =?UTF-8?Q?Jo=C3=A3o_Pereira?= <joao@ex.com>\n"
    "Subject: =?UTF-8?B?UmV1bmnDo28gZGU=?=\n =?UTF-8?B?IHNleHRh?=\n"
    "Date: Tue, 08 Dec 2026 09:00:00 -0300\n"
    "Message-ID: <abc@ex.com>\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/alternative; boundary=\"XYZ\"\n\n"
    "preamble\n--XYZ\nContent-Type: text/html; charset=utf-8\n\n<p>HTML</p>\n"
    "--XYZ\nContent-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: "
    "quoted-printable\n\n"
    "Ol=E1,\tvamos nos ver\r\nsexta? =\nAbra=E7o\n--XYZ--\n";

// A plain message dated a day after the multipart one, so it is listed first.
const QByteArray kPlain =
    "From: Ana <ana@ex.com>\nSubject: Fatura\nDate: Wed, 09 Dec 2026 10:00:00 +0000\n\n"
    "Segue a fatura.\n";

// A fake msmtp, sendmail and xdg-email that keep their arguments and what they read. PATH holds
// only the test's folder: whether the machine has sendmail or xdg-email installed changes nothing.
class MailHome : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_bin.isValid());
        m_maildir = test::home() + QStringLiteral("/Maildir");
        QDir(m_maildir).removeRecursively();
        // The ":2,S" suffix marks this file in cur/ as seen; the plain message stays in new/.
        writeFile(m_maildir + QStringLiteral("/cur/1765000000.M1P1.host:2,S"), kMultipart);
        writeFile(m_maildir + QStringLiteral("/new/1765100000.M2P2.host"), kPlain);
        QDir().mkpath(m_maildir + QStringLiteral("/tmp"));
        m_path = qgetenv("PATH");
        // The old PATH is kept for TearDown; during the test only the fake programs can be found.
        qputenv("PATH", m_bin.path().toUtf8());
        // Installed for each test and uninstalled in TearDown, so no transport outlives the
        // fixture.
        Platform::install<MailTransport>(std::make_shared<SendmailTransport>(QStringList{}));
        QDir(ContactStore::defaultRoot()).removeRecursively();
        writeFile(ContactStore::defaultRoot() + QStringLiteral("/bia.vcf"),
                  "BEGIN:VCARD\nN:Souza;Beatriz;;;\nEMAIL:bia@ex.com\nEND:VCARD\n");
    }
    void TearDown() override {
        qputenv("PATH", m_path);
        Platform::uninstall<MailTransport>();
        QDir(ContactStore::defaultRoot()).removeRecursively();
    }

    // The script writes each argument on its own line to "<name>.args" and copies standard input
    // to "<name>.input", next to itself.
    void installFake(const char* name) {
        const QString path = m_bin.path() + u'/' + QLatin1String(name);
        writeFile(path,
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n/bin/cat > \"$0.input\"\n");
        // Owner-only permissions are enough for the test process to run it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray received(const char* name, const char* what) {
        return readFile(m_bin.path() + u'/' + QLatin1String(name) + '.' + QLatin1String(what));
    }

    QTemporaryDir m_bin;
    QString m_maildir;
    QByteArray m_path;
};

} // namespace

TEST_F(MailHome, ListsTheNewestInboxMessages) {
    const AgentTool tool = EmailTools::listRecentEmails();
    const QString ana = Maildir::idFor(QStringLiteral("1765100000.M2P2.host"));
    const QString joao = Maildir::idFor(QStringLiteral("1765000000.M1P1.host:2,S"));
    // Ana comes first as the newer message; the snippet goes on an indented second line.
    const QString anaEntry =
        QStringLiteral("- id %1 | de: Ana <ana@ex.com> | assunto: Fatura | %2\n  Segue a fatura.")
            .arg(ana,
                 Maildir::dateText(QDateTime(QDate(2026, 12, 9), QTime(10, 0), QTimeZone::utc())));
    // The 09:00 -0300 Date becomes 12:00 UTC, and the snippet is flattened to one line, its tab
    // and line break turned into spaces.
    const QString joaoEntry =
        QStringLiteral("- id %1 | de: João Pereira <joao@ex.com> | assunto: Reunião de sexta | %2\n"
                       "  Olá, vamos nos ver sexta? Abraço")
            .arg(joao,
                 Maildir::dateText(QDateTime(QDate(2026, 12, 8), QTime(12, 0), QTimeZone::utc())));
    // A blank query lists everything; a query is matched against the decoded subject.
    EXPECT_EQ(test::await(tool.run(args(R"({"query":"  "})"))), anaEntry + u'\n' + joaoEntry);
    EXPECT_EQ(test::await(tool.run(args(R"({"query":"reunião"})"))), joaoEntry);
    EXPECT_EQ(test::await(tool.run(args(R"({"query":"nada disso"})"))),
              QStringLiteral("Nenhum e-mail encontrado."));

    const auto one = test::await(MailBackend::message(joao));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->id, joao);
    // A single message keeps its line break as a plain newline, with the soft break joined.
    EXPECT_EQ(one->snippet, QStringLiteral("Olá, vamos nos ver\nsexta? Abraço"));
    // Ids that name no file, of either form, give an empty result.
    EXPECT_FALSE(test::await(MailBackend::message(QStringLiteral("abc"))));
    EXPECT_FALSE(test::await(MailBackend::message(QStringLiteral("12345"))));

    // Long texts are clipped to 280 characters and an ellipsis.
    writeFile(m_maildir + QStringLiteral("/new/1765200000.M3P3.host"),
              "From: x@ex.com\nSubject: longo\nDate: Thu, 10 Dec 2026 10:00:00 +0000\n\n" +
                  QByteArray(300, 'a') + '\n');
    // No query and a limit of 1 return only the newest file, written just above.
    const auto recent = test::await(MailBackend::recent(std::nullopt, 1));
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[0].snippet, QString(280, u'a') + QStringLiteral("…"));

    // A missing Maildir reads as an empty inbox, not as an error.
    QDir(m_maildir).removeRecursively();
    EXPECT_EQ(test::await(tool.run(JSONValue::object({}))),
              QStringLiteral("Nenhum e-mail encontrado."));
}

// A big inbox is read by its newest files only, headers only, and never on the caller's
// thread.
TEST_F(MailHome, LooksOnlyAtTheNewestMessagesOffTheCallersThread) {
    // Starts empty, so the only messages are the generated ones.
    QDir(m_maildir).removeRecursively();
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0), QTimeZone::utc());
    // One file more than are considered, so exactly one, the oldest, is left out.
    const int count = Maildir::kConsidered + 1;
    QString oldest;
    for (int i = 0; i < count; ++i) {
        const QDateTime at = start.addSecs(qint64(i) * 60);
        // The oldest file has the newest Date header and the only matching sender: the file's
        // time decides which messages are looked at.
        const QByteArray date = (i == 0 ? at.addYears(1) : at).toString(Qt::RFC2822Date).toLatin1();
        const QByteArray sender = i == 0 ? "Antiga <antiga@ex.com>" : "x@ex.com";
        const QString path = m_maildir + QStringLiteral("/cur/%1.M%2.host:2,S").arg(i).arg(i);
        writeFile(path, "From: " + sender + "\r\nSubject: n" + QByteArray::number(i) +
                            "\r\nDate: " + date + "\r\n\r\ncorpo " + QByteArray::number(i) +
                            "\r\n");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The modification time orders the files; neither names nor Date headers decide which are
        // looked at.
        ASSERT_TRUE(f.setFileTime(at, QFileDevice::FileModificationTime));
        if (i == 0) oldest = Maildir::idFor(path);
    }

    // Not ready right after the call, so the scan runs off the calling thread.
    auto listing = MailBackend::recent(std::nullopt, 3);
    EXPECT_FALSE(listing.isReady());
    const auto newest = test::await(std::move(listing));
    ASSERT_EQ(newest.size(), 3);
    // Newest first: count-1, then count-2, then count-3.
    EXPECT_EQ(newest[0].subject, QStringLiteral("n%1").arg(count - 1));
    EXPECT_EQ(newest[0].sender, QStringLiteral("x@ex.com")); // CRLF headers read as LF ones
    EXPECT_EQ(newest[0].snippet, QStringLiteral("corpo %1").arg(count - 1));
    EXPECT_EQ(newest[2].subject, QStringLiteral("n%1").arg(count - 3));
    // The only matching sender sits in the file left out, so the search finds nothing.
    EXPECT_TRUE(test::await(MailBackend::recent(QStringLiteral("antiga"), 8)).isEmpty());

    // A message named by its id is found however old it is.
    auto byID = MailBackend::message(oldest);
    // Lookup by id is asynchronous too, and it reaches the file that listings leave out.
    EXPECT_FALSE(byID.isReady());
    const auto found = test::await(std::move(byID));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->subject, QStringLiteral("n0"));
}

TEST_F(MailHome, SendsThroughMsmtpWithEncodedHeadersAndTheReplyReference) {
    installFake("msmtp");
    // The default account is trabalho, so its address must be the envelope sender, although
    // pessoal comes first in the file.
    writeFile(test::home() + QStringLiteral("/.msmtprc"),
              "defaults\nauth on\naccount pessoal\nfrom eu@casa.org\naccount trabalho\n"
              "from eu@empresa.com\naccount default : trabalho\n");
    const QString joao = Maildir::idFor(QStringLiteral("1765000000.M1P1.host:2,S"));
    // "Beatriz" has no address and must be resolved through her card; the subject carries a
    // newline followed by a Bcc line.
    const JSONValue arguments = JSONValue::object(
        {{"to", JSONValue::array({"Beatriz", "Carlos Lima <carlos@ex.com>", "d@ex.com"})},
         {"cc", "e@ex.com"},
         {"subject", "Re: Reunião\nBcc: intruso@ex.com"},
         {"body", "Olá!\nAté sexta."},
         {"reply_to_id", joao}});
    // The confirmation names recipients by first name when they have one, otherwise by address.
    EXPECT_EQ(test::await(EmailTools::sendEmail().run(arguments)),
              QStringLiteral("E-mail enviado para Beatriz, Carlos, d@ex.com"));

    // The default account sends, named as the envelope sender.
    EXPECT_EQ(received("msmtp", "args"), QByteArray("-t\n-oi\n-f\neu@empresa.com\n"));
    const MailMessage sent = MailMessage::parse(received("msmtp", "input"));
    EXPECT_EQ(sent.header("From"), QByteArray("eu@empresa.com"));
    // Beatriz is written with her full card name and address.
    EXPECT_EQ(sent.header("To"),
              QByteArray("Beatriz Souza <bia@ex.com>, Carlos Lima <carlos@ex.com>, d@ex.com"));
    EXPECT_EQ(sent.header("Cc"), QByteArray("e@ex.com"));
    // The line break cannot smuggle in a header.
    EXPECT_EQ(sent.header("Bcc"), QByteArray());
    EXPECT_EQ(MimeText::decodeHeader(sent.header("Subject")),
              QStringLiteral("Re: Reunião Bcc: intruso@ex.com"));
    EXPECT_FALSE(sent.header("Subject").contains("ã"));
    // Both reply headers carry the Message-ID of the message named by reply_to_id.
    EXPECT_EQ(sent.header("In-Reply-To"), QByteArray("<abc@ex.com>"));
    EXPECT_EQ(sent.header("References"), QByteArray("<abc@ex.com>"));
    EXPECT_EQ(sent.text, QStringLiteral("Olá!\nAté sexta."));

    // The default account's address comes first, then the others.
    EXPECT_EQ(MsmtpAccounts::addresses(),
              QStringList({QStringLiteral("eu@empresa.com"), QStringLiteral("eu@casa.org")}));
}

// The account chosen in the draft sends the message: its address is the envelope sender, by
// which msmtp picks the account. One the msmtp configuration does not send as is refused, not
// sent through the default account under another name.
TEST_F(MailHome, TheChosenAccountIsTheEnvelopeSender) {
    installFake("msmtp");
    // The second account's from is a pattern covering a whole domain.
    const QByteArray twoAccounts = "account pessoal\nfrom eu@casa.org\naccount loja\n"
                                   "from *@loja.com.br\naccount default : pessoal\n";
    const struct {
        const char* msmtprc;
        const char* from;
        const char* envelope; // nothing sent when null
        QString outcome;
    } cases[] = {
        {twoAccounts, "Eu Mesmo <eu@casa.org>", "eu@casa.org", {}},
        {twoAccounts, "EU@CASA.ORG", "EU@CASA.ORG", {}},
        {twoAccounts, "vendas@loja.com.br", "vendas@loja.com.br", {}},
        {twoAccounts, "outro@ex.com", nullptr,
         QStringLiteral("Nenhuma conta do msmtp envia como outro@ex.com.")},
        {nullptr, "Eu <eu@servidor.org>", "eu@servidor.org", {}},
        {nullptr, "Conta sem endereço", nullptr,
         QStringLiteral("Conta de envio sem e-mail válido: Conta sem endereço")},
    };
    // Each case starts with its own msmtprc, or none, and with no input left from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        QFile::remove(test::home() + QStringLiteral("/.msmtprc"));
        if (c.msmtprc) writeFile(test::home() + QStringLiteral("/.msmtprc"), c.msmtprc);
        QFile::remove(m_bin.path() + QStringLiteral("/msmtp.input"));
        const JSONValue arguments = JSONValue::object({{"to", JSONValue::array({"ana@ex.com"})},
                                                       {"subject", "s"},
                                                       {"body", "b"},
                                                       {"from", QString::fromUtf8(c.from)}});
        // A refused case must not run msmtp at all, so no input file may appear.
        if (!c.envelope) {
            EXPECT_EQ(toolError(EmailTools::sendEmail(), arguments), c.outcome);
            EXPECT_FALSE(QFile::exists(m_bin.path() + QStringLiteral("/msmtp.input")));
            continue;
        }
        EXPECT_EQ(test::await(EmailTools::sendEmail().run(arguments)),
                  QStringLiteral("E-mail enviado para ana@ex.com"));
        // Matching against the accounts ignores case but sends the address as given; with no
        // msmtprc at all, any valid address is used.
        EXPECT_EQ(received("msmtp", "args"), QByteArray("-t\n-oi\n-f\n") + c.envelope + '\n');
        // The From header keeps the display name as written.
        EXPECT_EQ(
            MimeText::decodeHeader(MailMessage::parse(received("msmtp", "input")).header("From")),
            QString::fromUtf8(c.from));
    }
}

// The Date header is the sender's local time with its numeric offset from UTC.
TEST(MailCompose, DatesTheMessageInTheLocalZone) {
    // 05:17:26 UTC, early enough that the -09:30 zone falls on the previous day.
    const QDateTime at(QDate(2026, 12, 12), QTime(5, 17, 26), QTimeZone::utc());
    const struct {
        const char* zone;
        QByteArray date;
    } cases[] = {
        {"UTC0", "Sat, 12 Dec 2026 05:17:26 +0000"},
        {"<-03>3", "Sat, 12 Dec 2026 02:17:26 -0300"},
        {"<+0530>-5:30", "Sat, 12 Dec 2026 10:47:26 +0530"},
        {"<-0930>9:30", "Fri, 11 Dec 2026 19:47:26 -0930"},
    };
    // Both the value and whether TZ was set are saved, so it can be restored or unset exactly.
    const QByteArray oldZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        qputenv("TZ", c.zone);
        // tzset makes the C library read the new TZ before local time is computed.
        tzset();
        EmailDraft draft;
        draft.to = {EmailRecipient::parse(QStringLiteral("ana@ex.com"))};
        draft.subject = QStringLiteral("Oi");
        // The sending address and the instant are passed in, so the Date depends only on the zone.
        const MailMessage m =
            MailMessage::parse(MailBackend::compose(draft, QStringLiteral("eu@casa.org"), at));
        EXPECT_EQ(m.header("Date"), c.date);
        // What mail readers parse it as: the same instant.
        EXPECT_EQ(QDateTime::fromString(QString::fromLatin1(m.header("Date")), Qt::RFC2822Date),
                  at);
    }
    // Restores the process time zone for later tests.
    if (hadZone)
        qputenv("TZ", oldZone);
    else
        qunsetenv("TZ");
    tzset();
}

TEST_F(MailHome, RecipientsWithoutAddressesAreNamed) {
    installFake("msmtp");
    struct Case {
        const char* arguments;
        QString message;
    };
    // " , " splits into no recipients and counts as missing. Unresolvable names and malformed
    // addresses are listed together, To before Cc.
    const Case cases[] = {
        {R"({"to":["Pedro"],"subject":"s","body":"b"})",
         QStringLiteral("Sem e-mail válido para: Pedro")},
        {R"({"to":["Beatriz"],"cc":["Fulano","x@"],"subject":"s","body":"b"})",
         QStringLiteral("Sem e-mail válido para: Fulano, x@")},
        {R"({"to":" , ","cc":["c@ex.com"],"subject":"s","body":"b"})",
         QStringLiteral("Faltou o campo \"to\".")},
        {R"({"subject":"s","body":"b"})", QStringLiteral("Faltou o campo \"to\".")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(toolError(EmailTools::sendEmail(), args(c.arguments)), c.message);
    }
    EXPECT_FALSE(QFile::exists(m_bin.path() + QStringLiteral("/msmtp.input"))); // nothing sent
}

TEST_F(MailHome, OpensTheDraftWhenAskedOrWithoutSendmail) {
    installFake("xdg-email");
    // open_only true skips sending and goes straight to xdg-email.
    EXPECT_EQ(test::await(EmailTools::sendEmail().run(
                  args(R"({"to":["Pedro"],"subject":"Olá & até","body":"a b","open_only":true})"))),
              QStringLiteral("Rascunho aberto no app de e-mail"));
    // Pedro has no address: the person adds it in the mail program.
    EXPECT_EQ(received("xdg-email", "args"),
              QByteArray("mailto:?subject=Ol%C3%A1%20%26%20at%C3%A9&body=a%20b\n"));

    // "true" as text is no JSON true: a normal send, which here has no sendmail.
    EXPECT_EQ(
        test::await(EmailTools::sendEmail().run(
            args(R"({"to":["Beatriz"],"subject":"s","body":"b","open_only":"true"})"))),
        QStringLiteral("Não há msmtp nem sendmail neste computador: o e-mail para Beatriz foi "
                       "aberto no app de e-mail para ser enviado de lá."));
    // Beatriz is resolved to her card's address before the draft is opened.
    EXPECT_EQ(received("xdg-email", "args"), QByteArray("mailto:bia@ex.com?subject=s&body=b\n"));

    // Without xdg-email there is neither a sender nor a program to open the draft.
    QFile::remove(m_bin.path() + QStringLiteral("/xdg-email"));
    EXPECT_EQ(
        toolError(EmailTools::sendEmail(), args(R"({"to":["Beatriz"],"subject":"s","body":"b"})")),
        QStringLiteral("Nenhum app de e-mail disponível: o xdg-email não está instalado."));
}

// The failure is told, and the message waits among the Maildir's drafts, whole; where it
// went is said first, so a long complaint after it is what a narrow card cuts.
TEST_F(MailHome, SendmailFailureIsReportedAndTheMessageKeptAsADraft) {
    // This fake reads all input, complains on stderr and exits with status 78.
    const QString path = m_bin.path() + QStringLiteral("/sendmail");
    writeFile(path,
              "#!/bin/sh\n/bin/cat > /dev/null\necho 'msmtp: conta inexistente' >&2\nexit 78\n");
    // No msmtp is installed in this test, so the sendmail fake is what runs.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    // The stderr text is appended after the draft's location.
    EXPECT_EQ(toolError(EmailTools::sendEmail(),
                        args(R"({"to":["a@ex.com"],"subject":"Orçamento","body":"Segue."})")),
              QStringLiteral("O e-mail não foi enviado; o rascunho ficou em ~/Maildir/.Drafts. "
                             "msmtp: conta inexistente."));
    const QDir drafts(m_maildir + QStringLiteral("/.Drafts/cur"));
    const QStringList kept = drafts.entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    // The ":2,D" flags mark the kept file as a draft.
    EXPECT_TRUE(kept[0].endsWith(QStringLiteral(":2,D")));
    const MailMessage message = MailMessage::parse(readFile(drafts.filePath(kept[0])));
    EXPECT_EQ(MimeText::decodeHeader(message.header("Subject")), QStringLiteral("Orçamento"));
    EXPECT_EQ(message.text.trimmed(), QStringLiteral("Segue."));
    // The message was moved out of tmp, not left there.
    EXPECT_TRUE(QDir(m_maildir + QStringLiteral("/.Drafts/tmp")).isEmpty());

    // Nowhere to keep it: the failure alone.
    QDir(m_maildir).removeRecursively();
    // A plain file named Maildir blocks creating the drafts folder.
    QFile blocker(m_maildir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(
        toolError(EmailTools::sendEmail(), args(R"({"to":["a@ex.com"],"subject":"s","body":"b"})")),
        QStringLiteral("O e-mail não foi enviado, e o rascunho não pôde ser guardado. msmtp: "
                       "conta inexistente."));
    // Removes the blocker so later tests can create the Maildir again.
    QFile::remove(m_maildir);
}

// A disk that fills during the write (here the process's file size limit, which fails the
// write as a full disk does) leaves no part of the draft behind, and a write cut short by a
// killed program is cleared by the next one.
TEST_F(MailHome, ADraftThatCannotBeWrittenWholeLeavesNothing) {
    const QString tmp = m_maildir + QStringLiteral("/.Drafts/tmp");
    const QByteArray message = "To: a@ex.com\nSubject: s\n\n" + QByteArray(4000, 'x') + '\n';
    // Saved so the file size limit can be restored after each case.
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Ignoring SIGXFSZ makes an over-limit write fail with an error instead of ending the process.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    // Limit 0 fails at the first byte; 1000 lets part of the roughly 4000-byte message through
    // before failing.
    for (const rlim_t limit : {rlim_t(0), rlim_t(1000)}) {
        SCOPED_TRACE(limit);
        struct rlimit small = before;
        small.rlim_cur = limit;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The limit is lifted right after keep returns, so the checks and later steps can write
        // again.
        const auto kept = MailDrafts::keep(m_maildir, message);
        ::setrlimit(RLIMIT_FSIZE, &before);
        EXPECT_EQ(kept, std::nullopt);
        EXPECT_TRUE(QDir(tmp).isEmpty())
            << QDir(tmp).entryList(QDir::Files).join(u' ').toStdString();
        EXPECT_TRUE(QDir(m_maildir + QStringLiteral("/.Drafts/cur")).isEmpty());
    }
    std::signal(SIGXFSZ, oldSignal);

    // A partial file in tmp, as a killed keep would leave it, named in this program's pattern.
    writeFile(tmp + QStringLiteral("/1765000000.abc.nolvea"), "To: a@ex.com\nSubj");
    // Another program's file in tmp, which must be left alone.
    writeFile(tmp + QStringLiteral("/1765000000.M1P1.outro"), "de outro programa");
    ASSERT_TRUE(MailDrafts::keep(m_maildir, message));
    // The next successful keep cleared only its own leftover.
    EXPECT_EQ(QDir(tmp).entryList(QDir::Files),
              QStringList{QStringLiteral("1765000000.M1P1.outro")});
}

TEST(EmailPreviews, CardCarriesTheDraft) {
    const AgentTool tool = EmailTools::sendEmail();
    // reply_to_id makes the card a reply; its only detail is the subject, and it carries the draft
    // with the recipient still unresolved.
    const auto p =
        tool.preview(args(R"({"to":["Ana"],"subject":"Oi","body":"b","reply_to_id":"12"})"));
    EXPECT_EQ(p.title, QStringLiteral("Responder e-mail"));
    EXPECT_EQ(p.details, QStringList{QStringLiteral("Oi")});
    EXPECT_EQ(p.appName, QStringLiteral("E-mail"));
    EXPECT_EQ(p.alternateLabel, QStringLiteral("Abrir no app de e-mail"));
    ASSERT_TRUE(p.email);
    EXPECT_EQ(p.email->to.at(0).name, QStringLiteral("Ana"));
    // A blank reply_to_id counts as none.
    EXPECT_EQ(tool.preview(args(R"({"subject":"Oi","reply_to_id":"  "})")).title,
              QStringLiteral("Novo e-mail"));
    // The send tool always asks for confirmation.
    EXPECT_TRUE(tool.alwaysConfirm);
}

TEST(MimeText, HeadersRoundTrip) {
    const QString long_ =
        QStringLiteral("Relatório trimestral de operações — versão final revisada com anexos");
    // Each folded line, with 9 more characters added, must stay within 78.
    QByteArray encoded = MimeText::encodeHeader(long_, 7);
    for (const QByteArray& line : encoded.split('\n'))
        EXPECT_LE(line.size() + 9, 78) << line.constData();
    // With the line breaks removed, the encoded words decode back to the original text.
    EXPECT_EQ(MimeText::decodeHeader(encoded.replace('\n', "")), long_);
    // Plain text that looks like an encoded word must not be decoded by the reader.
    for (const QString& plain : {QStringLiteral("Oi"), QStringLiteral("=?UTF-8?B?YWJj?= e =?x")})
        EXPECT_EQ(MimeText::decodeHeader(MimeText::encodeHeader(plain, 7)), plain);
    // A display name with a comma is quoted, so it is not read as two addresses.
    EXPECT_EQ(MimeText::encodeAddress(QStringLiteral("Silva, Ana"), QStringLiteral("a@b.com")),
              QByteArray("\"Silva, Ana\" <a@b.com>"));
}
