#pragma once

#include <QString>
#include <QStringList>

// The sending addresses of the person's msmtp configuration (~/.msmtprc, else
// $XDG_CONFIG_HOME/msmtp/config): each account's "from", in file order, the default account
// first, without repeats. Empty when there is no configuration.
namespace nolvea::MsmtpAccounts {

QStringList addresses();
QStringList parse(const QString& configuration);

// Whether one of the accounts sends as `address`: the same address in any case, or an
// account whose "from" is a wildcard pattern matching it, as msmtp itself chooses.
bool matches(const QStringList& accounts, const QString& address);

} // namespace nolvea::MsmtpAccounts
