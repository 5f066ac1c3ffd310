// The e-mail composer in the pill's confirmation card, on a real voice controller: what it
// shows of the draft, how chips and fields edit it, the keys and buttons that answer, and an
// agent turn whose edited recipient is what sendmail receives.
#include "agent/ContactStore.h"
#include "agent/MailMessage.h"
#include "ai/AIStatus.h"
#include "core/AppSettings.h"
#include "core/HistoryStore.h"
#include "platform/Platform.h"
#include "platform/linux/SendmailTransport.h"
#include "speech/VoiceController.h"
#include "support/Async.h"
#include "support/RecordedSpeech.h"
#include "support/ScriptedModel.h"
#include "support/TestEnvironment.h"
#include "support/VoiceRig.h"
#include "support/fakes/FakePointerSource.h"
#include "ui/composer/ComposerTokens.h"
#include "ui/composer/EmailComposerRules.h"
#include "ui/composer/EmailComposerView.h"
#include "ui/composer/OriginalEmailView.h"
#include "ui/composer/RecipientChip.h"
#include "ui/composer/RecipientField.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/WidgetTransition.h"
#include "ui/kit/motion/WidthMotion.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/widgets/ElidedLabel.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/notch/NotchController.h"
#include "ui/notch/NotchView.h"
#include "ui/shared/ConfirmCard.h"
#include "ui/shared/ConfirmCardStyle.h"
#include "ui/shared/OverlayPanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace nolvea;
using Stage = AppState::Stage;
using Choice = Confirmation::Choice;

namespace {

void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QCoro::Task<> ask(VoiceController& c, ActionPreview preview, std::optional<Confirmation>* out) {
    *out = co_await c.agentConfirm(std::move(preview));
}

EmailRecipient person(const char* name, const char* address) {
    return {.name = QString::fromUtf8(name), .address = QString::fromUtf8(address)};
}

ActionPreview mail(EmailDraft draft) {
    ActionPreview p;
    p.symbol = QStringLiteral("envelope.fill");
    p.title = QStringLiteral("Novo e-mail");
    p.email = std::move(draft);
    p.alternateLabel = QStringLiteral("Abrir no app de e-mail");
    return p;
}

// The card drawn over the pill's dark glass, for a person to look at.
void screenshot(QWidget& card, const QString& name) {
    const QString dir = QStringLiteral(NOLVEA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    card.resize(460,
                card.heightForWidth(460) > 0 ? card.heightForWidth(460) : card.sizeHint().height());
    QImage image(card.size() + QSize(48, 48), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x1c, 0x1a, 0x24));
    QPainter p(&image);
    card.render(&p, QPoint(24, 24), QRegion(), QWidget::DrawChildren);
    p.end();
    image.save(dir + QStringLiteral("/composer-") + name + QStringLiteral(".png"));
}

// The part of the body's text that `visible` (in the editor's viewport) shows: how far down it
// reaches, and whether a line of text straddles its foot.
struct ShownText {
    int height = 0;
    bool cutLine = false;
};
ShownText shownText(QPlainTextEdit* body, QRect visible) {
    visible &= body->viewport()->rect();
    ShownText out{.height = visible.height()};
    for (QTextBlock b = body->document()->firstBlock(); b.isValid(); b = b.next()) {
        QTextLayout* layout = b.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            QTextCursor at(b);
            at.setPosition(b.position() + layout->lineAt(i).textStart());
            const QRect line = body->cursorRect(at);
            // A line starting in view and ending more than a pixel past its foot.
            if (line.top() >= visible.top() && line.top() < visible.bottom() &&
                line.bottom() > visible.bottom() + 2)
                out.cutLine = true;
        }
    }
    return out;
}

class Composer : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(ContactStore::defaultRoot()).removeRecursively();
        writeFile(ContactStore::defaultRoot() + QStringLiteral("/dora.vcf"),
                  "BEGIN:VCARD\nN:Reis;Dora;;;\nEMAIL:dora@reis.com\nEMAIL:dora@casa.org\n"
                  "END:VCARD\n");
    }
    void TearDown() override { QDir(ContactStore::defaultRoot()).removeRecursively(); }

    // Asks for the confirmation of `draft` and shows the card the pill would show for it.
    EmailComposerView& confirm(EmailDraft draft) {
        asked = ask(rig.controller(), mail(std::move(draft)), &answer);
        card = std::make_unique<ConfirmCard>(*state.pendingAction(), state, access);
        card->resize(460, 520);
        card->show();
        card->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(card.get()));
        card->takeFocus();
        EXPECT_NE(card->composer(), nullptr);
        return *card->composer();
    }
    // Lets every transition of the card come to rest.
    void settle() {
        rig.advance(1500);
        QCoreApplication::processEvents();
    }
    RecipientChip* chip(RecipientField* field, int index) {
        const auto chips = field->chips();
        return index < chips.size() ? chips[index] : nullptr;
    }
    static void finish(QLineEdit* field, const QString& text) {
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    test::VoiceRig rig{test::RecordedSpeech::goForwardPath()};
    AppState& state = rig.state();
    ControllerAccess access = [this]() -> VoiceController& { return rig.controller(); };
    std::optional<QCoro::Task<>> asked;
    std::optional<Confirmation> answer;
    std::unique_ptr<ConfirmCard> card;
};

} // namespace

