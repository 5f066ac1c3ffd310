// Where the desktop keeps no store of its own: on a session bus on which Evolution Data Server
// cannot be started, the program's own layer, installed as the program installs it, keeps the
// person's data in its folders, as it did before, and says that there are no accounts to find.
#include "support/Async.h"
#include "support/ChildProcess.h"
#include "support/Printers.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace nolvea;

TEST(WithoutTheStore, TheFoldersKeepThePersonsData) {
    // A bus that knows no service to start: only the standard daemon's own.
    const QString folder = test::home() + QStringLiteral("/barramento");
    QDir().mkpath(folder);
    QFile config(folder + QStringLiteral("/sessao.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral(
                     "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration "
                     "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                     "<auth>EXTERNAL</auth><policy context=\"default\">"
                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                     "<allow own=\"*\"/></policy></busconfig>\n")
                     .arg(folder)
                     .toUtf8());
    config.close();
    ChildProcess::Setup busSetup;
    busSetup.program = QStringLiteral("dbus-daemon");
    busSetup.arguments = {QStringLiteral("--config-file=") + config.fileName(),
                          QStringLiteral("--nofork"), QStringLiteral("--print-address=1")};
    ChildProcess bus(std::move(busSetup));
    QByteArray address;
    bus.onOutput([&](const QByteArray& bytes) { address += bytes; });
    test::await(bus.start());
    ASSERT_TRUE(test::spinUntil([&] { return address.contains('\n'); }));

    // Beatriz, in the contacts folder of the program's own home.
    const QString home = test::home() + QStringLiteral("/casa");
    const QString data = home + QStringLiteral("/.local/share");
    QDir().mkpath(data + QStringLiteral("/Falantorix/contatos"));
    QFile card(data + QStringLiteral("/Falantorix/contatos/bia.vcf"));
    ASSERT_TRUE(card.open(QIODevice::WriteOnly));
    card.write("BEGIN:VCARD\nN:Souza;Beatriz;;;\nTEL:+55 11 98888-7777\nEND:VCARD\n");
    card.close();

    ChildProcess::Setup setup;
    setup.program = QStringLiteral(NOLVEA_BINARY_DIR "/tests/helpers/nolvea_personal_data");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QString::fromUtf8(address.trimmed()));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    setup.environment = environment;
    const auto exit = test::await(ChildProcess::run(std::move(setup)));
    ASSERT_EQ(exit.status, 0) << exit.err.constData();
    const QJsonObject out = QJsonDocument::fromJson(exit.out).object();
    EXPECT_EQ(out.value("store"), QJsonValue(false)) << exit.out.constData();
    EXPECT_EQ(out.value("accounts"), QJsonValue(false));
    // Empty folders do not pass for the person's calendars.
    EXPECT_EQ(out.value("events").toString(),
              QStringLiteral("Erro: Não foi possível ler os calendários: o serviço de calendários "
                             "do sistema não respondeu. Não dá para saber se há eventos nesse "
                             "período."));
    EXPECT_EQ(out.value("reminder").toString(), QStringLiteral("Lembrete criado"));
    EXPECT_EQ(out.value("contact").toString(),
              QStringLiteral("- Beatriz Souza | telefones: +55 11 98888-7777 | e-mails: —"));
    const QStringList files =
        QDir(data + QStringLiteral("/Falantorix/calendarios/Pessoal")).entryList({"*.ics"});
    ASSERT_EQ(files.size(), 1);
    QFile reminder(data + QStringLiteral("/Falantorix/calendarios/Pessoal/") + files[0]);
    ASSERT_TRUE(reminder.open(QIODevice::ReadOnly));
    EXPECT_TRUE(reminder.readAll().contains("SUMMARY:Levar o carro"));
}
