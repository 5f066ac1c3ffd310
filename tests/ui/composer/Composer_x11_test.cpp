// The composer in the pill on a real display: an agent turn that wants to send an e-mail
// puts it on screen whole, with the keyboard in the field to complete, as a screen reader
// finds it.
#include "core/AppSettings.h"
#include "platform/Platform.h"
#include "platform/linux/X11PanelWindowing.h"
#include "speech/VoiceController.h"
#include "support/Async.h"
#include "support/AtspiTree.h"
#include "support/Missing.h"
#include "support/RecordedSpeech.h"
#include "support/ScriptedModel.h"
#include "support/VoiceRig.h"
#include "support/WindowManager.h"
#include "support/X11Keys.h"
#include "support/X11Wheel.h"
#include "ui/composer/EmailComposerView.h"
#include "ui/composer/OriginalEmailView.h"
#include "ui/composer/RecipientChip.h"
#include "ui/composer/RecipientField.h"
#include "ui/kit/widgets/FocusRing.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/pill/OverlayController.h"
#include "ui/pill/PillView.h"
#include "ui/shared/ConfirmCard.h"
#include "ui/shared/OverlayPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace nolvea;
using Stage = AppState::Stage;

namespace {

const bool kAccessible = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

// Counts the wheel events sent to `target`, seen before any other filter of the application.
class WheelCounter : public QObject {
public:
    explicit WheelCounter(QObject* target)
        : m_target(target) {
        qApp->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        count += watched == m_target && e->type() == QEvent::Wheel;
        return false;
    }

private:
    QObject* m_target;
};

class ComposerX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) NOLVEA_MISSING("an X display");
        ASSERT_TRUE(kAccessible);
        openbox.emplace();
        ASSERT_TRUE(openbox->isRunning());
        Platform::install<PanelWindowing>(std::make_shared<X11PanelWindowing>());
        AppSettings::shared().setConfirmActions(true);
        AppSettings::shared().setOverlayStyle(OverlayStyle::pill);
        overlay = std::make_unique<OverlayController>(
            rig.state(), [this]() -> VoiceController& { return rig.controller(); },
            AppSettings::shared());
    }
    void TearDown() override {
        overlay.reset();
        openbox.reset();
        Platform::uninstall<PanelWindowing>();
    }

    // Asks for the e-mail of `arguments` and waits for its composer to have the keyboard.
    EmailComposerView* compose(const char* arguments) {
        rig.enqueueReply(test::HttpResponse::json(test::ScriptedModel::body(
            {},
            {{QStringLiteral("c1"), QStringLiteral("send_email"), QString::fromUtf8(arguments)}})));
        rig.controller().submitTyped(QStringLiteral("mande um e-mail"));
        if (!rig.waitForStage(Stage::confirming, 20000)) return nullptr;
        OverlayPanel& panel = overlay->panel();
        if (!test::spinUntil([&] { return panel.isVisible() && panel.isKey(); }, 10000))
            return nullptr;
        auto* card = qobject_cast<ConfirmCard*>(overlay->view().content());
        return card ? card->composer() : nullptr;
    }
    // The name of what has the keyboard, as a screen reader hears it.
    static QString focusedName() {
        for (const test::AtspiNode& n : test::atspiNodes(QCoreApplication::applicationPid()))
            if (n.has("focused")) return n.name;
        return QString();
    }
    static bool heard(const QString& name) {
        return test::spinUntil([&] { return focusedName() == name; }, 5000);
    }
    // Types `text` key by key, with Shift where the US layout wants it.
    static void type(const QString& text) {
        for (const QChar c : text) {
            const bool shifted = c == u'@';
            const QByteArray sym = c == u'@' ? "at" : c == u'.' ? "period" : QString(c).toLatin1();
            if (shifted) test::X11Keys::press("Shift_L");
            test::X11Keys::tap(sym);
            if (shifted) test::X11Keys::release("Shift_L");
        }
    }

    std::optional<test::WindowManager> openbox;
    test::VoiceRig rig{test::RecordedSpeech::goForwardPath()};
    std::unique_ptr<OverlayController> overlay;
};

} // namespace

