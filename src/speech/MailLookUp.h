#pragma once

#include "core/EmailRecipient.h"
#include "core/EmailSummary.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace nolvea {

// What an e-mail confirmation card looks up while it is shown.
class MailLookUp {
public:
    virtual ~MailLookUp() = default;

    // The recipients with the addresses found for them.
    virtual QCoro::Task<std::vector<EmailRecipient>>
    recipients(std::vector<EmailRecipient> recipients) = 0;
    // The accounts a message may be sent from.
    virtual QCoro::Task<QStringList> accounts() = 0;
    // The message with that id, or nothing.
    virtual QCoro::Task<std::optional<EmailSummary>> message(QString id) = 0;
};

} // namespace nolvea
