#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace nolvea {

// The person's contacts: vCard files (*.vcf, one or more cards each) in <data>/contatos.
class ContactStore {
public:
    struct Contact {
        QString givenName;
        QString familyName;
        QStringList phones; // as written in the card
        QStringList emails;

        bool operator==(const Contact&) const = default;
    };

    // <data>/contatos
    static QString defaultRoot();

    explicit ContactStore(QString root = defaultRoot());

    // Access means the folder exists (it is made when missing) and can be read.
    bool hasAccess() const;

    // Every card, sorted by given and family name.
    QList<Contact> all() const;
    // The contacts whose given and family names hold, for every word of `name`, a word that
    // begins with it; case and accents do not count.
    QList<Contact> matching(const QString& name) const;
    // The same, at most `limit` of them, in that order; `total` is how many there are. Holds
    // no more than `limit` contacts at any time, whatever the folder holds.
    QList<Contact> matching(const QString& name, int limit, int& total) const;

    // Lower case without accents, for comparing names.
    static QString folded(const QString& text);

private:
    // Every card of the folder's files, file by file in name order.
    void eachContact(const std::function<void(Contact)>& visit) const;

    QString m_root;
};

} // namespace nolvea