TEST_F(ComposerX11, AnAgentTurnThatSendsAnEmailShowsTheComposerWholeInThePill) {
    rig.enqueueReply(test::HttpResponse::json(test::ScriptedModel::body(
        {}, {{QStringLiteral("c1"), QStringLiteral("send_email"),
              QStringLiteral(R"({"to":["Ana"],"cc":["caio@x.com"],"subject":"Almoço",)"
                             R"("body":"Vamos almoçar amanhã?\nBeijos"})")}})));
    rig.controller().submitTyped(QStringLiteral("mande um e-mail para a Ana"));
    ASSERT_TRUE(rig.waitForStage(Stage::confirming, 20000));
    OverlayPanel& panel = overlay->panel();
    ASSERT_TRUE(test::spinUntil([&] { return panel.isVisible(); }, 5000));
    auto* card = qobject_cast<ConfirmCard*>(overlay->view().content());
    ASSERT_NE(card, nullptr);
    EmailComposerView* composer = card->composer();
    ASSERT_NE(composer, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return panel.isKey(); }, 5000));

    // Nothing of it is cut off by the panel, once its pieces have risen into place and the
    // panel has taken its size.
    rig.advance(1500);
    const QList<QWidget*> parts{composer->title(), composer->senderText(), composer->sendButton(),
                                composer->openButton(), composer->body()};
    const auto allInside = [&] {
        for (QWidget* w : parts)
            if (!panel.rect().contains(QRect(w->mapTo(&panel, QPoint()), w->size()))) return false;
        return true;
    };
    test::spinUntil(allInside, 5000);
    for (QWidget* w : parts) {
        const QRect inPanel(w->mapTo(&panel, QPoint()), w->size());
        EXPECT_TRUE(panel.rect().contains(inPanel)) << w->accessibleName().toStdString();
    }
    // The keyboard waits in the address to complete.
    RecipientChip* ana = composer->toField()->chips().value(0);
    ASSERT_NE(ana, nullptr);
    EXPECT_TRUE(test::spinUntil([&] { return ana->addressField()->hasFocus(); }, 3000));

    const QString dir = QStringLiteral(NOLVEA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    const QRect g(panel.mapToGlobal(QPoint()), panel.size());
    QGuiApplication::primaryScreen()
        ->grabWindow(0, g.x(), g.y(), g.width(), g.height())
        .save(dir + QStringLiteral("/pill-email.png"));

    // Answering a message, the quoted original joins it, and still all of it shows.
    EmailDraft reply = rig.state().emailDraft();
    reply.replyToID = QStringLiteral("7");
    reply.original =
        EmailSummary{.sender = QStringLiteral("Ana Lima <ana@empresa.com.br>"),
                     .subject = QStringLiteral("Almoço amanhã?"),
                     .date = QStringLiteral("10/12/2026 09:12"),
                     .snippet = QStringLiteral("Oi! Que tal almoçarmos amanhã? ").repeated(6)};
    rig.state().setEmailDraft(reply);
    rig.advance(1500);
    // Laid out anew: the quoted original has its room inside the panel.
    const auto originalInside = [&] {
        QWidget* o = composer->original();
        return o && o->isVisible() && o->height() > 0 &&
               panel.rect().contains(QRect(o->mapTo(&panel, QPoint()), o->size()));
    };
    test::spinUntil([&] { return originalInside() && allInside(); }, 5000);
    EXPECT_TRUE(originalInside());
    for (QWidget* w : parts) {
        const QRect inPanel(w->mapTo(&panel, QPoint()), w->size());
        EXPECT_TRUE(panel.rect().contains(inPanel))
            << "with the original: " << w->accessibleName().toStdString();
    }
    QGuiApplication::primaryScreen()
        ->grabWindow(0, g.x(), g.y(), g.width(), g.height())
        .save(dir + QStringLiteral("/pill-email-resposta.png"));

    const QString tree = test::atspiElements(QCoreApplication::applicationPid()).join(u'\n');
    for (const char* name :
         {"Enviar", "Cancelar", "Abrir no app de e-mail", "Assunto", "E-mail de Ana",
          "Adicionar destinatário", "Remover caio@x.com", "Texto do e-mail"})
        EXPECT_TRUE(tree.contains(u'|' + QString::fromUtf8(name))) << name;
    EXPECT_TRUE(tree.contains(QStringLiteral("Falta o e-mail de Ana"))) << tree.toStdString();
    rig.controller().resolveConfirmation(false);
}

