/*
 * Checks ContactStore::matching, the name search under the contact tools, against one .vcf file
 * holding five cards. Each word of the query must begin some word of a card's name, and
 * punctuation splits words, but a name made only of punctuation is matched as a whole. The bounded
 * overload must return the same first result plus the full count.
 */
#include "agent/ContactStore.h"
#include "support/FileTree.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// Joins given and family name and trims, so a card with only one part has no stray space.
QStringList namesMatching(const ContactStore& store, const QString& query) {
    QStringList out;
    for (const ContactStore::Contact& c : store.matching(query))
        out << (c.givenName + u' ' + c.familyName).trimmed();
    return out;
}

TEST(ContactStore, MatchesEveryWordOfTheQueryAtTheStartOfAWordOfTheName) {
    // The contact folder lives under the test home directory.
    const QString root = test::home() + "/contatos";
    test::writeFile(root + "/agenda.vcf",
                    "BEGIN:VCARD\nVERSION:3.0\nN:;.;;;\nEND:VCARD\n"
                    "BEGIN:VCARD\nVERSION:3.0\nN:;...;;;\nEND:VCARD\n"
                    "BEGIN:VCARD\nVERSION:3.0\nN:Silva;Ana;;;\nEND:VCARD\n"
                    "BEGIN:VCARD\nVERSION:3.0\nN:Souza;Ana Maria;;;\nEND:VCARD\n"
                    "BEGIN:VCARD\nVERSION:3.0\nFN:Dr. Zeca\nEND:VCARD\n");
    const ContactStore store(root);
    const struct {
        QString query;
        QStringList names;
    } cases[] = {
        // A name of punctuation alone is found by itself.
        {".", {".", "..."}},
        {"...", {"..."}},
        {"ana", {"Ana Maria Souza", "Ana Silva"}},
        {"Silva, Ana", {"Ana Silva"}},
        {"a.silva", {"Ana Silva"}},
        {"ANA\tmar", {"Ana Maria Souza"}},
        {"dr.", {"Dr. Zeca"}},
        {",", {}},
        {" \t ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(namesMatching(store, c.query), c.names);
        // Bounded, the same order: the first, and how many there are.
        int total = -1;
        // Asks for one result; total receives the count of all matches and starts at -1, so an
        // untouched value fails.
        const auto first = store.matching(c.query, 1, total);
        EXPECT_EQ(total, c.names.size());
        ASSERT_EQ(first.size(), std::min<qsizetype>(1, c.names.size()));
        if (!first.isEmpty())
            EXPECT_EQ((first[0].givenName + u' ' + first[0].familyName).trimmed(), c.names[0]);
    }
}

} // namespace
