// The program's own layer, installed as the program installs it (in tests/helpers/personal_data):
// where the desktop keeps no store of its own, the person's data lives in the program's folders
// and there are no accounts to find; where it keeps one but the program cannot load its module
// for it, the tools say so and why, and nothing is filed in the folders instead. The module and
// the store's libraries stay out of memory until the calendars or contacts are read.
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

namespace {

struct Answer {
    QJsonObject out;
    QString errors;
};

class WithoutTheStore : public ::testing::Test {
protected:
    // Beatriz, in the contacts folder of the program's own home.
    void SetUp() override {
        QDir().mkpath(data + QStringLiteral("/Falantorix/contatos"));
        QFile card(data + QStringLiteral("/Falantorix/contatos/bia.vcf"));
        ASSERT_TRUE(card.open(QIODevice::WriteOnly));
        card.write("BEGIN:VCARD\nN:Souza;Beatriz;;;\nTEL:+55 11 98888-7777\nEND:VCARD\n");
    }

    // The layer in a process of its own, on `busAddress` (the session's bus when empty), in
    // `environment` (ours when absent).
    Answer ask(const QString& busAddress, const QStringList& arguments = {},
               QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
        ChildProcess::Setup setup;
        setup.program = QStringLiteral(NOLVEA_BINARY_DIR "/tests/helpers/nolvea_personal_data");
        setup.arguments = arguments;
        if (!busAddress.isEmpty())
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        setup.environment = environment;
        // Only a hang reaches this.
        setup.timeLimit = std::chrono::minutes(3);
        const auto exit = test::await(ChildProcess::run(std::move(setup)));
        EXPECT_FALSE(exit.timedOut) << "the layer never answered";
        EXPECT_EQ(exit.status, 0) << exit.err.constData();
        return {QJsonDocument::fromJson(exit.out).object(), QString::fromUtf8(exit.err)};
    }

