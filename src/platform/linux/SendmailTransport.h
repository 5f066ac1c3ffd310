#pragma once

#include "platform/MailTransport.h"

#include <QStringList>

#include <chrono>

namespace nolvea {

// msmtp found on PATH, else sendmail on PATH or in the usual system folders (a sendmail that is
// msmtp under another name counts as msmtp); xdg-email on PATH. Each runs without a shell,
// with a time limit.
class SendmailTransport final : public MailTransport {
public:
    static constexpr std::chrono::seconds kTimeLimit{45};

    // `extraFolders` are searched after PATH for sendmail.
    explicit SendmailTransport(QStringList extraFolders = {QStringLiteral("/usr/sbin"),
                                                           QStringLiteral("/usr/lib")});

    Sender sender() const override;
    QCoro::Task<void> send(QByteArray message, QString from) override;
    QCoro::Task<void> compose(QUrl mailto) override;

private:
    struct Program {
        Sender kind = Sender::none;
        QString path;
    };
    Program program() const;

    QStringList m_extraFolders;
};

} // namespace nolvea
