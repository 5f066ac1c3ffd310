/*
 * Runs the contact tools on four vCard files that the fixture writes in several dialects. Checks
 * the text findContact returns, how ContactsLookup::resolve fills e-mail recipients from the first
 * matching card, and the checks sendMessage makes before it needs a phone program. The fixture
 * wipes ContactStore::defaultRoot() before and after each test, so cards added by one test never
 * reach the next.
 */
#include "agent/ContactStore.h"
#include "agent/ContactsLookup.h"
#include "agent/ToolError.h"
#include "agent/tools/ContactTools.h"
#include "support/Async.h"
#include "support/Printers.h"
#include "support/ToolCalls.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace nolvea;

namespace {

using test::args;
using test::toolError;

class ContactFolder : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = ContactStore::defaultRoot();
        QDir(m_root).removeRecursively();
        QDir().mkpath(m_root);
        // vCard 3 with folding and groups, vCard 4 with tel: values, an old 2.1 card in
        // quoted-printable Latin-1, and a file holding two cards.
        write("joana.vcf",
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Muñoz;Joana;;;\r\nFN:Joana Muñoz\r\n"
              "TEL;TYPE=CELL:+55 11 99999-8888\r\nitem1.EMAIL;TYPE=INTERNET:joana@ex\r\n"
              " emplo.com\r\nEMAIL:jo@casa.org\r\nEND:VCARD\r\n");
        write("jose.vcf",
              "BEGIN:VCARD\nVERSION:4.0\nN:Araújo;José;;;\nTEL;VALUE=uri:tel:+5521988887777\n"
              "END:VCARD\n");
        // The 2.1 card's N value is quoted-printable Latin-1; the search for "conceição" below
        // expects it decoded.
        write("old.vcf", "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:"
                         "Concei=E7=E3o;Maria\nEMAIL:maria@ex.com\nEND:VCARD\n");
        // The second card in this file, Joana Silva, also answers the query "joana".
        write("two.vcf",
              "BEGIN:VCARD\nVERSION:3.0\nFN:Zeca\nEMAIL:zeca@ex.com\nEND:VCARD\n"
              "BEGIN:VCARD\nVERSION:3.0\nN:Silva;Joana;;;\nEMAIL:outra@ex.com\nEND:VCARD\n");
    }
    void TearDown() override { QDir(m_root).removeRecursively(); }

    void write(const QString& name, const QByteArray& content) {
        QFile f(m_root + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QString m_root;
};

} // namespace

TEST_F(ContactFolder, FindContactListsPhonesAndAddresses) {
    const AgentTool tool = ContactTools::findContact();
    struct Case {
        const char* name;
        QString expected;
    };
    // "JOSE ARAU" must find José Araújo, so case and accents are ignored, and the vCard 4 "tel:"
    // prefix is dropped from the number. Zeca has only FN, so the empty family name leaves a
    // double space, and an empty list shows as "—".
    const Case cases[] = {
        {"joana", QStringLiteral(
                      "- Joana Muñoz | telefones: +55 11 99999-8888 | e-mails: joana@exemplo.com, "
                      "jo@casa.org\n- Joana Silva | telefones: — | e-mails: outra@ex.com")},
        {"JOSE ARAU", QStringLiteral("- José Araújo | telefones: +5521988887777 | e-mails: —")},
        {"conceição", QStringLiteral("- Maria Conceição | telefones: — | e-mails: maria@ex.com")},
        {"zeca", QStringLiteral("- Zeca  | telefones: — | e-mails: zeca@ex.com")},
        {" Pedro ", QStringLiteral("Nenhum contato encontrado para \"Pedro\".")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::await(tool.run(JSONValue::object({{"name", c.name}}))), c.expected);
    }
    // Seven more cards named Ana; "joana" does not match them, since a query word must start a
    // name word.
    for (int i = 0; i < 7; ++i)
        write(QStringLiteral("ana%1.vcf").arg(i),
              QStringLiteral("BEGIN:VCARD\nN:Lima%1;Ana;;;\nEND:VCARD\n").arg(i).toUtf8());
    // Only the first are read; the model is told that there were more.
    const QStringList anas = test::await(tool.run(args(R"({"name":"ana"})"))).split(u'\n');
    // Five contacts plus the note saying seven matched.
    ASSERT_EQ(anas.size(), 5 + 1);
    EXPECT_EQ(anas[0], QStringLiteral("- Ana Lima0 | telefones: — | e-mails: —"));
    EXPECT_EQ(anas[4], QStringLiteral("- Ana Lima4 | telefones: — | e-mails: —"));
    EXPECT_EQ(anas[5],
              QStringLiteral("(7 contatos com esse nome; só os primeiros 5 estão listados.)"));
    EXPECT_EQ(toolError(tool, args(R"({"name":"  "})")),
              QStringLiteral("Faltou o campo \"name\"."));
    // The preview's only detail line is the queried name.
    EXPECT_EQ(tool.preview(args(R"({"name":"Ana"})")).details, QStringList{QStringLiteral("Ana")});
}

