#include "platform/linux/personal/EdsAddressBook.h"

#include "platform/PersonalDataError.h"
#include "platform/linux/personal/EdsSession.h"
#include "support/PersonName.h"

#include <libebook/libebook.h>
#include <libedataserver/libedataserver.h>

#include <QDebug>

#include <algorithm>

namespace nolvea {

namespace {

QString text(const char* value) {
    return QString::fromUtf8(value ? value : "");
}

// The values of one kind of field (phones, e-mails) as stored, in order.
QStringList values(EContact* contact, EContactField field) {
    QStringList out;
    GList* attributes = e_contact_get_attributes(contact, field);
    for (GList* a = attributes; a; a = a->next) {
        gchar* value = e_vcard_attribute_get_value(static_cast<EVCardAttribute*>(a->data));
        if (value && *value) out.append(QString::fromUtf8(value));
        g_free(value);
    }
    g_list_free_full(attributes, reinterpret_cast<GDestroyNotify>(e_vcard_attribute_free));
    return out;
}

// The store's own search for contacts holding every word anywhere in a name; the word rule
// itself is applied to what it finds.
QByteArray query(const QStringList& words) {
    std::vector<EBookQuery*> each;
    for (const QString& w : words) {
        const QByteArray word = w.toUtf8();
        each.push_back(e_book_query_orv(
            e_book_query_field_test(E_CONTACT_FULL_NAME, E_BOOK_QUERY_CONTAINS, word.constData()),
            e_book_query_field_test(E_CONTACT_GIVEN_NAME, E_BOOK_QUERY_CONTAINS, word.constData()),
            e_book_query_field_test(E_CONTACT_FAMILY_NAME, E_BOOK_QUERY_CONTAINS, word.constData()),
            nullptr));
    }
    EBookQuery* all = e_book_query_and(int(each.size()), each.data(), TRUE);
    gchar* sexp = e_book_query_to_string(all);
    const QByteArray out(sexp);
    g_free(sexp);
    e_book_query_unref(all);
    return out;
}

} // namespace

EdsAddressBook::EdsAddressBook(std::shared_ptr<EdsSession> session)
    : m_session(std::move(session)) {}

QCoro::Task<bool> EdsAddressBook::isAvailable() {
    return m_session->open();
}

QCoro::Task<std::vector<AddressBook::Contact>> EdsAddressBook::matching(QString name) {
    const QStringList words = PersonName::words(name);
    if (words.isEmpty()) co_return {};
    co_await m_session->ready();
    std::vector<EdsSession::Source> books;
    for (const auto& s : m_session->sources())
        if (s.addressBook && s.enabled) books.push_back(s);
    EdsSession* session = m_session.get();
    const QByteArray sexp = query(words);
    auto reading = m_session->run([session, books, sexp, name](ESourceRegistry* registry,
                                                               GCancellable* cancel) mutable {
        // The default address book first, then the others by name.
        ESource* preferred = e_source_registry_ref_default_address_book(registry);
        const QString first = text(preferred ? e_source_get_uid(preferred) : nullptr);
        g_clear_object(&preferred);
        std::stable_sort(books.begin(), books.end(), [&](const auto& a, const auto& b) {
            if ((a.uid == first) != (b.uid == first)) return a.uid == first;
            return a.name.localeAwareCompare(b.name) < 0;
        });
        std::vector<Contact> out;
        for (const auto& book : books) {
            GSList* found = nullptr;
            GError* error = nullptr;
            try {
                EClient* client = session->client(book.uid, EdsSession::contacts);
                if (!e_book_client_get_contacts_sync(E_BOOK_CLIENT(client), sexp.constData(),
                                                     &found, cancel, &error)) {
                    qInfo() << "Catálogo" << book.name << "sem resposta:" << error->message;
                    g_clear_error(&error);
                    session->forget(book.uid);
                    continue;
                }
            } catch (const PersonalDataError& e) {
                qInfo() << "Catálogo" << book.name << "sem resposta:" << e.detail();
                continue;
            }
            for (GSList* item = found; item; item = item->next) {
                auto* contact = E_CONTACT(item->data);
                Contact c;
                c.givenName = text(
                    static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_GIVEN_NAME)));
                c.familyName = text(
                    static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_FAMILY_NAME)));
                const QString full = text(
                    static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_FULL_NAME)));
                if (c.givenName.isEmpty() && c.familyName.isEmpty()) c.givenName = full;
                if (!PersonName::matches(c.givenName + u' ' + c.familyName + u' ' + full, name))
                    continue;
                c.phones = values(contact, E_CONTACT_TEL);
                c.emails = values(contact, E_CONTACT_EMAIL);
                out.push_back(std::move(c));
            }
            g_slist_free_full(found, g_object_unref);
        }
        return out;
    });
    co_return co_await std::move(reading);
}

} // namespace nolvea