    // The folders answered: the reminder went into the calendar folder, Beatriz came from hers.
    void expectTheFoldersServed(const QJsonObject& out) {
        EXPECT_EQ(out.value("store"), QJsonValue(false));
        EXPECT_EQ(out.value("accounts"), QJsonValue(false));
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

    const QString home = test::home() + QStringLiteral("/casa");
    const QString data = home + QStringLiteral("/.local/share");
};

TEST_F(WithoutTheStore, TheFoldersKeepThePersonsData) {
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

    const Answer result = ask(QString::fromUtf8(address.trimmed()));
    EXPECT_EQ(result.out.value("mappedAtInstall"), QJsonValue(false))
        << result.errors.toStdString();
    EXPECT_EQ(result.out.value("mapped"), QJsonValue(false)) << "no store: nothing to load";
    // The folders are the person's calendars here: none yet.
    EXPECT_EQ(result.out.value("events").toString(),
              QStringLiteral("Calendários consultados: nenhum.\nNenhum evento nesse período."));
    expectTheFoldersServed(result.out);
}

TEST_F(WithoutTheStore, TheModuleLoadsWhenTheCalendarsAreFirstRead) {
    // The session's own Evolution Data Server answers; nothing is written to it. Its accounts
    // are read from the bus: the settings' account page costs no library.
    const Answer result = ask({}, {QStringLiteral("--store-only")});
    EXPECT_EQ(result.out.value("mappedAtInstall"), QJsonValue(false))
        << result.errors.toStdString();
    EXPECT_EQ(result.out.value("store"), QJsonValue(true)) << result.errors.toStdString();
    EXPECT_EQ(result.out.value("accounts"), QJsonValue(true));
    EXPECT_EQ(result.out.value("mappedBeforeData"), QJsonValue(false));
    EXPECT_TRUE(result.out.value("events").toString().startsWith(
        QStringLiteral("Calendários consultados: ")))
        << result.out.value("events").toString().toStdString();
    EXPECT_EQ(result.out.value("mapped"), QJsonValue(true));
}

// No session bus at all (a bare X session, a plain shell): nothing can tell of the desktop's
// store, so the folders are the person's calendars, read and written at once.
TEST_F(WithoutTheStore, WithoutASessionBusTheFoldersAnswer) {
    // Nowhere a bus could be found or started: no address, no display to start one on, a
    // runtime folder without the bus's socket.
    const QString runtime = test::home() + QStringLiteral("/sem-barramento");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
        bare.remove(QLatin1String(name));
    bare.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    struct Case {
        const char* name;
        QString address;
    };
    for (const Case& c :
         {Case{"unset", {}}, Case{"nobody listening", QStringLiteral("unix:path=") + runtime +
                                                          QStringLiteral("/bus")}}) {
        SCOPED_TRACE(c.name);
        const QString folder = data + QStringLiteral("/Falantorix/calendarios/Pessoal");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QFile event(folder + QStringLiteral("/revisao.ics"));
        ASSERT_TRUE(event.open(QIODevice::WriteOnly));
        event.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:revisao-1\r\n"
                    "DTSTART:20261105T130000Z\r\nDTEND:20261105T140000Z\r\n"
                    "SUMMARY:Revisão do contrato\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        event.close();

        const Answer result = ask(c.address, {}, bare);
        const QString events = result.out.value("events").toString();
        EXPECT_TRUE(events.startsWith(QStringLiteral("Calendários consultados: Local (Pessoal).")))
            << events.toStdString() << result.errors.toStdString();
        EXPECT_TRUE(events.contains(QStringLiteral("Revisão do contrato"))) << events.toStdString();
        EXPECT_EQ(result.out.value("store"), QJsonValue(false));
        EXPECT_EQ(result.out.value("accounts"), QJsonValue(false));
        EXPECT_EQ(result.out.value("reminder").toString(), QStringLiteral("Lembrete criado"));
        EXPECT_EQ(QDir(folder).entryList({"*.ics"}).size(), 2) << "the reminder beside the event";
        EXPECT_TRUE(result.out.value("contact").toString().startsWith(
            QStringLiteral("- Beatriz Souza | telefones: +55 11 98888-7777")));
        EXPECT_TRUE(result.out.contains("sms")) << "every tool answered";
    }
}

// The store holds the person's data, but the program's module for it is missing, damaged or
// another file: every tool says that the desktop's calendars and contacts could not be read,
// and why (a text too: the person is not told to install a program they have); the reminder is
// not filed in the folders instead.
TEST_F(WithoutTheStore, WithoutItsModuleTheToolsSayWhyAndFileNothingElsewhere) {
    const QString broken = test::home() + QStringLiteral("/nolvea-personal.so");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library\n");
    file.close();
    struct Case {
        const char* name;
        QString module;
        QString why; // what the reason names
    };
    const QString missing = test::home() + QStringLiteral("/nada/nolvea-personal.so");
    // A library of the program's own, without the entry.
    const QString other = QStringLiteral(NOLVEA_BINARY_DIR "/lib/nolvea/nolvea-pocketsphinx.so");
    for (const Case& c : {Case{"missing", missing, missing + QStringLiteral(" não existe")},
                          Case{"not a library", broken, broken},
                          Case{"no entry", other, QStringLiteral("nolvea_personal_layer")}}) {
        SCOPED_TRACE(c.name);
        QDir(data + QStringLiteral("/Falantorix/calendarios")).removeRecursively();
        const Answer result = ask({}, {c.module});
        const QString why = QStringLiteral("Erro: Não foi possível ler os calendários, lembretes e "
                                           "contatos do sistema: o módulo de dados pessoais da "
                                           "Nolvea não carregou (");
        for (const char* tool : {"events", "reminder", "contact", "sms"}) {
            const QString said = result.out.value(QLatin1String(tool)).toString();
            EXPECT_TRUE(said.startsWith(why)) << tool << ": " << said.toStdString();
            EXPECT_TRUE(said.contains(c.why)) << tool << ": " << said.toStdString();
        }
        EXPECT_TRUE(
            result.out.value("reminder").toString().endsWith(QStringLiteral("Nada foi salvo.")));
        EXPECT_FALSE(QDir(data + QStringLiteral("/Falantorix/calendarios")).exists())
            << "nothing filed elsewhere";
        EXPECT_TRUE(result.errors.contains(c.why)) << "the log says it too";
    }
}

} // namespace