TEST_F(ContactFolder, ResolveFillsAddressesFromTheFirstMatch) {
    std::vector<EmailRecipient> recipients = {
        EmailRecipient::parse(QStringLiteral("joana")),
        EmailRecipient::parse(QStringLiteral("Joana <ja@tem.com>")), // valid: never looked up
        EmailRecipient::parse(QStringLiteral("José")),               // no address in the card
        EmailRecipient::parse(QStringLiteral("Ninguém")),
    };
    const auto before = recipients;
    // resolve hands back new recipients; the input is compared through the copy taken before the
    // call.
    const auto resolved = test::await(ContactsLookup::resolve(recipients));
    ASSERT_EQ(resolved.size(), 4u);
    // Joana matches two cards. The first, Joana Muñoz, supplies the name, its first address and
    // all its addresses as alternatives, while the id is kept.
    EXPECT_EQ(resolved[0].id, before[0].id);
    EXPECT_EQ(resolved[0].name, QStringLiteral("Joana Muñoz"));
    EXPECT_EQ(resolved[0].address, QStringLiteral("joana@exemplo.com"));
    EXPECT_EQ(resolved[0].alternatives,
              QStringList({QStringLiteral("joana@exemplo.com"), QStringLiteral("jo@casa.org")}));
    // A recipient that already has a valid address, one whose card has no e-mail and one with no
    // card all come back unchanged.
    EXPECT_EQ(resolved[1], before[1]);
    EXPECT_EQ(resolved[2], before[2]);
    EXPECT_EQ(resolved[3], before[3]);
}

// Without a program that hands texts to a phone, nothing is sent and the person is told what
// to install; a recipient that is no phone number is refused first.
TEST(ContactTools, WithoutAPhoneProgramNothingIsSent) {
    // No fixture is needed, since no contact is looked up.
    const AgentTool tool = ContactTools::sendMessage();
    const struct {
        const char* arguments;
        QString error;
    } cases[] = {
        {R"({"text":"oi"})", QStringLiteral("Faltou o campo \"to\".")},
        {R"({"to":"+5511999998888"})", QStringLiteral("Faltou o campo \"text\".")},
        {R"({"to":"ana@ex.com","text":"oi"})",
         QStringLiteral("SMS só vai para um número de telefone, não para \"ana@ex.com\".")},
        {R"({"to":"12","text":"oi"})",
         QStringLiteral("SMS só vai para um número de telefone, não para \"12\".")},
        {R"({"to":"+55 (11) 99999-8888","text":"oi"})",
         QStringLiteral("Para mandar SMS, instale e abra o KDE Connect neste computador e pareie "
                        "o seu celular. Nenhuma mensagem foi enviada.")},
    };
    // Missing fields are reported before the number is checked, and "12" is refused like an
    // address. Only the last case, a number with spaces and brackets, gets as far as the phone
    // program, whose absence is then reported.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(toolError(tool, args(c.arguments)), c.error);
    }
    const auto p = tool.preview(args(R"({"to":"+551199","text":"oi"})"));
    EXPECT_EQ(p.title, QStringLiteral("Enviar mensagem para +551199"));
    EXPECT_EQ(p.details, QStringList{QStringLiteral("+551199")});
    EXPECT_EQ(p.appName, QStringLiteral("Mensagens"));
    // display_name, when given, replaces the number in the title.
    EXPECT_EQ(tool.preview(args(R"({"to":"+551199","display_name":"Bia"})")).title,
              QStringLiteral("Enviar mensagem para Bia"));
    // With no arguments the title still forms, with an empty recipient.
    EXPECT_EQ(tool.preview(JSONValue::object({})).title, QStringLiteral("Enviar mensagem para "));
}
