// The online accounts page is opened by the running desktop's own settings program, stood in
// for by scripts on PATH that note how they were started.
#include "platform/linux/DesktopAccountSettings.h"

#include "support/Async.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

class AccountSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is emptied first, so arguments a script noted in an earlier run cannot be
        // read as a start in this one.
        QDir(m_bin).removeRecursively();
        QDir().mkpath(m_bin);
        m_path = qgetenv("PATH");
        m_desktop = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("PATH", m_bin.toUtf8());
    }
    void TearDown() override {
        qputenv("PATH", m_path);
        qputenv("XDG_CURRENT_DESKTOP", m_desktop);
    }

    void install(const QString& name) {
        QFile f(m_bin + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes each argument on a line of its own into a side file and then moves it
        // into place, so the file that started reads is always complete.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.part\"\n"
                "/bin/mv \"$0.args.part\" \"$0.args\"\n");
        f.close();
        // The script must be executable by its owner, or the settings program could not be started
        // from it.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Empty until the script for that name has run and moved its arguments into place.
    QByteArray started(const QString& name) const {
        QFile f(m_bin + u'/' + name + QStringLiteral(".args"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString m_bin = test::home() + QStringLiteral("/bin-ajustes");
    QByteArray m_path;
    QByteArray m_desktop;
};

} // namespace

TEST_F(AccountSettingsTest, TheDesktopsOwnSettingsOpenOnTheirAccountsPage) {
    install(QStringLiteral("gnome-control-center"));
    install(QStringLiteral("systemsettings"));
    const struct {
        const char* desktop;
        const char* program; // nullptr: nothing opens
        const char* page;
        AccountSettings::Opened opened; // as the person finds it
    } cases[] = {
        {"ubuntu:GNOME",
         "gnome-control-center",
         "online-accounts\n",
         {"Configurações", "Contas on-line › Google"}},
        {"KDE",
         "systemsettings",
         "kcm_kaccounts\n",
         {"Configurações do Sistema", "Contas online › Adicionar nova conta › Google"}},
        {"i3", nullptr, nullptr, {}},
        {"", nullptr, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop);
        // Arguments left by the previous case are removed, so the wait below can only end on this
        // case's own start.
        for (const char* name : {"gnome-control-center", "systemsettings"})
            QFile::remove(m_bin + u'/' + QLatin1String(name) + QStringLiteral(".args"));
        qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        DesktopAccountSettings settings;
        const std::optional<AccountSettings::Opened> opened = settings.open();
        // A page is reported opened exactly when the case expects a program; for "i3" and an empty
        // desktop nothing opens.
        EXPECT_EQ(opened.has_value(), c.program != nullptr);
        if (!c.program) continue;
        EXPECT_EQ(opened, c.opened);
        const QString program = QString::fromUtf8(c.program);
        // The script runs as a separate process, so its arguments appear some time after open
        // returns and are waited for.
        ASSERT_TRUE(test::spinUntil([&] { return !started(program).isEmpty(); }));
        EXPECT_EQ(started(program), QByteArray(c.page));
    }

    // A desktop whose settings program is not installed has no page to open.
    QFile::remove(m_bin + QStringLiteral("/gnome-control-center"));
    // "GNOME" names a desktop whose program was just removed from PATH, so open has no page to
    // give.
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    EXPECT_FALSE(DesktopAccountSettings().open().has_value());
}
