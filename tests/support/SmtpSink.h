#pragma once

#include "agent/MailMessage.h"
#include "support/ChildProcess.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace nolvea::test {

// A mail server on a free loopback port (Python's aiosmtpd, tests/helpers/smtp_sink.py) that
// keeps each message it takes in `folder`, its envelope's sender and recipients in the headers
// X-Envelope-From and X-Envelope-To.
class SmtpSink {
public:
    explicit SmtpSink(const QString& folder);
    ~SmtpSink();

    // Waits for the port the sink listens on; 0 when it never did.
    int port();
    // The messages taken so far, in order.
    QList<MailMessage> received() const;

private:
    QString m_folder;
    std::unique_ptr<ChildProcess> m_child;
    QByteArray m_out;
};

} // namespace nolvea::test
