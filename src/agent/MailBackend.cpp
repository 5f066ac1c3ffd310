/*
 * Builds outgoing messages and mailto URLs from drafts, sends them through the platform's
 * MailTransport and reads summaries from the Maildir inbox. When nothing can send, send opens a
 * mailto URL; otherwise it reads the msmtp accounts and the answered message's references off the
 * main thread, checks the sending account, composes the message and awaits the transport through
 * sentOrKept, which keeps an undelivered message among the drafts and throws. Inbox reads also run
 * through offThread.
 */
#include "agent/MailBackend.h"

#include "agent/MailDrafts.h"
#include "agent/MailMessage.h"
#include "agent/Maildir.h"
#include "agent/MimeText.h"
#include "agent/MsmtpAccounts.h"
#include "agent/ToolError.h"
#include "platform/MailTransport.h"
#include "platform/MailTransportError.h"
#include "platform/Platform.h"
#include "support/Clock.h"
#include "support/Graphemes.h"
#include "support/OffThread.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>

namespace nolvea::MailBackend {

namespace {

// A message is parsed from at most its first 4 MiB.
constexpr qint64 kMessageBytes = 4 * 1024 * 1024;

QString clipped(const QString& text, int limit) {
    // Counts graphemes, so an accented letter or emoji is never split; with limit 3, "abcdef"
    // becomes "abc…".
    if (Graphemes::count(text) <= limit) return text;
    return Graphemes::first(text, limit) + QStringLiteral("…");
}

// "Tue, 08 Dec 2026 09:00:00 -0300": the sender's local time and its offset from UTC.
QByteArray rfc2822Date(const QDateTime& at) {
    const QDateTime local = at.toLocalTime();
    // Offset in minutes: -10800 seconds gives -180, written "-0300" from 180/60 = 3 and 180%60 =
    // 0.
    const int offset = local.offsetFromUtc() / 60;
    const QByteArray zone = QByteArray(1, offset < 0 ? '-' : '+') +
                            QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') +
                            QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0');
    // The C locale keeps English day and month names whatever the system language.
    return QLocale::c().toString(local, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
           zone;
}

QByteArray addressList(const std::vector<EmailRecipient>& recipients, bool withNames) {
    QList<QByteArray> items;
    for (const auto& r : recipients)
        items.append(withNames ? MimeText::encodeAddress(r.name, r.address)
                               : MimeText::encodeAddress({}, r.address));
    return items.join(",\n ");
}

MailMessage readMessage(const QString& path) {
    QFile f(path);
    // An unreadable file gives an empty message and so an empty snippet.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return MailMessage::parse(f.read(kMessageBytes));
}

std::optional<EmailSummary> summaryOf(const QString& root, const QString& id) {
    // The id is looked up in its canonical form ("+007" becomes "7"), while the summary keeps it
    // as given.
    const auto entry = Maildir(root).find(QString::number(id.toLongLong()));
    if (!entry) return std::nullopt;
    QString body = clipped(readMessage(entry->path).text, kMessageSnippet);
    body.replace(u'\t', u' ').replace(u'\r', u' ');
    return EmailSummary{id, entry->sender, entry->subject, Maildir::dateText(entry->date), body};
}

bool decimalInteger(const QString& id) {
    static const QRegularExpression form(QStringLiteral(R"(^[+-]?[0-9]+$)"));
    bool ok = false;
    id.toLongLong(&ok);
    // toLongLong rejects values beyond 64 bits, and the pattern rejects anything but an optional
    // sign and digits.
    return ok && form.match(id).hasMatch();
}

// The transport's failure, told as the tool's.
QCoro::Task<void> handedOn(QCoro::Task<void> delivery) {
    try {
        co_await std::move(delivery);
    } catch (const MailTransportError& e) {
        throw ToolError::failed(e.message());
    }
}

// The account a failed delivery went through: msmtp names it at the end of its complaint
// ("could not send mail (account casa from ~/.msmtprc)"), where a cut would lose it.
QString accountOf(const QString& complaint, const QString& sender) {
    // Without "(account name from" in the complaint the sender alone is returned; the example
    // above with sender S gives "casa (S)".
    static const QRegularExpression named(QStringLiteral(R"(\(account (\S+) from )"));
    const QString name = named.match(complaint).captured(1);
    if (name.isEmpty()) return sender;
    if (sender.isEmpty() || sender == name) return name;
    return QStringLiteral("%1 (%2)").arg(name, sender);
}

// A message that did not leave is kept among the drafts. Where it went is said first, then the
// account, so that a long complaint after them can be cut where the text is shown.
QCoro::Task<void> sentOrKept(QCoro::Task<void> delivery, QByteArray message, QString root,
                             QString sender) {
    std::optional<QString> why;
    try {
        co_await std::move(delivery);
    } catch (const MailTransportError& e) {
        why = e.message().trimmed();
    }
    if (!why) co_return;
    QString text = QStringLiteral("O e-mail não foi enviado");
    if (MailDrafts::keep(root, message)) {
        QString shown = MailDrafts::folder(root);
        // Only a path under the home folder followed by "/" is shortened, e.g.
        // "/home/u/Mail/.Drafts" is shown as "~/Mail/.Drafts".
        if (shown.startsWith(QDir::homePath() + u'/'))
            shown.replace(0, QDir::homePath().size(), QStringLiteral("~"));
        text += QStringLiteral("; o rascunho ficou em %1. ").arg(shown);
    } else {
        text += QStringLiteral(", e o rascunho não pôde ser guardado. ");
    }
    if (const QString account = accountOf(*why, sender); !account.isEmpty())
        text += QStringLiteral("Conta %1: ").arg(account);
    text += *why;
    if (!text.endsWith(u'.')) text += u'.';
    throw ToolError::failed(text);
}

} // namespace

QByteArray compose(const EmailDraft& draft, const QString& from, const QDateTime& date,
                   const QByteArray& inReplyTo, const QByteArray& references) {
    QByteArray out;
    auto header = [&](const char* name, const QByteArray& value) {
        out += QByteArray(name) + ": " + value + '\n';
    };
    // Without a sender address holding "@", the Message-ID domain is "localhost"; otherwise it is
    // the part after the last "@".
    QString domain = QStringLiteral("localhost");
    if (!from.isEmpty()) {
        const EmailRecipient sender = EmailRecipient::parse(from);
        header("From", MimeText::encodeAddress(sender.name, sender.address));
        if (sender.address.contains(u'@')) domain = sender.address.section(u'@', -1);
    }
    // To carries names with the addresses, Cc bare addresses.
    header("To", addressList(draft.to, true));
    if (!draft.cc.empty()) header("Cc", addressList(draft.cc, false));
    header("Subject", MimeText::encodeHeader(draft.subject, 7));
    header("Date", rfc2822Date(date));
    // Strips what a Message-ID domain cannot carry: "ex ample.org" becomes "example.org".
    domain.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")));
    header("Message-ID", '<' + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
                             domain.toLatin1() + '>');
    if (!inReplyTo.isEmpty()) {
        header("In-Reply-To", inReplyTo);
        // References is the answered message's References followed by its Message-ID, or that
        // Message-ID alone.
        header("References", references.isEmpty() ? inReplyTo : references + ' ' + inReplyTo);
    }
    header("MIME-Version", "1.0");
    header("Content-Type", "text/plain; charset=UTF-8");
    QString text = draft.body;
    // CRLF and lone CR become LF first, so "a\r\nb\rc" turns into three lines and each line is
    // measured once.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QByteArray body = text.toUtf8();
    // Lines longer than mail allows go quoted-printable.
    bool longLine = false;
    // 998 bytes is RFC 5322's line limit without CRLF; a single longer line switches the whole
    // body to quoted-printable.
    for (const QByteArray& l : body.split('\n'))
        longLine = longLine || l.size() > 998;
    if (longLine) {
        header("Content-Transfer-Encoding", "quoted-printable");
        body = MimeText::encodeQuotedPrintable(body);
    } else {
        header("Content-Transfer-Encoding", "8bit");
    }
    // The blank line separates headers from body, and the message always ends with a line feed.
    out += '\n' + body;
    if (!out.endsWith('\n')) out += '\n';
    return out;
}

QUrl mailto(const EmailDraft& draft) {
    // Only addresses: a name still waiting for its address is left for the person to add in
    // the mail program, never written where an address goes.
    auto addresses = [](const std::vector<EmailRecipient>& list) {
        QStringList out;
        for (const auto& r : list)
            if (!r.address.isEmpty()) out.append(r.address);
        return out;
    };
    auto encoded = [](const QString& text) {
        // "@" stays literal and other reserved characters are percent-encoded, so the commas
        // joining Cc become "%2C" while the To addresses, encoded one by one, are joined with
        // literal commas.
        return QString::fromLatin1(QUrl::toPercentEncoding(text, "@"));
    };
    QStringList query;
    if (const QStringList cc = addresses(draft.cc); !cc.isEmpty())
        query.append(QStringLiteral("cc=") + encoded(cc.join(u',')));
    query.append(QStringLiteral("subject=") + encoded(draft.subject));
    query.append(QStringLiteral("body=") + encoded(draft.body));
    QStringList to;
    for (const QString& a : addresses(draft.to))
        to.append(encoded(a));
    return QUrl(QStringLiteral("mailto:") + to.join(u',') + u'?' + query.join(u'&'),
                QUrl::StrictMode);
}

// The look-ups read files and run on the thread pool. Each is a named task: g++ 12 mishandles
// lambda temporaries inside a co_await expression.

QCoro::Task<QStringList> accounts() {
    // msmtp's accounts send only through msmtp.
    const auto transport = Platform::find<MailTransport>();
    // Without a transport, or with one that is not msmtp, there are no accounts.
    if (!transport || transport->sender() != MailTransport::Sender::msmtp) co_return {};
    auto lookup = offThread([] { return MsmtpAccounts::addresses(); });
    co_return co_await std::move(lookup);
}

QCoro::Task<Delivery> send(EmailDraft draft) {
    auto& transport = Platform::get<MailTransport>();
    // Nothing can send: mailto drops recipients without an address and the person finishes in the
    // mail program.
    if (!transport.canSend()) {
        co_await handedOn(transport.compose(mailto(draft)));
        co_return Delivery::openedForSending;
    }
    // Draft fields are copied out so the off-thread lambda captures plain values only.
    const QString root = Maildir::defaultRoot();
    const auto replyTo = draft.replyToID;
    const QString chosen = draft.from;
    const bool msmtp = transport.sender() == MailTransport::Sender::msmtp;
    struct Prepared {
        QString from;
        std::optional<QString> unknownAccount;
        QByteArray inReplyTo;
        QByteArray references;
    };
    auto preparing = offThread([root, replyTo, chosen, msmtp] {
        Prepared p;
        const QStringList accounts = msmtp ? MsmtpAccounts::addresses() : QStringList();
        // No chosen account takes the first listed address, or stays empty when none is listed.
        p.from = chosen.isEmpty() ? accounts.value(0) : chosen;
        // Checked only when msmtp lists accounts, so with another transport any chosen sender
        // passes.
        if (!chosen.isEmpty() && !accounts.isEmpty() &&
            !MsmtpAccounts::matches(accounts, EmailRecipient::parse(chosen).address))
            p.unknownAccount = chosen;
        // The reply id must be decimal and found in the inbox to give In-Reply-To and References;
        // otherwise the draft goes out without them.
        if (replyTo && decimalInteger(*replyTo))
            if (auto entry = Maildir(root).find(*replyTo)) {
                p.inReplyTo = entry->messageID;
                p.references = entry->references;
            }
        return p;
    });
    const Prepared prepared = co_await std::move(preparing);
    // msmtp would send through its default account what no account of its own sends from.
    if (prepared.unknownAccount)
        throw ToolError::invalid(
            QStringLiteral("Nenhuma conta do msmtp envia como %1.").arg(*prepared.unknownAccount));
    const EmailRecipient sender = EmailRecipient::parse(prepared.from);
    // An empty sender is allowed: compose then writes no From and the envelope sender is empty.
    if (!prepared.from.isEmpty() && !sender.isValid())
        throw ToolError::invalid(
            QStringLiteral("Conta de envio sem e-mail válido: %1").arg(prepared.from));
    QByteArray message = compose(draft, prepared.from, Clock::shared().now(), prepared.inReplyTo,
                                 prepared.references);
    // The envelope sender is the account's bare address, not its display name.
    co_await sentOrKept(transport.send(message, sender.address), message, root, sender.address);
    co_return Delivery::sent;
}

QCoro::Task<void> open(EmailDraft draft) {
    co_await handedOn(Platform::get<MailTransport>().compose(mailto(draft)));
}

QCoro::Task<QList<EmailSummary>> recent(std::optional<QString> query, int limit) {
    const QString root = Maildir::defaultRoot();
    auto lookup = offThread([root, query, limit] {
        QList<EmailSummary> out;
        for (const auto& e : Maildir(root).entries()) {
            // Stops at limit matches, so at most limit message files are opened; an absent or
            // empty query matches every entry.
            if (out.size() >= limit) break;
            if (query && !query->isEmpty() && !e.sender.contains(*query, Qt::CaseInsensitive) &&
                !e.subject.contains(*query, Qt::CaseInsensitive))
                continue;
            QString snippet = clipped(readMessage(e.path).text, kRecentSnippet);
            // Tabs, CRs and line feeds become spaces so each snippet is one line.
            snippet.replace(QRegularExpression(QStringLiteral("[\\t\\r\\n]")), QStringLiteral(" "));
            out.append(EmailSummary{e.id, e.sender, e.subject, Maildir::dateText(e.date), snippet});
        }
        return out;
    });
    co_return co_await std::move(lookup);
}

QCoro::Task<std::optional<EmailSummary>> message(QString id) {
    // Checked before going off-thread, so a bad id costs no file access.
    if (!decimalInteger(id)) co_return std::nullopt;
    const QString root = Maildir::defaultRoot();
    auto lookup = offThread([root, id] { return summaryOf(root, id); });
    co_return co_await std::move(lookup);
}

} // namespace nolvea::MailBackend
