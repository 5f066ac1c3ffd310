#pragma once

#include "speech/MailLookUp.h"

namespace nolvea {

// The contacts and the mail of this computer.
class DesktopMailLookUp final : public MailLookUp {
public:
    QCoro::Task<std::vector<EmailRecipient>>
    recipients(std::vector<EmailRecipient> recipients) override;
    QCoro::Task<QStringList> accounts() override;
    QCoro::Task<std::optional<EmailSummary>> message(QString id) override;
};

} // namespace nolvea
