/*
 * Reads the vCard files of one folder and turns each VCARD component into a Contact with names,
 * phones and e-mail addresses. Every query goes through eachContact, which lists the card files in
 * name order, reads each under a size cap and hands each parsed card to a callback. all sorts by a
 * folded "given family" key, the bounded matching keeps a sorted window while counting every
 * match, and the plain matching filters what all returns.
 */
#include "agent/ContactStore.h"

#include "agent/ICalendar.h"
#include "core/AppPaths.h"
#include "support/OwnFile.h"
#include "support/PersonName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace nolvea {

namespace {

// Past this, a file is no address book another program meant: it is passed over.
constexpr qint64 kMaxCardFileBytes = 256 * 1024 * 1024;

// Splits at ";" not preceded by a backslash, unescaping each piece.
QStringList structured(const QString& value) {
    QStringList pieces;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash travels with the character after it, so "a\;b" stays one piece and removing
        // the backslash is left to ICalendar::unescape; a lone backslash at the very end is kept
        // as is.
        if (value[i] == u'\\' && i + 1 < value.size()) {
            current += value[i];
            current += value[++i];
        } else if (value[i] == u';') {
            pieces.append(ICalendar::unescape(current));
            current.clear();
        } else {
            current += value[i];
        }
    }
    // The last piece is always added: "a;b;" gives "a", "b" and "", and an empty value gives one
    // empty piece.
    pieces.append(ICalendar::unescape(current));
    return pieces;
}

// Old cards (vCard 2.1) may carry quoted-printable text in another charset.
QString decoded(const ICalendar::Property& p) {
    if (p.params.value(QStringLiteral("ENCODING")).toUpper() != QLatin1String("QUOTED-PRINTABLE"))
        return p.value;
    QByteArray bytes;
    const QByteArray raw = p.value.toLatin1();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // "=41" becomes the single byte 0x41; an "=" not followed by two hex digits, or among the
        // last two characters, is copied as is.
        if (raw[i] == '=' && i + 2 < raw.size()) {
            bool ok = false;
            const int byte = raw.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                bytes += char(byte);
                i += 2;
                continue;
            }
        }
        bytes += raw[i];
    }
    const QString charset = p.params.value(QStringLiteral("CHARSET"), QStringLiteral("UTF-8"));
    QStringDecoder decoder(charset.toLatin1().constData());
    // An unknown CHARSET name falls back to Latin-1; without CHARSET the bytes are read as UTF-8.
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Latin1);
    return decoder.decode(bytes);
}

ContactStore::Contact contactFrom(const ICalendar::Component& card) {
    ContactStore::Contact c;
    QString formatted;
    bool hasName = false;
    for (const auto& raw : card.properties) {
        ICalendar::Property p = raw;
        // Drops a group prefix: "item1.EMAIL" becomes "EMAIL", and a name without a dot stays
        // whole.
        p.name = p.name.section(u'.', -1); // "item1.EMAIL"
        const QString value = decoded(p);
        if (p.name == QLatin1String("N")) {
            const QStringList parts = structured(value);
            // N is family;given;... and missing parts come back empty, so "Doe" alone gives family
            // "Doe" and no given name; a later N replaces an earlier one.
            c.familyName = parts.value(0).trimmed();
            c.givenName = parts.value(1).trimmed();
            hasName = !c.familyName.isEmpty() || !c.givenName.isEmpty();
        } else if (p.name == QLatin1String("FN")) {
            formatted = ICalendar::unescape(value).trimmed();
        } else if (p.name == QLatin1String("TEL")) {
            QString tel = ICalendar::unescape(value).trimmed();
            // A "tel:" prefix is cut in any case and an empty number is not kept; phones and
            // addresses accumulate in card order.
            if (tel.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) tel = tel.mid(4);
            if (!tel.isEmpty()) c.phones.append(tel);
        } else if (p.name == QLatin1String("EMAIL")) {
            QString mail = ICalendar::unescape(value).trimmed();
            if (mail.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) mail = mail.mid(7);
            if (!mail.isEmpty()) c.emails.append(mail);
        }
    }
    // FN counts only when no N gave a non-empty name; it goes into givenName so sorting and
    // matching still see it.
    if (!hasName) c.givenName = formatted; // a card with only a formatted name
    return c;
}

} // namespace

QString ContactStore::defaultRoot() {
    return AppPaths::file(QStringLiteral("contatos"));
}

ContactStore::ContactStore(QString root)
    : m_root(std::move(root)) {}

bool ContactStore::hasAccess() const {
    if (!QDir().mkpath(m_root)) return false;
    const QFileInfo info(m_root);
    return info.isDir() && info.isReadable();
}

QString ContactStore::folded(const QString& text) {
    return PersonName::folded(text);
}

void ContactStore::eachContact(const std::function<void(Contact)>& visit) const {
    const auto files =
        QDir(m_root).entryInfoList({QStringLiteral("*.vcf"), QStringLiteral("*.vcard")},
                                   QDir::Files | QDir::Readable, QDir::Name);
    // Only readable regular files are listed, by file name, so cards arrive in file-name order and
    // then in their order within each file.
    for (const QFileInfo& file : files) {
        // Never waits on what stands at the path: a named pipe there would hold the reading.
        const OwnFileRead read = readOwnFile(file.filePath(), kMaxCardFileBytes);
        // A file whose read fails is skipped, and nothing is reported.
        if (!read.ok()) continue;
        for (const auto& card : ICalendar::parse(read.bytes))
            if (card.name == QLatin1String("VCARD")) visit(contactFrom(card));
    }
}

QList<ContactStore::Contact> ContactStore::all() const {
    QList<std::pair<QString, Contact>> found;
    eachContact([&](Contact c) { found.append({folded(c.givenName + u' ' + c.familyName), c}); });
    // stable_sort keeps file order among equal keys, such as two cards that both fold to "ana
    // lima".
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Contact> out;
    for (auto& f : found)
        out.append(std::move(f.second));
    return out;
}

QList<ContactStore::Contact> ContactStore::matching(const QString& name, int limit,
                                                    int& total) const {
    // The first `limit` by name, in the order of `all`: ties keep the order of the files.
    struct Kept {
        QString key;
        qsizetype seen;
        Contact contact;
    };
    // Kept sorted by key, then by seen, the arrival index among matches, which gives the order of
    // all.
    std::vector<Kept> kept;
    total = 0;
    eachContact([&](Contact c) {
        if (!PersonName::matches(c.givenName + u' ' + c.familyName, name)) return;
        Kept k{folded(c.givenName + u' ' + c.familyName), total++, std::move(c)};
        const auto at =
            std::upper_bound(kept.begin(), kept.end(), k, [](const Kept& a, const Kept& b) {
                return a.key < b.key || (a.key == b.key && a.seen < b.seen);
            });
        // With limit 2 and keys "b", "a", "c": "b" gives [b], "a" gives [a, b], "c" lands at
        // position 2 and is dropped, and total ends at 3. With limit 0 nothing is kept.
        if (at - kept.begin() >= limit) return;
        kept.insert(at, std::move(k));
        if (qsizetype(kept.size()) > limit) kept.pop_back();
    });
    QList<Contact> out;
    for (auto& k : kept)
        out.append(std::move(k.contact));
    return out;
}

// Sorts every contact and then filters, so the order is the bounded overload's without a limit.
QList<ContactStore::Contact> ContactStore::matching(const QString& name) const {
    QList<Contact> out;
    for (const Contact& c : all())
        if (PersonName::matches(c.givenName + u' ' + c.familyName, name)) out.append(c);
    return out;
}

} // namespace nolvea
