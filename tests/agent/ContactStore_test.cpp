#include "agent/ContactStore.h"
#include "support/FileTree.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace nolvea;

namespace {

QStringList namesMatching(const ContactStore& store, const QString& query) {
    QStringList out;
    for (const ContactStore::Contact& c : store.matching(query))
        out << (c.givenName + u' ' + c.familyName).trimmed();
    return out;
}

TEST(ContactStore, MatchesEveryWordOfTheQueryAtTheStartOfAWordOfTheName) {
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
    for (const auto& c : cases)
        EXPECT_EQ(namesMatching(store, c.query), c.names) << c.query.toStdString();
}

} // namespace
