// The Google accounts the desktop knows, found in the session's real Evolution Data Server as
// GNOME Online Accounts leaves them: account (collection) sources, watched as they come and go
// and as they are turned off and on.
#include "platform/linux/personal/EdsFixture.h"

#include "mcp/GoogleConnect.h"
#include "support/Async.h"
#include "support/Printers.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

using namespace nolvea;

namespace {

class EdsAccounts : public test::EdsFixture {
protected:
    MCPManager manager{test::home() + QStringLiteral("/dados/mcp.json")};
};

} // namespace

TEST_F(EdsAccounts, GoogleAccountsShowAsTheyComeAndGo) {
    GoogleConnect google(Platform::find<CalendarAccounts>(), manager);
    EXPECT_TRUE(google.hasAccountStore());
    google.startWatching();
    ASSERT_TRUE(test::spinUntil(
        [&] { return google.calendarAccess() == GoogleConnect::Authorization::fullAccess; }, 60000))
        << "the registry answers: there is nothing to ask the person";

    // An account of Google's own backend named by its address; one of another service; one
    // that says Google without an address.
    const QString address = QStringLiteral("ana.") +
                            QUuid::createUuid().toString(QUuid::Id128).left(8) +
                            QStringLiteral("@gmail.com");
    const QString gmail = addSource(QStringLiteral("collection"), address, {{"backend", "google"}});
    const QString other = QStringLiteral("eu.") +
                          QUuid::createUuid().toString(QUuid::Id128).left(8) +
                          QStringLiteral("@nuvem.example");
    addSource(QStringLiteral("collection"), other, {{"backend", "webdav"}});
    EXPECT_TRUE(test::spinUntil([&] { return google.macAccounts().contains(address); }, 60000))
        << google.macAccounts().join(u' ').toStdString();
    EXPECT_FALSE(google.macAccounts().contains(other));

    // Turned off in the desktop's account settings, and on again.
    store.request({{"op", "set-enabled"}, {"uid", gmail}, {"enabled", false}});
    EXPECT_TRUE(test::spinUntil([&] { return !google.macAccounts().contains(address); }, 60000));
    store.request({{"op", "set-enabled"}, {"uid", gmail}, {"enabled", true}});
    EXPECT_TRUE(test::spinUntil([&] { return google.macAccounts().contains(address); }, 60000));

    const QString unnamed =
        addSource(QStringLiteral("collection"), QStringLiteral("Google"), {{"backend", "google"}});
    EXPECT_TRUE(test::spinUntil([&] { return google.hasUnnamedAccount(); }, 60000));

    store.request({{"op", "remove-source"}, {"uid", gmail}});
    store.request({{"op", "remove-source"}, {"uid", unnamed}});
    EXPECT_TRUE(test::spinUntil(
        [&] { return !google.macAccounts().contains(address) && !google.hasUnnamedAccount(); },
        60000));
}
