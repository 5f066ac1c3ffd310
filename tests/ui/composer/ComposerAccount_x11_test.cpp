// The account chosen in "De" is the one that sends: two msmtp accounts whose servers are two
// SMTP sinks on loopback (Python's aiosmtpd), msmtp installed without a sendmail command, a
// reply in the island and a new e-mail in the pill, the account chosen by keys or by the mouse
// through the real window and the e-mail sent by Ctrl+Return.
#include "agent/Maildir.h"
#include "agent/MimeText.h"
#include "ai/AIStatus.h"
#include "core/AppSettings.h"
#include "core/HistoryStore.h"
#include "platform/Platform.h"
#include "platform/linux/SendmailTransport.h"
#include "platform/linux/X11PanelWindowing.h"
#include "platform/linux/X11PointerSource.h"
#include "speech/VoiceController.h"
#include "support/Async.h"
#include "support/Missing.h"
#include "support/Printers.h"
#include "support/RecordedSpeech.h"
#include "support/ScriptedModel.h"
#include "support/SmtpSink.h"
#include "support/TestEnvironment.h"
#include "support/VoiceRig.h"
#include "support/WindowManager.h"
#include "support/WindowShape.h"
#include "support/X11Keys.h"
#include "support/X11Wheel.h"
#include "ui/composer/EmailComposerView.h"
#include "ui/composer/OriginalEmailView.h"
#include "ui/notch/NotchController.h"
#include "ui/notch/NotchView.h"
#include "ui/pill/OverlayController.h"
#include "ui/pill/PillView.h"
#include "ui/shared/ConfirmCard.h"
#include "ui/shared/OverlayPanel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace nolvea;
using Stage = AppState::Stage;

namespace {

const QString kWork = QStringLiteral("ana.souza@empresa.com.br");

enum class Route { keys, mouse };

struct Way {
    OverlayStyle style;
    Route route;
};

class ChosenAccount : public ::testing::TestWithParam<Way> {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) NOLVEA_MISSING("an X display");
        openbox.emplace();
        ASSERT_TRUE(openbox->isRunning());
        Platform::install<PanelWindowing>(std::make_shared<X11PanelWindowing>());
        Platform::install<PointerSource>(std::make_shared<X11PointerSource>());
        AppSettings::shared().setConfirmActions(true);
        AppSettings::shared().setOverlayStyle(GetParam().style);

        // msmtp alone, as its package installs it without the one that adds "sendmail".
        QDir(bin).removeRecursively();
        QDir().mkpath(bin);
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/msmtp"), bin + QStringLiteral("/msmtp")));
        path = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8());
        Platform::install<MailTransport>(std::make_shared<SendmailTransport>(QStringList{}));
        const int personal = home.port();
        const int business = work.port();
        ASSERT_GT(personal, 0);
        ASSERT_GT(business, 0);
        QFile rc(test::home() + QStringLiteral("/.msmtprc"));
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly | QIODevice::Truncate));
        rc.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        rc.write(QStringLiteral("defaults\nauth off\ntls off\nhost 127.0.0.1\n"
                                "account pessoal\nport %1\nfrom ana@exemplo.com\n"
                                "account trabalho\nport %2\nfrom %3\n"
                                "account default : pessoal\n")
                     .arg(personal)
                     .arg(business)
                     .arg(kWork)
                     .toUtf8());
        rc.close();

        // The message the reply answers.
        QDir(Maildir::defaultRoot()).removeRecursively();
        const QString name = QStringLiteral("1765000000.M1P1.host:2,S");
        QDir().mkpath(Maildir::defaultRoot() + QStringLiteral("/cur"));
        QFile original(Maildir::defaultRoot() + QStringLiteral("/cur/") + name);
        ASSERT_TRUE(original.open(QIODevice::WriteOnly));
        original.write("From: Rafael <rafael@cliente.com>\nSubject: Proposta\n"
                       "Message-ID: <proposta@cliente.com>\n"
                       "Date: Tue, 08 Dec 2026 09:00:00 -0300\n\nPodemos fechar?\n");
        original.close();
        originalID = Maildir::idFor(name);
    }
    void TearDown() override {
        test::X11Keys::releaseAll();
        notch.reset();
        overlay.reset();
        openbox.reset();
        if (!path.isNull()) qputenv("PATH", path);
        QFile::remove(test::home() + QStringLiteral("/.msmtprc"));
        Platform::uninstall<MailTransport>();
        Platform::uninstall<PointerSource>();
        Platform::uninstall<PanelWindowing>();
    }

    bool island() const { return GetParam().style == OverlayStyle::notch; }

    // The host the style asks for, and the card it shows once the agent asks to send.
    OverlayPanel& showHost() {
        const auto access = [this]() -> VoiceController& { return rig.controller(); };
        if (island()) {
            notch = std::make_unique<NotchController>(
                rig.state(), access,
                NotchServices{AppSettings::shared(), HistoryStore::shared(), AIStatus::shared()});
            notch->setEnabled(true);
            return notch->panel();
        }
        overlay = std::make_unique<OverlayController>(rig.state(), access, AppSettings::shared());
        return overlay->panel();
    }
    ConfirmCard* card() const {
        return qobject_cast<ConfirmCard*>(island() ? notch->view().card()
                                                   : overlay->view().content());
    }

    std::optional<test::WindowManager> openbox;
    test::VoiceRig rig{test::RecordedSpeech::goForwardPath()};
    std::unique_ptr<NotchController> notch;
    std::unique_ptr<OverlayController> overlay;
    const QString bin = test::home() + QStringLiteral("/bin-msmtp");
    QByteArray path;
    test::SmtpSink home{test::home() + QStringLiteral("/caixa-pessoal")};
    test::SmtpSink work{test::home() + QStringLiteral("/caixa-trabalho")};
    QString originalID;
};

} // namespace