TEST_F(Composer, TakesTheWholeConfirmCardAndShowsTheDraft) {
    state.setLastRequest(QStringLiteral("responda à Ana que eu vou"));
    EmailDraft draft{.to = {person("Ana Lima", "ana@x.com")},
                     .cc = {person("", "caio@x.com")},
                     .subject = QStringLiteral("Re: Festa"),
                     .body = QStringLiteral("Eu vou!"),
                     .replyToID = QStringLiteral("7")};
    EmailComposerView& c = confirm(draft);
    EmailDraft withOriginal = state.emailDraft();
    withOriginal.original = EmailSummary{.sender = QStringLiteral("Ana Lima <ana@x.com>"),
                                         .subject = QStringLiteral("Festa"),
                                         .date = QStringLiteral("10/12/2026"),
                                         .snippet = QStringLiteral("Oi! ").repeated(80)};
    state.setEmailDraft(withOriginal);

    EXPECT_EQ(card->confirmButton(), nullptr);
    EXPECT_EQ(card->editor(), nullptr);
    EXPECT_EQ(c.title()->text(), QStringLiteral("Responder e-mail"));
    EXPECT_EQ(c.request()->text(), QStringLiteral("“responda à Ana que eu vou”"));
    EXPECT_EQ(c.senderText()->text(), QStringLiteral("Conta padrão do sistema"));
    EXPECT_TRUE(c.senderText()->isVisible());
    EXPECT_FALSE(c.senderPicker()->isVisible());
    // A draft that arrives with copy recipients shows their row and no "Cc" button.
    EXPECT_TRUE(c.ccRow()->isVisible());
    EXPECT_FALSE(c.ccButton()->isVisible());
    EXPECT_EQ(c.subject()->text(), QStringLiteral("Re: Festa"));
    EXPECT_EQ(c.body()->toPlainText(), QStringLiteral("Eu vou!"));
    EXPECT_FALSE(c.warning()->isVisible());
    EXPECT_TRUE(c.sendButton()->isEnabled());
    ASSERT_NE(chip(c.toField(), 0), nullptr);
    EXPECT_EQ(chip(c.toField(), 0)->avatar()->text(), QStringLiteral("AL"));
    EXPECT_FALSE(chip(c.toField(), 0)->addressField()->isVisible());

    // The quoted message folds to two lines and unfolds to eight with a click.
    ASSERT_NE(c.original(), nullptr);
    settle();
    const int lines = c.original()->snippet()->fontMetrics().lineSpacing();
    EXPECT_EQ(c.original()->snippet()->maximumHeight(), 2 * lines);
    QTest::mouseClick(c.original(), Qt::LeftButton);
    rig.advance(100);
    EXPECT_GT(c.original()->snippet()->maximumHeight(), 2 * lines) << "on its way";
    EXPECT_LT(c.original()->snippet()->maximumHeight(), 8 * lines);
    settle();
    EXPECT_EQ(c.original()->snippet()->maximumHeight(), 8 * lines);
    screenshot(*card, QStringLiteral("resposta"));
    QTest::mouseClick(c.original(), Qt::LeftButton);
    settle();
    EXPECT_EQ(c.original()->snippet()->maximumHeight(), 2 * lines);

    // Two accounts give the picker, default first; choosing it writes "".
    state.setMailAccounts({QStringLiteral("eu@casa.org"), QStringLiteral("eu@empresa.com")});
    EXPECT_TRUE(c.senderPicker()->isVisible());
    ASSERT_EQ(c.senderPicker()->count(), 3);
    EXPECT_EQ(c.senderPicker()->itemText(0), QStringLiteral("Conta padrão"));
    c.senderPicker()->setCurrentIndex(2);
    Q_EMIT c.senderPicker()->activated(2);
    EXPECT_EQ(state.emailDraft().from, QStringLiteral("eu@empresa.com"));
    c.senderPicker()->setCurrentIndex(0);
    Q_EMIT c.senderPicker()->activated(0);
    EXPECT_EQ(state.emailDraft().from, QString());

    // In the card's inks, its list of accounts too: white words on the dark glass, the choice
    // lit in the brand's purple.
    QComboBox* from = c.senderPicker();
    const QImage closed = from->grab().toImage();
    EXPECT_LT(closed.pixelColor(3, closed.height() / 2).lightness(), 80) << "not a white box";
    EXPECT_EQ(from->palette().color(QPalette::ButtonText), QColor(Qt::white));
    from->showPopup();
    QAbstractItemView* list = from->view();
    ASSERT_TRUE(list->isVisible());
    EXPECT_LT(list->palette().color(QPalette::Base).lightness(), 80);
    EXPECT_EQ(list->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(list->palette().color(QPalette::Highlight), Brand::roxo());
    from->hidePopup();
}

TEST_F(Composer, TheBodyKeepsItsHeightInThePillsRoomAndThePiecesAboveItScroll) {
    const EmailSummary original{.sender = QStringLiteral("Ana Lima <ana@x.com>"),
                                .subject = QStringLiteral("Festa"),
                                .date = QStringLiteral("10/12/2026"),
                                .snippet = QStringLiteral("Oi! Vamos? ").repeated(30)};
    struct Case {
        const char* name;
        bool copies;
        bool reply;
    };
    const Case cases[] = {
        {"new", false, false},
        {"new with copies", true, false},
        {"reply with copies and the original", true, true},
    };
    for (const Case& k : cases) {
        EmailDraft draft{.to = {person("Ana Lima", "ana@x.com")},
                         .subject = QStringLiteral("Festa"),
                         .body = QStringLiteral("Eu vou!")};
        if (k.copies) draft.cc = {person("", "caio@x.com")};
        EmailComposerView& c = confirm(draft);
        if (k.reply) {
            EmailDraft d = state.emailDraft();
            d.replyToID = QStringLiteral("7");
            d.original = original;
            state.setEmailDraft(d);
        }
        settle();
        // The room the pill gives it: its width, and no more height than the card asks.
        card->resize(548, card->heightForWidth(548));
        settle();
        EXPECT_LE(card->height(), ConfirmCardStyle::overlay().emailMaxHeight) << k.name;
        QWidget* well = c.body()->parentWidget();
        EXPECT_GE(well->height(), EmailComposerView::kBodyMinHeight) << k.name;
        EXPECT_LE(well->height(), EmailComposerView::kBodyMaxHeight) << k.name;
        for (QWidget* b : {c.openButton(), c.cancelButton(), c.sendButton()})
            EXPECT_TRUE(card->rect().contains(QRect(b->mapTo(card.get(), QPoint()), b->size())))
                << k.name;
        // Whatever does not fit scrolls into view.
        QWidget* viewport = c.pieceScroll()->viewport();
        for (QWidget* w : QList<QWidget*>{c.title(), well}) {
            c.pieceScroll()->ensureWidgetVisible(w, 0, 0);
            EXPECT_TRUE(viewport->rect().contains(QRect(w->mapTo(viewport, QPoint()), w->size())))
                << k.name << " " << w->metaObject()->className();
        }
        if (k.reply) screenshot(*card, QStringLiteral("resposta-corpo"));
        rig.controller().resolveConfirmation(false);
        QCoreApplication::processEvents();
    }
}

// A reply with the message it answers and a long body, in the room each host gives its card:
// on opening, the body's first lines and the buttons show, and at most one scroll bar is there
// (the pieces' or the body's, never both).
TEST_F(Composer, AReplyOpensWithTheBodysFirstLinesAndTheButtonsUnderOneScrollBar) {
    Platform::install<PointerSource>(std::make_shared<test::FakePointerSource>());
    const struct Uninstall {
        ~Uninstall() { Platform::uninstall<PointerSource>(); }
    } uninstall;
    EmailDraft draft{
        .to = {person("Rafael Monteiro", "rafael.monteiro@exemplo.com.br")},
        .subject = QStringLiteral("Re: Proposta comercial — Q4"),
        .body = QStringLiteral("Oi Rafael,\n\nBoa notícia: a proposta está aprovada!\n") +
                QStringLiteral("Uma linha a mais do texto.\n").repeated(20) +
                QStringLiteral("Abraço,\nCamila"),
        .replyToID = QStringLiteral("123"),
        .original = EmailSummary{
            .sender = QStringLiteral("Rafael Monteiro <rafael.monteiro@exemplo.com.br>"),
            .subject = QStringLiteral("Proposta comercial — Q4"),
            .date = QStringLiteral("ontem, 17:42"),
            .snippet = QStringLiteral("Oi Camila, segue a proposta revisada com os "
                                      "valores que conversamos.")}};
    state.setLastRequest(QStringLiteral("Responde o Rafael dizendo que a proposta tá aprovada"));
    state.setMailAccounts({QStringLiteral("camila@exemplo.com.br")});

    const auto check = [&](const char* host, ConfirmCard* shown) {
        SCOPED_TRACE(host);
        ASSERT_NE(shown, nullptr);
        EmailComposerView* c = shown->composer();
        ASSERT_NE(c, nullptr);
        for (QWidget* b : {c->openButton(), c->cancelButton(), c->sendButton()})
            EXPECT_TRUE(shown->rect().contains(QRect(b->mapTo(shown, QPoint()), b->size())));
        int bars = 0;
        for (QScrollBar* bar : c->findChildren<QScrollBar*>())
            bars += bar->isVisible() && bar->maximum() > 0;
        EXPECT_LE(bars, 1) << "one scroll bar at most";
        // The body's first lines, in what the pieces show.
        QWidget* viewport = c->pieceScroll()->viewport();
        const QRect firstLines(
            c->body()->mapTo(viewport, QPoint(0, 0)),
            QSize(c->body()->width(), 2 * c->body()->fontMetrics().lineSpacing()));
        EXPECT_TRUE(viewport->rect().contains(firstLines))
            << "first lines at " << firstLines.y() << " of " << viewport->height();
        EXPECT_EQ(c->body()->verticalScrollBar()->value(), 0) << "from its start";
    };

    // The island: the card in the room its own panel gives it.
    {
        asked = ask(rig.controller(), mail(draft), &answer);
        NotchController notch(
            state, access,
            NotchServices{AppSettings::shared(), HistoryStore::shared(), AIStatus::shared()});
        notch.setEnabled(true);
        settle();
        ASSERT_EQ(notch.view().presentation(), NotchPresentation::Kind::confirm);
        auto* shown = qobject_cast<ConfirmCard*>(notch.view().card());
        check("island", shown);
        rig.controller().resolveConfirmation(false);
        settle();
    }
    // The pill: the card as tall as the pill's panel allows.
    EmailComposerView& c = confirm(draft);
    card->resize(548, card->heightForWidth(548));
    settle();
    c.takeFocus();
    check("pill", card.get());
}

// The reply the island shows: under its "Para" row no empty room; its body shows at least its
// least height, in whole lines, on opening and once the quoted message unfolds; a new e-mail
// likewise.
TEST_F(Composer, TheIslandShowsTheBodysLeastHeightInWholeLines) {
    EmailDraft reply{
        .to = {person("Rafael Monteiro", "rafael.monteiro@exemplo.com.br")},
        .subject = QStringLiteral("Re: Proposta comercial — Q4"),
        .body = QStringLiteral("Oi Rafael,\n\nBoa notícia: a proposta está aprovada! Amanhã te "
                               "mando o contrato para assinatura.\n\nAbraço,\nCamila"),
        .replyToID = QStringLiteral("123"),
        .original = EmailSummary{
            .sender = QStringLiteral("Rafael Monteiro <rafael.monteiro@exemplo.com.br>"),
            .subject = QStringLiteral("Proposta comercial — Q4"),
            .date = QStringLiteral("ontem, 17:42"),
            .snippet = QStringLiteral("Oi Camila, segue a proposta revisada com os valores que "
                                      "conversamos. Consegue me dar um retorno até amanhã? ")
                           .repeated(4)}};
    EmailDraft fresh = reply;
    fresh.replyToID.reset();
    fresh.original.reset();
    fresh.subject = QStringLiteral("Proposta comercial — Q4");
    state.setLastRequest(
        QStringLiteral("Responde o Rafael dizendo que a proposta tá aprovada e que mando o "
                       "contrato amanhã"));
    state.setMailAccounts({QStringLiteral("Camila Duarte <camila.duarte@exemplo.com.br>")});
    const struct {
        const char* name;
        EmailDraft draft;
        bool unfold;
    } cases[] = {
        {"reply", reply, false},
        {"reply with the quoted message unfolded", reply, true},
        {"new e-mail", fresh, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        asked = ask(rig.controller(), mail(k.draft), &answer);
        NotchController notch(
            state, access,
            NotchServices{AppSettings::shared(), HistoryStore::shared(), AIStatus::shared()});
        notch.setEnabled(true);
        // The island follows its card (once the card has measured its text, once the quoted
        // message has unfolded) until it stands at the size it wants.
        const auto rest = [&] {
            int still = 0;
            EXPECT_TRUE(test::spinUntil(
                [&] {
                    settle();
                    const bool at = notch.view().islandFrame().size() == notch.model().islandSize();
                    still = at ? still + 1 : 0;
                    return still >= 3;
                },
                10000));
        };
        rest();
        auto* shown = qobject_cast<ConfirmCard*>(notch.view().card());
        ASSERT_NE(shown, nullptr);
        EmailComposerView* c = shown->composer();
        ASSERT_NE(c, nullptr);
        if (k.unfold) {
            ASSERT_NE(c->original(), nullptr);
            QTest::mouseClick(c->original(), Qt::LeftButton);
            rest();
        }

        // The entry after the chip stays on the chip's line: nothing empty under it.
        RecipientChip* rafael = chip(c->toField(), 0);
        ASSERT_NE(rafael, nullptr);
        EXPECT_LT(c->toField()->entry()->geometry().top(), rafael->geometry().bottom());
        EXPECT_EQ(c->toField()->height(), rafael->height()) << "one line of chips";

        // What the pieces' view shows of the body's well and of its text.
        QWidget* well = c->body()->parentWidget();
        QWidget* viewport = c->pieceScroll()->viewport();
        const QRect wellShown =
            QRect(well->mapTo(viewport, QPoint()), well->size()) & viewport->rect();
        EXPECT_GE(wellShown.height(), EmailComposerView::kBodyMinHeight)
            << "well shown " << wellShown.height() << " of " << well->height();
        const QRect inEditor(c->body()->viewport()->mapFrom(viewport, wellShown.topLeft()),
                             wellShown.size());
        const ShownText text = shownText(c->body(), inEditor);
        EXPECT_FALSE(text.cutLine) << "a line cut at " << text.height;
        // Where the island has the room, a short letter shows whole.
        if (!k.draft.original)
            EXPECT_EQ(c->body()->verticalScrollBar()->maximum(), 0) << "the letter shows whole";
        // The buttons stand inside the island's outline.
        const QRect island = notch.view().islandFrame();
        for (QWidget* b : {c->openButton(), c->cancelButton(), c->sendButton()})
            EXPECT_TRUE(island.contains(QRect(b->mapTo(&notch.view(), QPoint()), b->size())));
        int bars = 0;
        for (QScrollBar* bar : c->findChildren<QScrollBar*>())
            bars += bar->isVisible() && bar->maximum() > 0;
        EXPECT_LE(bars, 1) << "one scroll bar at most";
        // Pieces that scroll open at a piece's top: none is cut through its middle.
        const int start = c->pieceScroll()->verticalScrollBar()->value();
        QList<int> tops;
        for (QWidget* piece : c->pieces().mid(0, 4))
            if (piece->isVisible()) tops << piece->mapTo(c->pieceScroll()->widget(), QPoint()).y();
        if (!k.unfold) EXPECT_TRUE(tops.contains(start)) << "the view starts at " << start;
        {
            QImage image(notch.panel().size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(0xd8, 0xdc, 0xe6));
            QPainter p(&image);
            notch.panel().render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
            p.end();
            const QString dir = QStringLiteral(NOLVEA_BINARY_DIR "/screenshots");
            QDir().mkpath(dir);
            image.save(dir + QStringLiteral("/composer-ilha-") +
                       QString::fromLatin1(k.name).replace(u' ', u'-') + QStringLiteral(".png"));
        }
        rig.controller().resolveConfirmation(false);
        settle();
    }
}

// Where the keyboard goes when recipients change under it: a name the address book resolves
// while its address field is being filled hands the keyboard to where the person writes next,
// never to the chip's remove button; a recipient removed by its button, by Space or by a
// click, leaves the keyboard in the field that adds another.
TEST_F(Composer, TheKeyboardStaysWhereThePersonWritesWhenRecipientsChange) {
    EmailDraft draft{.to = {{.name = QStringLiteral("Joana")}},
                     .subject = QStringLiteral("Reunião"),
                     .body = QStringLiteral("Oi Joana,\n\namanhã às 10h?")};
    const struct {
        const char* name;
        bool another; // a second recipient still waits for its address
    } cases[] = {{"the last to complete", false}, {"another still to complete", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EmailDraft asked = draft;
        if (k.another) asked.to.push_back({.name = QStringLiteral("Zeca")});
        EmailComposerView& c = confirm(asked);
        settle();
        RecipientChip* joana = chip(c.toField(), 0);
        ASSERT_NE(joana, nullptr);
        ASSERT_TRUE(joana->addressField()->hasFocus());
        // The address book answers, as the confirmation's look-up does.
        EmailDraft found = state.emailDraft();
        found.to[0].name = QStringLiteral("Joana Prado");
        found.to[0].address = QStringLiteral("joana@prado.com");
        state.setEmailDraft(found);
        settle();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_NE(focused, joana->removeButton()) << "one Space would remove her";
        if (k.another)
            EXPECT_EQ(focused, chip(c.toField(), 1)->addressField())
                << focused->accessibleName().toStdString();
        else
            EXPECT_EQ(focused, c.body()) << focused->accessibleName().toStdString();
        rig.controller().resolveConfirmation(false);
        settle();
    }

    EmailComposerView& c = confirm({.to = {person("Ana", "ana@x.com"), person("Caio", "caio@x.com"),
                                           person("Eva", "eva@x.com")},
                                    .subject = QStringLiteral("Festa"),
                                    .body = QStringLiteral("Vem?")});
    settle();
    QToolButton* remove = chip(c.toField(), 0)->removeButton();
    remove->setFocus(Qt::TabFocusReason);
    QTest::keyClick(remove, Qt::Key_Space);
    settle();
    ASSERT_EQ(state.emailDraft().to.size(), 2u);
    EXPECT_EQ(QApplication::focusWidget(), c.toField()->entry());
    // A click on a chip's ×, the keyboard in the body meanwhile.
    c.body()->setFocus();
    QTest::mouseClick(chip(c.toField(), 1)->removeButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(state.emailDraft().to.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), c.toField()->entry());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("dora"));
    EXPECT_EQ(c.toField()->entry()->text(), QStringLiteral("dora")) << "nothing typed is lost";
    c.toField()->entry()->clear();
}

// The quoted message in paragraphs: the lines its sender's program broke are joined, and its
// folded cut ends in "…" where more follows; unfolded, more of it shows.
TEST_F(Composer, TheQuotedMessageShowsParagraphsCutWithAnEllipsis) {
    const QString snippet =
        QStringLiteral("Oi Camila,\n\nGostaria\nde saber\nse podemos marcar a reunião da\n"
                       "semana que vem para terça, porque segunda não consigo.\n"
                       "- pauta: contrato\n- local: escritório\n\nAbraço,\nRafael");
    EmailComposerView& c = confirm({.to = {person("Rafael", "rafael@x.com")},
                                    .subject = QStringLiteral("Re: Reunião"),
                                    .body = QStringLiteral("Pode ser."),
                                    .replyToID = QStringLiteral("9"),
                                    .original = EmailSummary{.sender = QStringLiteral("Rafael"),
                                                             .subject = QStringLiteral("Reunião"),
                                                             .snippet = snippet}});
    settle();
    OriginalEmailView* original = c.original();
    ASSERT_NE(original, nullptr);
    QLabel* text = original->snippet();
    const QStringList folded = text->text().split(u'\n');
    ASSERT_EQ(folded.size(), 2) << text->text().toStdString();
    EXPECT_EQ(folded[0], QStringLiteral("Oi Camila,"));
    EXPECT_TRUE(folded[1].startsWith(QStringLiteral("Gostaria de saber se")))
        << folded[1].toStdString();
    EXPECT_TRUE(folded[1].endsWith(QStringLiteral("…"))) << folded[1].toStdString();
    EXPECT_EQ(text->accessibleName(), EmailComposerRules::reflowed(snippet));

    original->setExpanded(true);
    settle();
    const QStringList unfolded = text->text().split(u'\n');
    EXPECT_GT(unfolded.size(), 2);
    EXPECT_LE(unfolded.size(), original->snippetLines());
    EXPECT_TRUE(text->text().contains(QStringLiteral("Gostaria de saber se podemos")))
        << text->text().toStdString();
    screenshot(*card, QStringLiteral("original-aberto"));
}

TEST_F(Composer, AChipHandsOnEachKeystrokeAndShowsTheAddressOnceFinished) {
    EmailComposerView& c = confirm({.to = {person("Beatriz", "")}});
    EXPECT_EQ(c.warning()->fullText(), QStringLiteral("Falta o e-mail de Beatriz"));
    EXPECT_FALSE(c.sendButton()->isEnabled());
    RecipientChip* bia = chip(c.toField(), 0);
    ASSERT_NE(bia, nullptr);
    QLineEdit* field = bia->addressField();
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->placeholderText(), QStringLiteral("e-mail"));
    EXPECT_TRUE(field->hasFocus()) << "the first field to complete has the keyboard";
    settle();
    screenshot(*card, QStringLiteral("falta-email"));

    // Each keystroke reaches the draft, so the warning and "Enviar" follow the typing; once
    // the address is a valid one it shows as text, as the chip shows an address, with the
    // keyboard still in it.
    struct Step {
        const char* typed;
        int erased; // backspaces after it
        const char* address;
        bool sendable;
    };
    const Step steps[] = {
        {"bia", 0, "bia", false},        {"@empresa.", 0, "bia@empresa.", false},
        {"c", 0, "bia@empresa.c", true}, {"om", 0, "bia@empresa.com", true},
        {"", 3, "bia@empresa.", false},
    };
    for (const Step& step : steps) {
        QTest::keyClicks(field, QString::fromUtf8(step.typed));
        for (int i = 0; i < step.erased; ++i)
            QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_EQ(state.emailDraft().to[0].address, QString::fromUtf8(step.address)) << step.typed;
        EXPECT_EQ(c.sendButton()->isEnabled(), step.sendable) << step.typed;
        EXPECT_EQ(c.warningMotion().isAppearing(), !step.sendable) << step.typed;
        EXPECT_TRUE(field->isVisible()) << step.typed;
        EXPECT_TRUE(field->hasFocus()) << step.typed;
        EXPECT_EQ(field->text(), QString::fromUtf8(step.address)) << step.typed;
        // As text: no placeholder, no field's width, the address's ink; complete, no edge.
        EXPECT_EQ(bia->showsAddressAsText(), step.sendable) << step.typed;
        EXPECT_EQ(field->width() < ComposerTokens::kAddressFieldWidth, step.sendable) << step.typed;
        EXPECT_EQ(field->placeholderText().isEmpty(), step.sendable) << step.typed;
    }
    // Finished half-typed, it is kept but not taken as complete: the field stays.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(state.emailDraft().to[0].address, QStringLiteral("bia@empresa."));
    EXPECT_TRUE(field->isVisible());
    EXPECT_FALSE(c.sendButton()->isEnabled());
    EXPECT_EQ(state.stage(), Stage::confirming) << "Return in a field never sends";

    // Completed and finished with Tab, it turns into text.
    QTest::keyClicks(field, QStringLiteral("com.br"));
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(state.emailDraft().to[0].address, QStringLiteral("bia@empresa.com.br"));
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(bia->addressButton()->text(), QStringLiteral("bia@empresa.com.br"));
    EXPECT_FALSE(c.warningMotion().isAppearing()) << "the warning fades away";
    settle();
    EXPECT_FALSE(c.warning()->isVisible());
    EXPECT_TRUE(c.sendButton()->isEnabled());

    // A shown address opens for editing again.
    QTest::mouseClick(bia->addressButton(), Qt::LeftButton);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("bia@empresa.com.br"));
    field->selectAll();
    finish(field, QStringLiteral("bia@casa.org"));
    EXPECT_EQ(state.emailDraft().to[0].address, QStringLiteral("bia@casa.org"));
    EXPECT_FALSE(field->isVisible());

    // A draft change that comes while the person types leaves their text alone.
    QTest::mouseClick(bia->addressButton(), Qt::LeftButton);
    field->setFocus();
    field->setText(QStringLiteral("bia@outra"));
    EmailDraft meanwhile = state.emailDraft();
    meanwhile.subject = QStringLiteral("Oi");
    state.setEmailDraft(meanwhile);
    EXPECT_EQ(field->text(), QStringLiteral("bia@outra"));

    QTest::mouseClick(bia->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(state.emailDraft().to.empty());
    EXPECT_EQ(c.warning()->fullText(), QStringLiteral("Sem destinatário"));
    EXPECT_EQ(c.toField()->entry()->placeholderText(), QStringLiteral("nome ou e-mail"));
}

// An address found in the contacts shows as text; clicked, it opens for editing holding that
// address, all selected; left unchanged, whether by Tab or by a click elsewhere, it stays.
TEST_F(Composer, AnAddressFoundInTheContactsOpensForEditingHoldingIt) {
    writeFile(ContactStore::defaultRoot() + QStringLiteral("/caio.vcf"),
              "BEGIN:VCARD\nN:Prado;Caio;;;\nEMAIL:caio@prado.com.br\nEND:VCARD\n");
    EmailComposerView& c = confirm({.to = {}, .subject = QStringLiteral("Oi")});
    finish(c.toField()->entry(), QStringLiteral("Caio"));
    ASSERT_TRUE(test::spinUntil([&] { return state.emailDraft().to[0].isValid(); }, 5000));
    settle();
    RecipientChip* caio = chip(c.toField(), 0);
    ASSERT_NE(caio, nullptr);
    const QString found = QStringLiteral("caio@prado.com.br");
    ASSERT_EQ(caio->addressButton()->text(), found);

    const struct {
        const char* name;
        std::function<void()> leave;
    } leavings[] = {
        {"Tab", [&] { QTest::keyClick(caio->addressField(), Qt::Key_Tab); }},
        {"a click on the subject", [&] { QTest::mouseClick(c.subject(), Qt::LeftButton); }},
        {"Return", [&] { QTest::keyClick(caio->addressField(), Qt::Key_Return); }},
    };
    for (const auto& l : leavings) {
        SCOPED_TRACE(l.name);
        QTest::mouseClick(caio->addressButton(), Qt::LeftButton);
        QLineEdit* field = caio->addressField();
        ASSERT_TRUE(field->isVisible());
        EXPECT_EQ(field->text(), found);
        EXPECT_EQ(field->selectedText(), found);
        EXPECT_TRUE(field->hasFocus());
        l.leave();
        EXPECT_EQ(state.emailDraft().to[0].address, found);
        EXPECT_FALSE(field->isVisible());
        EXPECT_EQ(caio->addressButton()->text(), found);
        EXPECT_TRUE(c.sendButton()->isEnabled());
    }
    // Typed over, the new address replaces it.
    QTest::mouseClick(caio->addressButton(), Qt::LeftButton);
    finish(caio->addressField(), QStringLiteral("caio@casa.org"));
    EXPECT_EQ(state.emailDraft().to[0].address, QStringLiteral("caio@casa.org"));
}

TEST_F(Composer, TheToAndCcFieldsAddRecipientsAndLookNamesUp) {
    EmailComposerView& c = confirm({.to = {}});
    QLineEdit* to = c.toField()->entry();

    // Blanks are ignored and left in the field.
    finish(to, QStringLiteral("   "));
    EXPECT_TRUE(state.emailDraft().to.empty());
    EXPECT_EQ(to->text(), QStringLiteral("   "));
    to->clear();

    finish(to, QStringLiteral("Caio Prado <caio@x.com>"));
    ASSERT_EQ(state.emailDraft().to.size(), 1u);
    EXPECT_EQ(state.emailDraft().to[0].name, QStringLiteral("Caio Prado"));
    EXPECT_EQ(state.emailDraft().to[0].address, QStringLiteral("caio@x.com"));
    EXPECT_EQ(to->text(), QString());
    EXPECT_EQ(to->placeholderText(), QString());
    EXPECT_EQ(state.stage(), Stage::confirming);

    // A bare name is looked up in the contacts; two addresses give a choice.
    finish(to, QStringLiteral("Dora"));
    ASSERT_EQ(state.emailDraft().to.size(), 2u);
    ASSERT_TRUE(test::spinUntil([&] { return state.emailDraft().to[1].isValid(); }, 5000));
    EXPECT_EQ(state.emailDraft().to[1].address, QStringLiteral("dora@reis.com"));
    settle();
    RecipientChip* dora = chip(c.toField(), 1);
    ASSERT_NE(dora, nullptr);
    ASSERT_NE(dora->addressButton()->menu(), nullptr);
    const auto choices = dora->addressButton()->menu()->actions();
    ASSERT_EQ(choices.size(), 2);
    choices[1]->trigger();
    EXPECT_EQ(state.emailDraft().to[1].address, QStringLiteral("dora@casa.org"));
    EXPECT_EQ(state.emailDraft().to[1].alternatives.size(), 2);
    // The chosen address fades in over the old one, the width following them.
    EXPECT_TRUE(dora->addressChange().isRunning());
    ASSERT_NE(dora->addressChange().leaving(), nullptr);
    rig.advance(51);
    QCoreApplication::processEvents();
    screenshot(*card, QStringLiteral("endereco-trocando"));
    settle();
    EXPECT_FALSE(dora->addressChange().isRunning());
    EXPECT_FALSE(dora->addressWidth().isRunning());
    EXPECT_EQ(dora->addressButton()->width(), dora->addressButton()->sizeHint().width());
    EXPECT_EQ(dora->addressButton()->text(), QStringLiteral("dora@casa.org ▾"));

    // A name nobody knows stays without address, named by the warning; its look-up finding
    // nothing changes nothing, so there is no moment to wait for.
    finish(to, QStringLiteral("Zeca"));
    EXPECT_EQ(c.warning()->fullText(), QStringLiteral("Falta o e-mail de Zeca"));

    // Cc: asked for with its button; Return adds, blanks only clear the field.
    EXPECT_FALSE(c.ccRow()->isVisible());
    QTest::mouseClick(c.ccButton(), Qt::LeftButton);
    EXPECT_TRUE(c.ccRow()->isVisible());
    QLineEdit* cc = c.ccField()->entry();
    EXPECT_EQ(cc->placeholderText(), QStringLiteral("e-mail"));
    finish(cc, QStringLiteral("  "));
    EXPECT_TRUE(state.emailDraft().cc.empty());
    EXPECT_EQ(cc->text(), QString());
    finish(cc, QStringLiteral("eva@x.com"));
    ASSERT_EQ(state.emailDraft().cc.size(), 1u);
    EXPECT_EQ(state.emailDraft().cc[0].address, QStringLiteral("eva@x.com"));
    EXPECT_EQ(cc->placeholderText(), QString());
    settle();
    screenshot(*card, QStringLiteral("destinatarios"));
    // Removing the last copy recipient keeps the row that was asked for.
    QTest::mouseClick(chip(c.ccField(), 0)->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(c.ccRow()->isVisible());
}

// A card that goes while the person is still typing a recipient (answered elsewhere, or the
// turn ended) takes the typed text with it: nothing is added to a draft mid-teardown.
TEST_F(Composer, ACardThatGoesWithARecipientHalfTypedClosesCleanly) {
    EmailComposerView& c = confirm({.to = {person("Ana", "ana@x.com")}});
    QLineEdit* field = c.toField()->entry();
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(test::spinUntil([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, QStringLiteral("Joana"));
    card.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(state.emailDraft().to.size(), 1u);
}

TEST_F(Composer, PiecesRiseInOneAfterAnotherChipsPopInAndOutAndTheCcRowComesDown) {
    FrameClock::shared().setReduceMotion(false);
    EmailComposerView& c =
        confirm({.to = {person("Ana", "ana@x.com")},
                 .original = EmailSummary{.sender = QStringLiteral("Ana <ana@x.com>"),
                                          .subject = QStringLiteral("Festa"),
                                          .snippet = QStringLiteral("Vem?")}});
    ASSERT_EQ(c.entrances().size(), 5);
    const auto progress = [&] {
        QList<double> out;
        for (WidgetTransition* t : c.entrances())
            out.append(t->progress());
        return out;
    };
    const auto pose = [&](int piece) {
        auto* effect = qobject_cast<PoseEffect*>(c.pieces()[piece]->graphicsEffect());
        return effect ? effect->pose() : Pose{};
    };
    EXPECT_EQ(progress(), QList<double>(5, 0.0));
    EXPECT_EQ(pose(4), (Pose{.opacity = 0, .offset = {0, 8}})) << "8 points low, unseen";
    // Each piece starts 0.05 s after the one above it.
    rig.advance(34);
    EXPECT_GT(progress()[0], 0);
    EXPECT_EQ(progress()[2], 0);
    rig.advance(85);
    EXPECT_GT(progress()[2], 0);
    EXPECT_EQ(progress()[4], 0);
    EXPECT_GT(progress()[0], progress()[2]);
    settle();
    EXPECT_EQ(progress(), QList<double>(5, 1.0));
    for (QWidget* piece : c.pieces())
        EXPECT_EQ(piece->graphicsEffect(), nullptr);

    // A chip added pops in from 0.7 of its size; a removed one shrinks away where it stood.
    finish(c.toField()->entry(), QStringLiteral("eva@x.com"));
    RecipientChip* eva = chip(c.toField(), 1);
    ASSERT_NE(eva, nullptr);
    auto* effect = qobject_cast<PoseEffect*>(eva->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->pose().scale, 0.7);
    settle();
    EXPECT_EQ(eva->graphicsEffect(), nullptr);
    QTest::mouseClick(chip(c.toField(), 0)->removeButton(), Qt::LeftButton);
    EXPECT_EQ(state.emailDraft().to.size(), 1u);
    ASSERT_EQ(c.toField()->leavingChips().size(), 1);
    RecipientChip* leaving = c.toField()->leavingChips()[0];
    EXPECT_TRUE(leaving->testAttribute(Qt::WA_TransparentForMouseEvents));
    rig.advance(85);
    ASSERT_NE(leaving->graphicsEffect(), nullptr);
    EXPECT_LT(qobject_cast<PoseEffect*>(leaving->graphicsEffect())->pose().scale, 1);
    settle();
    EXPECT_TRUE(c.toField()->leavingChips().isEmpty());
    EXPECT_EQ(c.toField()->chips(), QList<RecipientChip*>{eva});

    // The Cc row comes down under the "Para" row as it fades in.
    QTest::mouseClick(c.ccButton(), Qt::LeftButton);
    EXPECT_TRUE(c.ccRow()->isVisible());
    rig.advance(85);
    EXPECT_GT(c.ccMotion().progress(), 0);
    EXPECT_LT(c.ccMotion().progress(), 1);
    settle();
    EXPECT_EQ(c.ccMotion().progress(), 1);

    // The warning fades in.
    finish(c.toField()->entry(), QStringLiteral("Zeca"));
    EXPECT_TRUE(c.warning()->isVisible());
    rig.advance(51);
    EXPECT_LT(c.warningMotion().progress(), 1);
    settle();
    EXPECT_EQ(c.warningMotion().progress(), 1);
    screenshot(*card, QStringLiteral("movimento"));
}

TEST_F(Composer, WithReducedMotionTheCardIsThereAtOnce) {
    FrameClock::shared().setReduceMotion(true);
    EmailComposerView& c = confirm({.to = {person("Ana", "ana@x.com")}});
    for (WidgetTransition* t : c.entrances())
        EXPECT_EQ(t->progress(), 1);
    finish(c.toField()->entry(), QStringLiteral("eva@x.com"));
    EXPECT_EQ(chip(c.toField(), 1)->graphicsEffect(), nullptr);
    QTest::mouseClick(chip(c.toField(), 0)->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(c.toField()->leavingChips().isEmpty());
    FrameClock::shared().setReduceMotion(false);
}

TEST_F(Composer, ButtonsAndKeysAnswerTheConfirmationWithTheEditedDraft) {
    enum class How { sendButton, ctrlReturn, openButton, cancelButton, escape };
    const struct {
        const char* name;
        How how;
        std::optional<Choice> choice;
    } cases[] = {
        {"Enviar", How::sendButton, Choice::approve},
        {"Ctrl+Return", How::ctrlReturn, Choice::approve},
        {"Abrir no app de e-mail", How::openButton, Choice::alternate},
        {"Cancelar", How::cancelButton, Choice::decline},
        {"Escape", How::escape, Choice::decline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer.reset();
        EmailComposerView& view =
            confirm({.to = {person("Ana", "ana@x.com")}, .subject = QStringLiteral("Oi")});
        view.subject()->setFocus();
        view.subject()->selectAll();
        QTest::keyClicks(view.subject(), QStringLiteral("Ola"));
        // Keys wait out the card's first moments.
        if (c.how == How::escape || c.how == How::ctrlReturn) {
            const auto key = c.how == How::escape ? Qt::Key_Escape : Qt::Key_Return;
            const auto mods = c.how == How::escape ? Qt::NoModifier : Qt::ControlModifier;
            QTest::keyClick(view.subject(), key, mods);
            // An answer taken would have left the desk at once.
            EXPECT_TRUE(rig.controller().hasPendingConfirmation());
            rig.advance(400);
            QTest::keyClick(view.subject(), key, mods);
        } else {
            GlassButton* b = c.how == How::sendButton   ? view.sendButton()
                             : c.how == How::openButton ? view.openButton()
                                                        : view.cancelButton();
            QTest::mouseClick(b, Qt::LeftButton);
        }
        ASSERT_TRUE(test::spinUntil([&] { return answer.has_value(); }, 3000));
        EXPECT_EQ(answer->choice, *c.choice);
        if (*c.choice != Choice::decline) {
            EXPECT_EQ(JSONValue(answer->edits).optional(QStringLiteral("subject")),
                      QStringLiteral("Ola"));
        }
        card.reset();
    }
}

TEST_F(Composer, SendingIsBarredWhileARecipientIsIncomplete) {
    EmailComposerView& c =
        confirm({.to = {person("Ana", "ana@x.com")}, .cc = {person("Caio", "")}});
    rig.advance(400);
    EXPECT_EQ(c.warning()->fullText(), QStringLiteral("Falta o e-mail de Caio"));
    EXPECT_FALSE(c.sendButton()->isEnabled());
    QTest::keyClick(c.body(), Qt::Key_Return, Qt::ControlModifier);
    QTest::mouseClick(c.sendButton(), Qt::LeftButton);
    // An answer taken would have left the desk at once.
    EXPECT_TRUE(rig.controller().hasPendingConfirmation());
    EXPECT_EQ(state.stage(), Stage::confirming);
}

// The whole road: the agent asks to send, the person fixes the recipient in the composer,
// and the program that sends receives the fixed address.
class ComposerSends : public Composer {
protected:
    void SetUp() override {
        Composer::SetUp();
        ASSERT_TRUE(bin.isValid());
        path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ':' + path);
        // The program that sends: msmtp, found before any the machine has.
        const QString fake = bin.path() + QStringLiteral("/msmtp");
        writeFile(fake, "#!/bin/sh\ncat > \"$0.input\"\n");
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Platform::install<MailTransport>(std::make_shared<SendmailTransport>(QStringList{}));
        AppSettings::shared().setConfirmActions(true);
    }
    void TearDown() override {
        qputenv("PATH", path);
        Platform::uninstall<MailTransport>();
        Composer::TearDown();
    }
    // A program on PATH that keeps what it was given, as "<name>.input" and "<name>.args".
    void fake(const char* name) {
        const QString path = bin.path() + u'/' + QLatin1String(name);
        writeFile(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\ncat > \"$0.input\"\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void reply(const QString& text, const std::vector<test::ScriptedModel::Call>& calls = {}) {
        rig.enqueueReply(test::HttpResponse::json(test::ScriptedModel::body(text, calls)));
    }

    QTemporaryDir bin;
    QByteArray path;
};

TEST_F(ComposerSends, TheEditedRecipientIsWhatSendmailReceives) {
    reply({}, {{QStringLiteral("c1"), QStringLiteral("send_email"),
                QStringLiteral(R"({"to":["Ana Lima <ana@empresa>"],"subject":"Almoço",)"
                               R"("body":"Vamos almoçar amanhã?"})")}});
    reply(QStringLiteral("Pronto, enviei."));
    rig.controller().submitTyped(QStringLiteral("mande um e-mail para a Ana"));
    ASSERT_TRUE(rig.waitForStage(Stage::confirming, 20000));
    ASSERT_TRUE(state.pendingAction() && state.pendingAction()->email);
    card = std::make_unique<ConfirmCard>(*state.pendingAction(), state, access);
    card->show();
    card->takeFocus();
    EmailComposerView* c = card->composer();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->sendButton()->isEnabled()) << "the model's address has no domain";

    RecipientChip* ana = chip(c->toField(), 0);
    ASSERT_NE(ana, nullptr);
    ana->addressField()->selectAll();
    finish(ana->addressField(), QStringLiteral("ana.lima@empresa.com.br"));
    ASSERT_TRUE(c->sendButton()->isEnabled());
    QTest::mouseClick(c->sendButton(), Qt::LeftButton);

    const QString sent = bin.path() + QStringLiteral("/msmtp.input");
    ASSERT_TRUE(test::spinUntil([&] { return QFile::exists(sent); }, 20000));
    ASSERT_TRUE(test::spinUntil(
        [&] { return state.stage() == Stage::success || state.stage() == Stage::answer; }, 20000));
    QFile f(sent);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const MailMessage message = MailMessage::parse(f.readAll());
    EXPECT_EQ(message.header("To"), QByteArray("Ana Lima <ana.lima@empresa.com.br>"));
}

TEST_F(ComposerSends, OpeningInTheMailClientHandsItTheEditedDraft) {
    fake("xdg-email");
    reply({}, {{QStringLiteral("c1"), QStringLiteral("send_email"),
                QStringLiteral(R"({"to":["Ana Lima <ana@empresa>"],"subject":"Almoço",)"
                               R"("body":"Vamos?"})")}});
    reply(QStringLiteral("Abri no app de e-mail."));
    rig.controller().submitTyped(QStringLiteral("mande um e-mail para a Ana"));
    ASSERT_TRUE(rig.waitForStage(Stage::confirming, 20000));
    card = std::make_unique<ConfirmCard>(*state.pendingAction(), state, access);
    card->show();
    card->takeFocus();
    EmailComposerView* c = card->composer();
    ASSERT_NE(c, nullptr);
    RecipientChip* ana = chip(c->toField(), 0);
    ASSERT_NE(ana, nullptr);
    ana->addressField()->selectAll();
    finish(ana->addressField(), QStringLiteral("ana@empresa.com.br"));
    c->subject()->selectAll();
    QTest::keyClicks(c->subject(), QStringLiteral("Almoco de sexta"));
    QTest::mouseClick(c->openButton(), Qt::LeftButton);

    const QString args = bin.path() + QStringLiteral("/xdg-email.args");
    ASSERT_TRUE(test::spinUntil([&] { return QFile::exists(args); }, 20000));
    ASSERT_TRUE(test::spinUntil(
        [&] { return state.stage() == Stage::success || state.stage() == Stage::answer; }, 20000));
    QFile f(args);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString mailto = QString::fromUtf8(f.readAll()).trimmed();
    EXPECT_TRUE(mailto.startsWith(QStringLiteral("mailto:"))) << mailto.toStdString();
    EXPECT_TRUE(mailto.contains(QStringLiteral("ana@empresa.com.br"))) << mailto.toStdString();
    EXPECT_TRUE(mailto.contains(QStringLiteral("subject=Almoco%20de%20sexta")))
        << mailto.toStdString();
    EXPECT_FALSE(QFile::exists(bin.path() + QStringLiteral("/msmtp.input"))) << "not sent";
}
