// Texts through the person's phone. A phone cannot be paired here, so KDE Connect's daemon is
// stood in for by a D-Bus service of the tests' own (tests/helpers/kdeconnect_service.py) that
// implements the daemon's interface on the session bus; everything on this side is the real
// client and the real tool.
#include "agent/tools/ContactTools.h"
#include "platform/PhoneMessages.h"
#include "platform/Platform.h"
#include "platform/linux/personal/LinuxPersonalData.h"
#include "support/Printers.h"
#include "support/PythonHelper.h"
#include "support/ToolCalls.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace nolvea;

namespace {

using test::toolError;

JSONValue message(const char* to, const char* text) {
    return JSONValue::object({{"to", to}, {"text", text}, {"display_name", "Rafael"}});
}

class PhoneMessagesTest : public ::testing::Test {
protected:
    // The phone as the program installs it, from its module.
    void SetUp() override { LinuxPersonalData::install(); }
    void TearDown() override { Platform::reset(); }

    // The daemon with these devices, once it owns its name.
    std::unique_ptr<test::PythonHelper> daemon(const char* devices) {
        auto d = std::make_unique<test::PythonHelper>(QStringLiteral("kdeconnect_service.py"),
                                                      QStringList{QString::fromUtf8(devices)});
        EXPECT_TRUE(d->waitFor([](const QJsonObject& line) { return line.contains("ready"); }))
            << d->errors().toStdString();
        return d;
    }
};

} // namespace

// Each form of the daemon's SMS call that its versions declare carries the number and the text;
// the first paired phone in reach with the SMS plugin sends it.
TEST_F(PhoneMessagesTest, TheFirstPhoneThatSendsTextsTakesTheMessage) {
    for (const char* form : {"avsav", "vs", "ss"}) {
        SCOPED_TRACE(form);
        const QByteArray devices =
            QByteArray(R"([{"id":"tablet","plugins":["kdeconnect_ping"]},)") +
            R"({"id":"longe","reachable":false,"plugins":["kdeconnect_sms"]},)" +
            R"({"id":"celular","plugins":["kdeconnect_sms"],"form":")" + form + R"("}])";
        const auto d = daemon(devices.constData());
        EXPECT_EQ(test::await(ContactTools::sendMessage().run(
                      message("+55 11 99999-8888", "Chego às 8 \"em ponto\" \\o/"))),
                  QStringLiteral("Mensagem enviada"));
        const auto sent =
            d->waitFor([](const QJsonObject& line) { return line.contains("device"); });
        ASSERT_TRUE(sent) << d->errors().toStdString();
        EXPECT_EQ(sent->value("device").toString(), QStringLiteral("celular"));
        EXPECT_EQ(sent->value("signature").toString(), u'(' + QLatin1String(form) + u')');
        EXPECT_EQ(sent->value("to").toArray(), QJsonArray({"+55 11 99999-8888"}));
        EXPECT_EQ(sent->value("text").toString(), QStringLiteral("Chego às 8 \"em ponto\" \\o/"));
    }
}

// Without a daemon, a phone in reach, or the daemon's consent, nothing is sent and the person
// reads what to do.
TEST_F(PhoneMessagesTest, NothingIsSentWithoutADaemonAPhoneOrItsConsent) {
    const QString noDaemon = QStringLiteral(
        "Para mandar SMS, instale e abra o KDE Connect neste computador e pareie o seu celular. "
        "Nenhuma mensagem foi enviada.");
    EXPECT_EQ(toolError(ContactTools::sendMessage(), message("+5511999998888", "oi")), noDaemon);

    const QString noPhone = QStringLiteral(
        "Nenhum celular pareado e ao alcance envia SMS pelo KDE Connect. Abra o app KDE Connect "
        "no celular, na mesma rede, com o plugin de SMS ligado. Nenhuma mensagem foi enviada.");
    const struct {
        const char* devices;
        QString error;
    } cases[] = {
        {"[]", noPhone},
        {R"([{"id":"a","paired":false,"plugins":["kdeconnect_sms"]},
             {"id":"b","reachable":false,"plugins":["kdeconnect_sms"]},
             {"id":"c","plugins":[]}])",
         noPhone},
        {R"([{"id":"a","plugins":["kdeconnect_sms"],"refuse":true}])",
         QStringLiteral("O KDE Connect não aceitou a mensagem (o celular recusou). Nenhuma "
                        "mensagem foi enviada.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.devices);
        const auto d = daemon(c.devices);
        EXPECT_EQ(toolError(ContactTools::sendMessage(), message("+5511999998888", "oi")), c.error);
        EXPECT_FALSE(std::any_of(d->lines().begin(), d->lines().end(),
                                 [](const QJsonObject& l) { return l.contains("device"); }));
    }
}

TEST_F(PhoneMessagesTest, TheCardNamesTheProgramThatSends) {
    const auto card = ContactTools::sendMessage().preview(message("+5511999998888", "oi"));
    EXPECT_EQ(card.appName, QStringLiteral("KDE Connect"));
    EXPECT_EQ(card.title, QStringLiteral("Enviar mensagem para Rafael"));
}
