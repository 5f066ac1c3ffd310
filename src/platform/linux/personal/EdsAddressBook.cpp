/*
 * Searches the enabled Evolution Data Server address books for contacts whose names begin with
 * every word of a query. It gives how many match in all, plus the first few. matching splits the
 * name into words and builds one query string. It orders the books with the default first and the
 * rest by name, then hands them to the session's gather under one deadline, with readBook reading
 * each book. readBook uses a sorted cursor where the book supports one and falls back to a uid
 * list otherwise. A shared atomic budget keeps later books from fetching contacts the list no
 * longer needs, and books left silent are reported by name as unread.
 */
#include "platform/linux/personal/EdsAddressBook.h"

#include "platform/PersonalDataError.h"
#include "platform/linux/personal/EdsSession.h"
#include "support/PeerText.h"
#include "support/PersonName.h"

#include <libebook/libebook.h>
#include <libedataserver/libedataserver.h>

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <cctype>

namespace nolvea {

namespace {

// A null C string from libebook becomes an empty QString, so missing fields read as empty.
QString text(const char* value) {
    return QString::fromUtf8(value ? value : "");
}

// The values of one kind of field (phones, e-mails) as stored, in order.
QStringList values(EContact* contact, EContactField field) {
    QStringList out;
    GList* attributes = e_contact_get_attributes(contact, field);
    for (GList* a = attributes; a; a = a->next) {
        gchar* value = e_vcard_attribute_get_value(static_cast<EVCardAttribute*>(a->data));
        // Empty values are skipped, so a blank phone or e-mail field adds nothing; g_free accepts
        // the null case.
        if (value && *value) out.append(QString::fromUtf8(value));
        g_free(value);
    }
    g_list_free_full(attributes, reinterpret_cast<GDestroyNotify>(e_vcard_attribute_free));
    return out;
}

// A word as a regular expression that matches it literally.
QByteArray literal(const QString& word) {
    QByteArray out;
    for (const char c : word.toUtf8()) {
        // Every ASCII byte that is not a letter or digit gets a backslash, while bytes with the
        // high bit set pass through unchanged, since they are parts of multi-byte UTF-8
        // characters. For example, o'brien becomes o\'brien.
        if (!(c & 0x80) && !std::isalnum(static_cast<unsigned char>(c))) out += '\\';
        out += c;
    }
    return out;
}

// The store's own search: every word begins a word of one of the names. The plain "contains"
// test narrows with the store's indexes; the pattern, on names folded as ours are, keeps only
// what begins a word, so the store counts what the tool would list.
QByteArray query(const QStringList& words) {
    std::vector<EBookQuery*> each;
    const EContactField fields[] = {E_CONTACT_FULL_NAME, E_CONTACT_GIVEN_NAME,
                                    E_CONTACT_FAMILY_NAME};
    for (const QString& w : words) {
        const QByteArray word = w.toUtf8();
        // The pattern anchors the word at the start of a name or just after a non-alphanumeric
        // character. For example, "an" passes on "ana" and "mary-ann" but not on "jordan",
        // although the contains test alone would accept all three.
        const QByteArray pattern = "(^|[^[:alnum:]])" + literal(w);
        std::vector<EBookQuery*> contains;
        std::vector<EBookQuery*> begins;
        for (const EContactField f : fields) {
            contains.push_back(e_book_query_field_test(f, E_BOOK_QUERY_CONTAINS, word.constData()));
            begins.push_back(
                e_book_query_field_test(f, E_BOOK_QUERY_REGEX_NORMAL, pattern.constData()));
        }
        // Per word, the contains test and the pattern must each hold on one of the three fields,
        // not necessarily the same one. TRUE hands the sub-queries to the combined query, so only
        // `all` is released at the end.
        each.push_back(e_book_query_or(int(contains.size()), contains.data(), TRUE));
        each.push_back(e_book_query_or(int(begins.size()), begins.data(), TRUE));
    }
    // With three words, `all` is the AND of six ORs of three field tests each.
    EBookQuery* all = e_book_query_and(int(each.size()), each.data(), TRUE);
    gchar* sexp = e_book_query_to_string(all);
    const QByteArray out(sexp);
    g_free(sexp);
    e_book_query_unref(all);
    return out;
}

AddressBook::Contact contactOf(EContact* contact) {
    AddressBook::Contact c;
    c.givenName =
        text(static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_GIVEN_NAME)));
    c.familyName =
        text(static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_FAMILY_NAME)));
    // When neither given nor family name is set, the full name goes into givenName, so the contact
    // still has a name to show.
    if (c.givenName.isEmpty() && c.familyName.isEmpty())
        c.givenName =
            text(static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_FULL_NAME)));
    c.phones = values(contact, E_CONTACT_TEL);
    c.emails = values(contact, E_CONTACT_EMAIL);
    return c;
}