// The sending account among several: read by its row's name, "De", changed by the wheel only
// once it has the keyboard; and every stop Tab makes in the card shows its ring.
TEST_F(ComposerX11, TheSenderPickerIsReadAsItsRowTakesTheWheelWithTheKeyboardAndTabShowsEachStop) {
    rig.enqueueReply(test::HttpResponse::json(test::ScriptedModel::body(
        {}, {{QStringLiteral("c1"), QStringLiteral("send_email"),
              QStringLiteral(R"({"to":["ana@x.com"],"subject":"Almoço","body":"Vamos?"})")}})));
    rig.controller().submitTyped(QStringLiteral("mande um e-mail para a Ana"));
    ASSERT_TRUE(rig.waitForStage(Stage::confirming, 20000));
    OverlayPanel& panel = overlay->panel();
    ASSERT_TRUE(test::spinUntil([&] { return panel.isVisible(); }, 5000));
    auto* card = qobject_cast<ConfirmCard*>(overlay->view().content());
    ASSERT_NE(card, nullptr);
    EmailComposerView* composer = card->composer();
    ASSERT_NE(composer, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return panel.isKey(); }, 10000));
    rig.state().setMailAccounts({QStringLiteral("eu@casa.org"), QStringLiteral("eu@empresa.com")});
    rig.advance(1500);
    QComboBox* from = composer->senderPicker();
    ASSERT_TRUE(test::spinUntil([&] { return from->isVisible(); }, 5000));

    // Read by its row: the reader finds the picker labelled "De".
    bool labelled = false;
    test::spinUntil(
        [&] {
            for (const test::AtspiNode& n : test::atspiNodes(QCoreApplication::applicationPid()))
                if (n.role == "combo box" && n.has("showing") && n.labelledBy.contains("De"))
                    labelled = true;
            return labelled;
        },
        5000);
    EXPECT_TRUE(labelled);

    // The wheel over it, without the keyboard: once the picker has had the wheel, nothing
    // changed.
    test::X11Wheel wheel;
    WheelCounter turns(from);
    const int chosen = from->currentIndex();
    const QString sender = rig.state().emailDraft().from;
    wheel.turn(from->mapToGlobal(from->rect().center()), true);
    ASSERT_TRUE(test::spinUntil([&] { return turns.count > 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(from->currentIndex(), chosen);
    EXPECT_EQ(rig.state().emailDraft().from, sender);
    from->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::spinUntil([&] { return from->hasFocus(); }, 5000));
    wheel.turn(from->mapToGlobal(from->rect().center()), true);
    EXPECT_TRUE(test::spinUntil([&] { return from->currentIndex() != chosen; }, 5000))
        << "with the keyboard, the wheel chooses";

    // Tab around the card: each stop is a control with a name and its ring.
    QStringList stops;
    for (int i = 0; i < 24; ++i) {
        QWidget* before = QApplication::focusWidget();
        ASSERT_TRUE(test::X11Keys::tap("Tab"));
        ASSERT_TRUE(test::spinUntil([&] { return QApplication::focusWidget() != before; }, 5000))
            << "Tab moved nowhere after " << stops.join(" > ").toStdString();
        QWidget* at = QApplication::focusWidget();
        if (!card->isAncestorOf(at)) break;
        stops << (at->accessibleName().isEmpty()
                      ? QString::fromLatin1(at->metaObject()->className())
                      : at->accessibleName());
        EXPECT_FALSE(at->accessibleName().isEmpty()) << at->metaObject()->className();
        EXPECT_EQ(FocusRing::shownFor(), at) << stops.last().toStdString();
        if (at == composer->openButton()) {
            const QString dir = QStringLiteral(NOLVEA_BINARY_DIR "/screenshots");
            QDir().mkpath(dir);
            const QRect g(panel.mapToGlobal(QPoint()), panel.size());
            QGuiApplication::primaryScreen()
                ->grabWindow(0, g.x(), g.y(), g.width(), g.height())
                .save(dir + QStringLiteral("/pill-email-foco-abrir.png"));
        }
        if (stops.count(stops.last()) > 1) break; // around once
    }
    // Down the card as it reads, from the picker that had the keyboard, the footer's buttons
    // last.
    EXPECT_EQ(stops, (QStringList{"Editar e-mail de ana@x.com", "Remover ana@x.com",
                                  "Adicionar destinatário", "Adicionar Cc", "Assunto",
                                  "Texto do e-mail", "Abrir no app de e-mail", "Cancelar", "Enviar",
                                  "Conta de envio", "Editar e-mail de ana@x.com"}))
        << stops.join(" > ").toStdString();
    // A screen reader finds the footer's buttons among what takes the keyboard.
    bool focusable = false;
    for (const test::AtspiNode& n : test::atspiNodes(QCoreApplication::applicationPid()))
        if (n.name == "Abrir no app de e-mail" && n.has("focusable")) focusable = true;
    EXPECT_TRUE(focusable);
    rig.controller().resolveConfirmation(false);
}

// The address book resolves "Joana" while her address field has the keyboard: a screen reader
// hears the body take it, not "Remover Joana Prado"; Space on a chip's remove button leaves it
// in the field that adds another.
TEST_F(ComposerX11, AResolvedRecipientOrARemovedOneLeavesTheKeyboardWhereThePersonWrites) {
    rig.enqueueReply(test::HttpResponse::json(test::ScriptedModel::body(
        {}, {{QStringLiteral("c1"), QStringLiteral("send_email"),
              QStringLiteral(R"({"to":["Joana","caio@x.com"],"subject":"Reunião",)"
                             R"("body":"Amanhã às 10h?"})")}})));
    rig.controller().submitTyped(QStringLiteral("mande um e-mail para a Joana"));
    ASSERT_TRUE(rig.waitForStage(Stage::confirming, 20000));
    OverlayPanel& panel = overlay->panel();
    ASSERT_TRUE(test::spinUntil([&] { return panel.isVisible() && panel.isKey(); }, 10000));
    auto* card = qobject_cast<ConfirmCard*>(overlay->view().content());
    ASSERT_NE(card, nullptr);
    EmailComposerView* composer = card->composer();
    RecipientChip* joana = composer->toField()->chips().value(0);
    ASSERT_NE(joana, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return joana->addressField()->hasFocus(); }, 5000));
    rig.advance(1500);

    EmailDraft found = rig.state().emailDraft();
    found.to[0].name = QStringLiteral("Joana Prado");
    found.to[0].address = QStringLiteral("joana@prado.com");
    rig.state().setEmailDraft(found);
    const auto focusedName = [] {
        for (const test::AtspiNode& n : test::atspiNodes(QCoreApplication::applicationPid()))
            if (n.has("focused")) return n.name;
        return QString();
    };
    QString heard;
    test::spinUntil([&] { return (heard = focusedName()) == QStringLiteral("Texto do e-mail"); },
                    5000);
    EXPECT_EQ(heard, QStringLiteral("Texto do e-mail"));

    QToolButton* remove = composer->toField()->chips().value(1)->removeButton();
    remove->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::spinUntil([&] { return remove->hasFocus(); }, 5000));
    ASSERT_TRUE(test::X11Keys::tap("space"));
    ASSERT_TRUE(test::spinUntil([&] { return rig.state().emailDraft().to.size() == 1; }, 5000));
    test::spinUntil(
        [&] { return (heard = focusedName()) == QStringLiteral("Adicionar destinatário"); }, 5000);
    EXPECT_EQ(heard, QStringLiteral("Adicionar destinatário"));
    // Once the chip has shrunk away and the warning faded, as a person sees it.
    rig.advance(1500);
    ASSERT_TRUE(test::spinUntil([&] { return composer->toField()->leavingChips().isEmpty(); }));
    QCoreApplication::processEvents();
    panel.repaint();
    const QString dir = QStringLiteral(NOLVEA_BINARY_DIR "/screenshots");
    const QRect g(panel.mapToGlobal(QPoint()), panel.size());
    QGuiApplication::primaryScreen()
        ->grabWindow(0, g.x(), g.y(), g.width(), g.height())
        .save(dir + QStringLiteral("/pill-email-removido.png"));
    rig.controller().resolveConfirmation(false);
}

