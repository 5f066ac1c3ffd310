#pragma once

#include "core/EmailRecipient.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <vector>

// Recipient names turned into addresses from the person's contacts (PersonalData). Never
// fails: a store that cannot be read, or did not answer, finds nobody and says why.
namespace nolvea::ContactsLookup {

struct Match {
    QString name; // given and family name, trimmed
    QStringList emails;

    bool operator==(const Match&) const = default;
};

struct Found {
    QList<Match> matches;
    // Why some or all of the contacts could not be read; empty when all were.
    QString unread;
};

// The contacts matching `name` that have an address, in the store's order.
QCoro::Task<Found> emails(QString name);

// The recipients in order: one without a valid address but with a name gets the first
// matching contact's name, its first address, and all its addresses as alternatives; one
// found nowhere while some contacts could not be read carries the reason (`unsearched`).
QCoro::Task<std::vector<EmailRecipient>> resolve(std::vector<EmailRecipient> recipients);

} // namespace nolvea::ContactsLookup