// How many contacts of one book match, and the first `wanted` of them, by name. A cursor
// reads only those; a book that offers none gives its matches' ids, and the first are read
// one by one. Returns false when the book does not answer.
bool readBook(EBookClient* book, const QByteArray& sexp, int wanted, AddressBook::Matches& into,
              GCancellable* cancel, GError** error) {
    // Matches are sorted by family name, then by given name, both ascending.
    const EContactField order[] = {E_CONTACT_FAMILY_NAME, E_CONTACT_GIVEN_NAME};
    const EBookCursorSortType ascending[] = {E_BOOK_CURSOR_SORT_ASCENDING,
                                             E_BOOK_CURSOR_SORT_ASCENDING};
    EBookClientCursor* cursor = nullptr;
    if (e_book_client_get_cursor_sync(book, sexp.constData(), order, ascending, 2, &cursor, cancel,
                                      error)) {
        // The cursor's total counts every match, however few are fetched.
        into.total += e_book_client_cursor_get_total(cursor);
        GSList* found = nullptr;
        bool read = true;
        // With no budget left, the cursor is still opened for its total, but nothing is fetched
        // and read stays true.
        if (wanted > 0)
            read = e_book_client_cursor_step_sync(cursor, E_BOOK_CURSOR_STEP_FETCH,
                                                  E_BOOK_CURSOR_ORIGIN_BEGIN, wanted, &found,
                                                  cancel, error) >= 0;
        for (GSList* item = found; item; item = item->next)
            into.first.push_back(contactOf(E_CONTACT(item->data)));
        g_slist_free_full(found, g_object_unref);
        g_object_unref(cursor);
        return read;
    }
    // Any failure other than missing cursor support ends here with error set for the caller; only
    // NOT_SUPPORTED switches to the uid list.
    if (!g_error_matches(*error, E_CLIENT_ERROR, E_CLIENT_ERROR_NOT_SUPPORTED)) return false;
    g_clear_error(error);
    GSList* uids = nullptr;
    if (!e_book_client_get_contacts_uids_sync(book, sexp.constData(), &uids, cancel, error))
        return false;
    // In this path the total is the length of the full uid list. Contacts are then fetched one
    // call each, in uid-list order rather than by name, until `wanted` are taken.
    into.total += int(g_slist_length(uids));
    int taken = 0;
    for (GSList* uid = uids; uid && taken < wanted; uid = uid->next) {
        EContact* contact = nullptr;
        // Per-contact errors are not collected, and a contact that fails to load does not count
        // toward `wanted`.
        if (!e_book_client_get_contact_sync(book, static_cast<const char*>(uid->data), &contact,
                                            cancel, nullptr))
            continue; // removed meanwhile
        into.first.push_back(contactOf(contact));
        g_object_unref(contact);
        ++taken;
    }
    g_slist_free_full(uids, g_free);
    return true;
}

} // namespace

EdsAddressBook::EdsAddressBook(std::shared_ptr<EdsSession> session)
    : m_session(std::move(session)) {}

QCoro::Task<bool> EdsAddressBook::isAvailable() {
    // Availability is whether the session opens before its deadline.
    return m_session->open(m_session->deadline());
}

QCoro::Task<AddressBook::Matches> EdsAddressBook::matching(QString name, int limit) {
    const QStringList words = PersonName::words(name);
    // A name with no words gives empty Matches without touching the session.
    if (words.isEmpty()) co_return {};
    // One deadline covers readiness, the default-book lookup and every book's read.
    const auto by = m_session->deadline();
    co_await m_session->ready(by);
    std::vector<EdsSession::Source> books;
    for (const auto& s : m_session->sources())
        if (s.addressBook && s.enabled) books.push_back(s);
    EdsSession* session = m_session.get();
    const QByteArray sexp = query(words);
    // The default address book first, then the others by name.
    auto ordering = session->run(
        [](ESourceRegistry* registry, GCancellable*) {
            // With no default address book, first is empty and no book is put ahead of the others.
            ESource* preferred = e_source_registry_ref_default_address_book(registry);
            const QString first = text(preferred ? e_source_get_uid(preferred) : nullptr);
            g_clear_object(&preferred);
            return first;
        },
        by);
    // If the lookup gives no answer, the books are ordered by name alone.
    const QString first = (co_await std::move(ordering)).value_or(QString());
    // stable_sort keeps registry order among books whose names compare equal. For example, a
    // default "Work" with others "Family" and "Anna" gives Work, Anna, Family.
    std::stable_sort(books.begin(), books.end(), [&](const auto& a, const auto& b) {
        if ((a.uid == first) != (b.uid == first)) return a.uid == first;
        return a.name.localeAwareCompare(b.name) < 0;
    });
    // Each book reads no more than the list still lacks; how many there are, it only counts.
    auto wanted = std::make_shared<std::atomic<int>>(limit);
    auto asking = session->gather<Matches>(
        books, by, [session, sexp, wanted](const EdsSession::Source& book, GCancellable* cancel) {
            EClient* client = session->client(book.uid, EdsSession::contacts, cancel);
            Matches part;
            GError* error = nullptr;
            // The budget can fall below zero once fetches overshoot; max clamps it so readBook
            // then only counts.
            if (!readBook(E_BOOK_CLIENT(client), sexp, std::max(0, wanted->load()), part, cancel,
                          &error)) {
                const QString why = PeerText::fromUtf8(error ? error->message : "");
                g_clear_error(&error);
                // A failing book is forgotten by the session before storeFailed is thrown with the
                // store's message.
                session->forget(book.uid);
                throw PersonalDataError(PersonalDataError::Kind::storeFailed, why);
            }
            *wanted -= int(part.first.size());
            return part;
        });
    auto gathered = co_await std::move(asking);
    Matches out;
    // Answered books are merged in sorted order. Totals add up in full, and contacts are appended
    // only until limit is reached. For example, with limit 5 and two books giving 4 and 3 contacts
    // out of totals 40 and 12, the result has total 52 and contacts 4 plus 1.
    for (auto& [book, part] : gathered.answered) {
        out.consulted.append(book.name);
        out.total += part.total;
        for (auto& c : part.first)
            if (int(out.first.size()) < limit) out.first.push_back(std::move(c));
    }
    // Books that gave no answer are named in unread, and their matches are absent from total.
    for (const auto& book : gathered.silent)
        out.unread.append(book.name);
    co_return out;
}

} // namespace nolvea
