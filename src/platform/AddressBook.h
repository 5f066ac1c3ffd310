#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <vector>

namespace nolvea {

// The person's contacts, where the desktop keeps them. Every call resumes on the caller's
// thread and never holds it up; failures throw an `Error` with the words for the person
// (`PersonalDataError` from the desktop's store).
class AddressBook {
public:
    struct Contact {
        QString givenName;
        QString familyName;
        QStringList phones; // as stored
        QStringList emails;

        bool operator==(const Contact&) const = default;
    };

    virtual ~AddressBook() = default;

    // The first of the contacts found, how many were found in all, and the address books that
    // answered and those that did not answer in time (by name).
    struct Matches {
        std::vector<Contact> first;
        int total = 0;
        QStringList consulted;
        QStringList unread;
    };

    // Whether the store can be used; asked before anything else.
    virtual QCoro::Task<bool> isAvailable() = 0;
    // The contacts of every enabled address book whose names hold, for every word of `name`,
    // a word that begins with it (case and accents aside), in the store's order: at most
    // `limit` of them are read; the others are only counted. Throws when the store itself
    // does not answer.
    virtual QCoro::Task<Matches> matching(QString name, int limit) = 0;
};

} // namespace nolvea