TEST_P(ChosenAccount, TheAccountChosenShowsAndSends) {
    OverlayPanel& panel = showHost();
    QString call =
        QStringLiteral(R"({"to":["Rafael <rafael@cliente.com>"],"subject":"Re: Proposta",)"
                       R"("body":"Podemos, sim.")");
    if (island()) call += QStringLiteral(R"(,"reply_to_id":"%1")").arg(originalID);
    call += u'}';
    rig.enqueueReply(test::HttpResponse::json(test::ScriptedModel::body(
        {}, {{QStringLiteral("c1"), QStringLiteral("send_email"), call}})));
    rig.enqueueReply(
        test::HttpResponse::json(test::ScriptedModel::body(QStringLiteral("Enviado."), {})));
    rig.controller().submitTyped(QStringLiteral("responde o Rafael que podemos"));
    ASSERT_TRUE(rig.waitForStage(Stage::confirming, 20000));
    ASSERT_TRUE(test::spinUntil([&] { return card() && panel.isKey(); }, 10000));
    EmailComposerView* composer = card()->composer();
    ASSERT_NE(composer, nullptr);
    QComboBox* from = composer->senderPicker();
    ASSERT_TRUE(test::spinUntil([&] { return from->isVisible() && from->count() == 3; }, 10000))
        << "the two accounts are offered";
    // The message replied to is read after the card opens; once it shows, the picker is lower.
    if (island())
        ASSERT_TRUE(test::spinUntil(
            [&] { return composer->original() && composer->original()->isVisible(); }, 10000))
            << "the message replied to";
    rig.advance(1500);

    if (GetParam().route == Route::keys) {
        // Down to the second account, and Return.
        from->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::spinUntil([&] { return from->hasFocus(); }, 5000));
        for (const char* key : {"Down", "Down", "Return"})
            ASSERT_TRUE(test::X11Keys::tap(key));
    } else {
        // A click opens the list, a click on the second account chooses it. As a person does,
        // the pointer goes to the picker and clicks once the picker is there to take it: without
        // a compositor the window shows, and takes clicks, only where it has drawn (the pill's
        // card rises in from nothing), and the island takes clicks once it knows the pointer
        // is over it.
        // The pointer follows the picker until it is there: a card still settling on a loaded
        // machine moves it from under a pointer aimed once. The message replied to slides in
        // above the picker after it shows, a frame at a time, and frames come late on a loaded
        // machine: the picker holds still a while before the click.
        constexpr int kStillMs = 500;
        QPoint at = from->mapToGlobal(from->rect().center());
        test::X11Wheel pointer;
        pointer.move(at);
        QElapsedTimer still;
        still.start();
        ASSERT_TRUE(test::spinUntil(
            [&] {
                const QPoint now = from->mapToGlobal(from->rect().center());
                if (now != at) {
                    pointer.move(at = now);
                    still.restart();
                    return false;
                }
                return still.elapsed() >= kStillMs &&
                       test::WindowShape::of(panel.winId())
                           .shows(from->mapTo(from->window(), from->rect().center())) &&
                       from->underMouse();
            },
            30000))
            << "the picker is not under the pointer";
        pointer.click(at);
        QAbstractItemView* list = from->view();
        ASSERT_TRUE(test::spinUntil([&] { return list->isVisible(); }, 5000)) << "no list";
        const int row = from->findData(kWork);
        ASSERT_GE(row, 0);
        // The list at its full size, the row inside it.
        QRect item;
        ASSERT_TRUE(test::spinUntil(
            [&] {
                item = list->visualRect(from->model()->index(row, 0));
                return list->window()->isVisible() &&
                       list->viewport()->rect().contains(item.center());
            },
            5000));
        pointer.click(list->viewport()->mapToGlobal(item.center()));
        ASSERT_TRUE(test::spinUntil([&] { return !list->isVisible(); }, 5000));
    }
    ASSERT_TRUE(test::spinUntil([&] { return rig.state().emailDraft().from == kWork; }, 5000))
        << rig.state().emailDraft().from.toStdString() << ", the picker shows \""
        << from->currentText().toStdString() << '"';
    // A later change of the draft keeps the choice on screen.
    EmailDraft edited = rig.state().emailDraft();
    edited.subject += QStringLiteral(" (fechado)");
    rig.state().setEmailDraft(edited);
    QCoreApplication::processEvents();
    EXPECT_EQ(from->currentText(), kWork);
    EXPECT_EQ(from->currentData().toString(), kWork);

    const QString dir = QStringLiteral(NOLVEA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    const QRect g(panel.mapToGlobal(QPoint()), panel.size());
    QGuiApplication::primaryScreen()
        ->grabWindow(0, g.x(), g.y(), g.width(), g.height())
        .save(dir + QStringLiteral("/conta-escolhida-%1-%2.png")
                        .arg(island() ? QStringLiteral("ilha") : QStringLiteral("pilula"))
                        .arg(GetParam().route == Route::keys ? QStringLiteral("teclas")
                                                             : QStringLiteral("mouse")));

    ASSERT_TRUE(test::X11Keys::press("Control_L"));
    ASSERT_TRUE(test::X11Keys::tap("Return"));
    ASSERT_TRUE(test::X11Keys::release("Control_L"));
    ASSERT_TRUE(test::spinUntil([&] { return !work.received().isEmpty(); }, 30000))
        << "stage " << int(rig.state().stage()) << ": " << rig.state().statusText().toStdString();
    const auto sent = work.received();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("X-Envelope-From"), kWork.toUtf8());
    EXPECT_EQ(sent[0].header("From"), kWork.toUtf8());
    EXPECT_EQ(MimeText::decodeHeader(sent[0].header("Subject")),
              QStringLiteral("Re: Proposta (fechado)"));
    if (island()) EXPECT_EQ(sent[0].header("In-Reply-To"), QByteArray("<proposta@cliente.com>"));
    EXPECT_TRUE(home.received().isEmpty()) << "nothing left from the default account";
}

INSTANTIATE_TEST_SUITE_P(IslandAndPill, ChosenAccount,
                         ::testing::Values(Way{OverlayStyle::notch, Route::keys},
                                           Way{OverlayStyle::pill, Route::keys},
                                           Way{OverlayStyle::notch, Route::mouse},
                                           Way{OverlayStyle::pill, Route::mouse}),
                         [](const auto& info) {
                             return std::string(info.param.style == OverlayStyle::notch ? "Island"
                                                                                        : "Pill") +
                                    (info.param.route == Route::keys ? "ByKeys" : "ByMouse");
                         });