// A corrected address keeps the keyboard on it, so the next Space edits it again rather than
// removing the recipient; "Cc" is a stop of its own; Return presses the button in focus.
TEST_F(ComposerX11, KeysAloneCorrectAnAddressAddACopyAndPressTheFootersButtons) {
    EmailComposerView* composer =
        compose(R"({"to":["ana@x.com"],"subject":"Almoço","body":"Vamos?"})");
    ASSERT_NE(composer, nullptr);
    rig.advance(1500);
    RecipientChip* ana = composer->toField()->chips().value(0);
    ASSERT_NE(ana, nullptr);
    ana->addressButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(heard(QStringLiteral("Editar e-mail de ana@x.com")));

    ASSERT_TRUE(test::X11Keys::tap("space"));
    ASSERT_TRUE(test::spinUntil([&] { return ana->addressField()->hasFocus(); }, 5000));
    test::X11Keys::press("Control_L");
    test::X11Keys::tap("a");
    test::X11Keys::release("Control_L");
    type(QStringLiteral("bia@casa.org"));
    ASSERT_TRUE(test::X11Keys::tap("Return"));
    ASSERT_TRUE(test::spinUntil(
        [&] { return rig.state().emailDraft().to.at(0).address == "bia@casa.org"; }, 5000));
    EXPECT_TRUE(heard(QStringLiteral("Editar e-mail de bia@casa.org")))
        << focusedName().toStdString();
    ASSERT_TRUE(test::X11Keys::tap("space"));
    EXPECT_TRUE(test::spinUntil([&] { return ana->addressField()->hasFocus(); }, 5000));
    ASSERT_TRUE(test::X11Keys::tap("Return"));
    EXPECT_TRUE(heard(QStringLiteral("Editar e-mail de bia@casa.org")));
    EXPECT_EQ(rig.state().emailDraft().to.size(), 1u) << "the recipient was removed";

    // From the Para row's entry, Tab reaches "Cc"; Return there opens the Cc row, where the
    // keyboard goes.
    composer->toField()->entry()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(heard(QStringLiteral("Adicionar destinatário")));
    ASSERT_TRUE(test::X11Keys::tap("Tab"));
    ASSERT_TRUE(heard(QStringLiteral("Adicionar Cc"))) << focusedName().toStdString();
    ASSERT_TRUE(test::X11Keys::tap("Return"));
    EXPECT_TRUE(heard(QStringLiteral("Adicionar cópia"))) << focusedName().toStdString();
    EXPECT_TRUE(composer->ccRow()->isVisible());
    type(QStringLiteral("caio@x.com"));
    ASSERT_TRUE(test::X11Keys::tap("Return"));
    ASSERT_TRUE(test::spinUntil([&] { return rig.state().emailDraft().cc.size() == 1; }, 5000));

    // Return on the footer's focused Cancelar declines, as Space does.
    composer->cancelButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(heard(QStringLiteral("Cancelar")));
    ASSERT_TRUE(test::X11Keys::tap("Return"));
    EXPECT_TRUE(test::spinUntil([&] { return !rig.state().pendingAction(); }, 5000));
    EXPECT_EQ(rig.state().statusText(), QStringLiteral("Cancelado"));
}
