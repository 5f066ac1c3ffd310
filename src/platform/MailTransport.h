#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

namespace nolvea {

// How mail leaves this computer: msmtp when it is installed, else a sendmail program, otherwise
// the desktop's mail program with a new message to finish.
class MailTransport {
public:
    // What sends: msmtp's accounts mean something only when msmtp itself sends.
    enum class Sender { none, msmtp, sendmail };

    virtual ~MailTransport() = default;

    virtual Sender sender() const = 0;
    bool canSend() const { return sender() != Sender::none; }
    // Hands a whole RFC 5322 message to the program (`-t -oi`), which takes the recipients
    // from its headers. A non-empty `from` is the envelope sender (`-f`), by which msmtp picks
    // the account that sends. Throws `MailTransportError` with the program's complaint.
    virtual QCoro::Task<void> send(QByteArray message, QString from) = 0;
    // Opens a new message for a mailto address in the desktop's mail program. Throws
    // `MailTransportError` when there is none or it fails.
    virtual QCoro::Task<void> compose(QUrl mailto) = 0;
};

} // namespace nolvea
