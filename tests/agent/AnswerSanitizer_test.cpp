/*
 * Feeds `AnswerSanitizer::clean` a table of answers and checks the exact text it returns: links
 * after a label or on some hosts, ID labels with their values and long hexadecimal or digit runs
 * are removed, lines left with only a label are dropped, and spacing around punctuation is tidied.
 * A further table checks the length cut, counted in whole characters rather than code points, with
 * "…" added when text is cut.
 */
#include "agent/AnswerSanitizer.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using nolvea::AnswerSanitizer::clean;

TEST(AnswerSanitizer, RemovesLinksIdsAndCodes) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A bare example.com link stays, but it goes after "Link:" or "web link:"; the Google
    // document, Drive and mail links go anywhere. A 16-character hexadecimal or digit run goes, a
    // 15-character one stays. An e-mail address in angle brackets stays unless it follows
    // "message-id", and "(id 2024)" goes with its parentheses while "(nota)" stays.
    const Case cases[] = {
        {"Link: https://example.com/a?b=1", ""},
        {"Veja o web link: http://x.org/p aqui.", "Veja o aqui."},
        {"Enviei o e-mail (ID: 0123456789abcdef).", "Enviei o e-mail."},
        {"Abra (https://docs.google.com/document/d/abc ) agora", "Abra agora"},
        {"Arquivo em https://drive.google.com/file/x e https://mail.google.com/mail/u/0/#inbox.",
         "Arquivo em e"},
        {"Outro site https://example.com/x fica.", "Outro site https://example.com/x fica."},
        {"Mensagem message id: 18c2f3a4b5 recebida", "Mensagem recebida"},
        {"thread-id=ab1234 e msg_id 99zz", "e"},
        {"id abc123 fica: o dígito precisa de três depois",
         "id abc123 fica: o dígito precisa de três depois"},
        {"Código ABCDEF0123456789 removido", "Código removido"},
        {"Mantém abcdef012345678 (15)", "Mantém abcdef012345678 (15)"},
        {"Número 1234567890123456 longo", "Número longo"},
        {"Resumo:\n- Link:\nfim", "Resumo:\nfim"},
        {"• ID:\nnada", "nada"},
        {"a  \t b , c ; d .", "a b, c; d."},
        {"linha 1   \nlinha 2  ", "linha 1\nlinha 2"},
        {"Sem nada a mudar.", "Sem nada a mudar."},
        {"Idade 2024 é um ano", "Idade 2024 é um ano"},
        {"Achei o e-mail do Pedro (ID 1234, message-id <proposta@cliente.com>): segue a proposta.",
         "Achei o e-mail do Pedro: segue a proposta."},
        {"Achei o e-mail do Pedro, message-id <proposta@cliente.com>: segue.",
         "Achei o e-mail do Pedro: segue."},
        {"Respondi (Message-ID: <a1@b.org>).", "Respondi."},
        {"Escreva para <ana@cliente.com> amanhã.", "Escreva para <ana@cliente.com> amanhã."},
        {"Veja (id 2024) e (nota)", "Veja e (nota)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(clean(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

TEST(AnswerSanitizer, NeverLeavesDoubleSpacesOrSpacesBeforePunctuation) {
    const QString out = clean(QStringLiteral(
        "Pronto ,  enviei (id: a1b2c3d4) para ana . Veja link: https://x.y/z ;\n  fim  \n"));
    EXPECT_FALSE(out.contains(QStringLiteral("  ")));
    for (const char* p : {" ,", " .", " ;", " :", " \n"})
        EXPECT_FALSE(out.contains(QString::fromUtf8(p))) << p;
    // The space at the start of " fim" stays: only spaces before a line break are removed, not
    // after it.
    EXPECT_EQ(out, QStringLiteral("Pronto, enviei para ana. Veja;\n fim"));
}

// An answer longer than anyone reads or listens to is cut at a whole character, with "…".
TEST(AnswerSanitizer, CutsAnOverlongAnswerAtAWholeCharacter) {
    using nolvea::AnswerSanitizer::kMaxCharacters;
    // The emoji counts as a single character, so a cut never splits it.
    const QString family =
        QStringLiteral("👨‍👩‍👧");         // one character of five code points
    const QString accent = QStringLiteral("e\u0301"); // "é" as a letter and its accent
    // (Letters outside hexadecimal: long hexadecimal runs are removed as codes.)
    struct Case {
        const char* what;
        QString in;
        QString out;
    };
    // A letter with its combining accent and the emoji each count as one character. With the last
    // kept character a space, the cut drops the spaces before adding "…". Fifty megabytes of
    // input, plain or emoji, are cut the same way as one character past the limit.
    const Case cases[] = {
        {"at the limit", QString(kMaxCharacters, u'o'), QString(kMaxCharacters, u'o')},
        {"one past it", QString(kMaxCharacters + 1, u'o'),
         QString(kMaxCharacters, u'o') + QStringLiteral("…")},
        {"an accent at the cut", QString(kMaxCharacters - 1, u'o') + accent + accent,
         QString(kMaxCharacters - 1, u'o') + accent + QStringLiteral("…")},
        {"emoji at the cut", QString(kMaxCharacters - 1, u'o') + family.repeated(3),
         QString(kMaxCharacters - 1, u'o') + family + QStringLiteral("…")},
        {"fifty megabytes", QString(50 * 1024 * 1024, u'x'),
         QString(kMaxCharacters, u'x') + QStringLiteral("…")},
        {"fifty megabytes of emoji", family.repeated(5 * 1024 * 1024),
         family.repeated(kMaxCharacters) + QStringLiteral("…")},
        {"spaces at the cut", QString(kMaxCharacters - 1, u'o') + QString(10, u' ') + u'z',
         QString(kMaxCharacters - 1, u'o') + QStringLiteral("…")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(clean(c.in), c.out);
    }
}
