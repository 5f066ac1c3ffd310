// The drawer's card with a real history store: search, rows that expand, copy, delete,
// clear-all's second press, and the empty states.
#include "DrawerShot.h"
#include "core/AppSettings.h"
#include "core/HistoryStore.h"
#include "support/FrameSteps.h"
#include "support/fakes/ManualClock.h"
#include "ui/drawer/DrawerCountsLabel.h"
#include "ui/drawer/DrawerMetaLabel.h"
#include "ui/drawer/DrawerPreviewLabel.h"
#include "ui/drawer/DrawerRow.h"
#include "ui/drawer/DrawerTextMeasures.h"
#include "ui/drawer/HistoryDrawerModel.h"
#include "ui/drawer/HistoryDrawerView.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/RevealBox.h"
#include "ui/kit/motion/WidthMotion.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/ClampedLabel.h"
#include "ui/kit/widgets/FocusRing.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/kit/widgets/MarkdownText.h"
#include "ui/shared/HistoryConversationView.h"
#include "ui/shared/HistoryList.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace nolvea;
using Kind = HistoryEntry::Kind;

namespace {

// Builds an entry through HistoryEntry::make and then overwrites its date, so each test decides
// which day group the entry falls into; the literals are read as UTF-8 so their accented
// Portuguese text stays intact.
HistoryEntry entry(Kind kind, const char* app, const char* said, const char* output,
                   QDateTime when) {
    HistoryEntry e = HistoryEntry::make(kind, QString::fromUtf8(app), QString::fromUtf8(said),
                                        QString::fromUtf8(output));
    e.date = when;
    return e;
}

// Each test gets a fresh history file in a temporary folder holding three entries dated three days
// ago, yesterday and now, an opened model, and a shown 400×900 view whose close callback only
// counts its calls.
class DrawerView : public test::FrameSteps {
protected:
    void SetUp() override {
        FrameSteps::SetUp();
        // AppSettings::shared() outlives each test, so the hotkey is set again here and every test
        // starts from the same choice whatever an earlier one left.
        AppSettings::shared().setHotkey(HotkeyChoice::fn);
        // The fake clock and the entries share one instant, so the entry dated now lands under
        // "Hoje" and the one a day back under "Ontem".
        const QDateTime now = QDateTime::currentDateTimeUtc();
        clock.setNow(now);
        // The word totals expected later fit a count of each entry's said text: 0 here, 3 for "bom
        // dia equipe" and 5 for the agent's question, giving 8, and 5 once the second entry is
        // deleted.
        history.add(entry(Kind::dictation, "Kate", "", "Relatório enviado", now.addDays(-3)));
        history.add(entry(Kind::dictation, "Firefox", "bom dia equipe", "Bom dia, equipe!",
                          now.addDays(-1)));
        // The agent answer carries bold and a link, which later tests use to check that the markup
        // is dropped from the plain text and that links open only for some schemes.
        history.add(entry(Kind::agent, "", "que horas são em Lisboa",
                          "São **14h** em Lisboa. Veja [o mapa](https://example.com/mapa).", now));
        // The model is opened before the view is built, so the card is showing from the start; the
        // animation tests close it first so they can watch it come back.
        model.setOpen(true);
        view = std::make_unique<HistoryDrawerView>(model, history, AppSettings::shared(),
                                                   [this] { ++closes; });
        // 400×900 matches the gradient that saveDrawerShot paints, so the backdrop spans the whole
        // screenshot.
        view->resize(400, 900);
        view->show();
    }
    void TearDown() override {
        // The view is destroyed before the base tear-down, so none of it is still alive while
        // FrameSteps cleans up.
        view.reset();
        FrameSteps::TearDown();
    }

    void screenshot(const QString& name) { test::saveDrawerShot(*view, name); }
    // Advances the fake clock one frame at a time and rounds up to whole frames; with a 16 ms
    // interval, for example, run(100) takes 7 steps, which is 112 ms. Posted events are flushed
    // once at the end.
    void run(int ms) {
        for (int t = 0; t < ms; t += FrameClock::kIntervalMs)
            clock.advance(std::chrono::milliseconds(FrameClock::kIntervalMs));
        QCoreApplication::processEvents();
    }
    // Reads each row's full text, not the clipped text it draws, in the order the view lists its
    // rows.
    QStringList previews() const {
        QStringList out;
        for (DrawerRow* r : view->rows())
            out.append(r->preview()->fullText());
        return out;
    }

    QTemporaryDir dir;
    // The history path is built from dir.path(), which works because members are initialized in
    // declaration order and dir is declared first.
    HistoryStore history{dir.path() + QStringLiteral("/history.json")};
    HistoryDrawerModel model;
    std::unique_ptr<HistoryDrawerView> view;
    // Counts calls of the close callback passed to the view.
    int closes = 0;
};

} // namespace

TEST_F(DrawerView, ListsTheHistoryByDayAndSearchesIt) {
    EXPECT_EQ(view->counts()->text(), QStringLiteral("3 registros · 8 palavras ditadas"));
    // The third group title, for the entry three days old, is only counted, not compared.
    EXPECT_EQ(view->groupTitles().mid(0, 2), QStringList({"Hoje", "Ontem"}));
    EXPECT_EQ(view->groupTitles().size(), 3);
    // Newest first: the agent entry from now, then yesterday's dictation, then the oldest.
    EXPECT_EQ(previews(),
              QStringList({"que horas são em Lisboa", "Bom dia, equipe!", "Relatório enviado"}));
    // The clear button is shown only while the field holds text.
    EXPECT_FALSE(view->searchClearButton()->isVisible());
    screenshot(QStringLiteral("lista"));

    QTest::keyClicks(view->searchField(), QStringLiteral("firefox"));
    EXPECT_EQ(model.query(), QStringLiteral("firefox"));
    // "firefox" matches the application name, not the text, so the search also covers that field.
    EXPECT_EQ(previews(), QStringList({"Bom dia, equipe!"}));
    // The counts cover the whole history, so filtering leaves them as they were.
    EXPECT_EQ(view->counts()->text(), QStringLiteral("3 registros · 8 palavras ditadas"));
    EXPECT_TRUE(view->searchClearButton()->isVisible());

    // keyClicks appends to the existing text, so the query becomes "firefoxzzz" and nothing
    // matches.
    QTest::keyClicks(view->searchField(), QStringLiteral("zzz"));
    EXPECT_TRUE(view->emptyState()->isVisible());
    EXPECT_EQ(view->emptyTitle()->text(), QStringLiteral("Nenhum resultado"));
    EXPECT_EQ(view->emptyHint()->text(), QStringLiteral("Tente outra busca."));

    QTest::mouseClick(view->searchClearButton(), Qt::LeftButton);
    EXPECT_EQ(view->searchField()->text(), QString());
    EXPECT_EQ(view->rows().size(), 3);

    // Escape in the search field closes the drawer and keeps the text.
    QTest::keyClicks(view->searchField(), QStringLiteral("bom"));
    QTest::keyClick(view->searchField(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(model.query(), QStringLiteral("bom"));
}

// A long request shows two whole lines, the second cut after a word with "…": the label is as
// tall as the two lines it draws, descenders included.
TEST_F(DrawerView, ALongPreviewShowsTwoWholeLines) {
    history.add(HistoryEntry::make(Kind::agent, QStringLiteral("Kate"),
                                   QStringLiteral("manda um e-mail pra Maria dizendo que eu chego "
                                                  "atrasado hoje porque o trem parou na estação, "
                                                  "e avisa também o João e a equipe do projeto"),
                                   QStringLiteral("Avisado.")));
    // Gives the new row time to lay out at its final width before its clipped text is read.
    run(1000);
    // The row is found by its text rather than by its position, so the check does not depend on
    // how the new entry's date sorts.
    const ClampedLabel* preview = nullptr;
    for (DrawerRow* r : view->rows())
        if (r->preview()->fullText().startsWith(u"manda")) preview = r->preview();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->text().endsWith(u'…')) << preview->text().toStdString();
    const int width = preview->contentsRect().width();
    // Measured at the label's contents width, the clipped text must wrap to exactly two lines.
    EXPECT_EQ(ClampedLabel::lineCount(preview->text(), preview->font(), width), 2);
    // A 10000 px tall box leaves only the width to limit the wrapping, so this is the full height
    // the two lines need, and the label must be at least that tall.
    const QRect drawn =
        QFontMetrics(preview->font())
            .boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, preview->text());
    EXPECT_GE(preview->contentsRect().height(), drawn.height());
}

// The previews keep their measures between layouts and rows: one whose text, font or margins
// changed is measured afresh, as a label that keeps nothing would be, and never given another
// preview's measures.
TEST(DrawerPreview, MeasuresAfreshOnceItsTextFontOrMarginsChange) {
    const QString shortText = QStringLiteral("nota curta");
    const QString longText = QStringLiteral("manda um e-mail pra Maria dizendo que eu chego "
                                            "atrasado hoje porque o trem parou na estação");
    // Each kind of change is named so that SCOPED_TRACE reports which one failed.
    struct Change {
        const char* what;
        std::function<void(ClampedLabel&)> apply;
    };
    const QList<Change> changes{
        {"text", [&](ClampedLabel& l) { l.setFullText(longText); }},
        {"font",
         [](ClampedLabel& l) {
             QFont f = l.font();
             // pixelSize() is -1 for a font set in points, so such a font gets 30 px instead of a
             // doubled value.
             f.setPixelSize(f.pixelSize() > 0 ? f.pixelSize() * 2 : 30);
             l.setFont(f);
         }},
        {"margins", [](ClampedLabel& l) { l.setContentsMargins(0, 6, 40, 3); }},
    };
    // Two widths give the shared measures more than one height-for-width entry per label.
    const QList<int> widths{120, 260};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // A fresh store for each change keeps measures from one iteration out of the next.
        const auto shared = std::make_shared<DrawerTextMeasures>();
        // Another row's preview measured first, as it is now.
        DrawerPreviewLabel other(2, shared);
        other.setFullText(shortText);
        // kept shares the store with other, while plain is an ordinary ClampedLabel with nothing
        // cached, so plain serves as the reference.
        DrawerPreviewLabel kept(2, shared);
        ClampedLabel plain(2);
        // The cast gives the initializer list a single element type, ClampedLabel*.
        for (ClampedLabel* l : {static_cast<ClampedLabel*>(&kept), &plain})
            l->setFullText(shortText);
        // other fills the store first, at both widths, so that kept could wrongly pick up its
        // values.
        const QSize otherHint = other.sizeHint();
        for (const int width : widths)
            other.heightForWidth(width);
        EXPECT_EQ(kept.sizeHint(), plain.sizeHint());
        for (const int width : widths)
            EXPECT_EQ(kept.heightForWidth(width), plain.heightForWidth(width)) << width;
        // The same change is applied to both labels, so any difference afterwards comes from
        // kept's cached measures.
        c.apply(kept);
        c.apply(plain);
        for (const int width : widths) {
            EXPECT_EQ(kept.heightForWidth(width), plain.heightForWidth(width)) << width;
            // The lines shown at that width, kept too.
            for (ClampedLabel* l : {static_cast<ClampedLabel*>(&kept), &plain})
                l->resize(width, l->heightForWidth(width));
            EXPECT_EQ(kept.text(), plain.text()) << width;
        }
        EXPECT_EQ(kept.sizeHint(), plain.sizeHint());
        // Changing kept must leave the preview it shares with untouched.
        EXPECT_EQ(other.sizeHint(), otherHint);
    }
    // Nor the measures of a preview of more lines.
    const auto shared = std::make_shared<DrawerTextMeasures>();
    // Both labels share one store and hold the same text; only their line limits differ.
    DrawerPreviewLabel two(2, shared), one(1, shared);
    ClampedLabel plainOne(1);
    for (ClampedLabel* l : std::initializer_list<ClampedLabel*>{&two, &one, &plainOne})
        l->setFullText(longText);
    // Asserted first so the next check means something: if the two-line height equaled the
    // one-line height, reusing it would go unnoticed.
    ASSERT_GT(two.heightForWidth(200), plainOne.heightForWidth(200));
    EXPECT_EQ(one.heightForWidth(200), plainOne.heightForWidth(200));
    EXPECT_EQ(one.sizeHint(), plainOne.sizeHint());
}

// A row's meta line keeps its size hints between rows: changed, it measures as a plain label
// would, and never takes another line's measures.
TEST(DrawerMeta, MeasuresAsAPlainLabelOnceItsTextFontOrMarginsChange) {
    // The same pattern as the preview test, for the meta line, with a plain QLabel as the
    // reference.
    const auto shared = std::make_shared<DrawerTextMeasures>();
    DrawerMetaLabel other(QStringLiteral("Ditado · Kate · 09:15"), shared);
    const QSize otherHint = other.sizeHint();
    DrawerMetaLabel kept(QStringLiteral("Agente · 09:15"), shared);
    QLabel plain(QStringLiteral("Agente · 09:15"));
    // Plain text format keeps the reference label from reading the text as rich text.
    plain.setTextFormat(Qt::PlainText);
    // Both the size hint and the minimum size hint are compared after each step.
    const auto expectSame = [&](const char* what) {
        EXPECT_EQ(kept.sizeHint(), plain.sizeHint()) << what;
        EXPECT_EQ(kept.minimumSizeHint(), plain.minimumSizeHint()) << what;
    };
    expectSame("as made");
    for (QLabel* l : {static_cast<QLabel*>(&kept), &plain})
        l->setText(QStringLiteral("Ditado · Firefox · ontem às 23:59"));
    expectSame("text");
    for (QLabel* l : {static_cast<QLabel*>(&kept), &plain}) {
        QFont f = l->font();
        f.setPixelSize(26);
        l->setFont(f);
    }
    expectSame("font");
    for (QLabel* l : {static_cast<QLabel*>(&kept), &plain})
        l->setContentsMargins(0, 6, 0, 0);
    expectSame("margins");
    EXPECT_EQ(other.sizeHint(), otherHint);
}

TEST_F(DrawerView, ARowExpandsIntoItsConversationWithCopyAndDelete) {
    // Rows are listed newest first, so row 0 is the agent entry and row 1 is yesterday's
    // dictation.
    DrawerRow* agent = view->rows()[0];
    DrawerRow* dictation = view->rows()[1];
    QTest::mouseClick(agent->header(), Qt::LeftButton, {}, {300, 10});
    EXPECT_EQ(model.expandedID(), agent->entry().id);
    EXPECT_TRUE(agent->isExpanded());
    EXPECT_FALSE(agent->preview()->isVisible());
    ASSERT_NE(agent->conversation(), nullptr);
    ASSERT_NE(agent->conversation()->request(), nullptr);
    EXPECT_EQ(agent->conversation()->request()->text(), QStringLiteral("que horas são em Lisboa"));
    // The markdown's bold markers and link syntax are gone from the plain text, while the link's
    // words stay.
    EXPECT_EQ(agent->conversation()->answer()->plainText(),
              QStringLiteral("São 14h em Lisboa. Veja o mapa."));
    screenshot(QStringLiteral("conversa"));

    // Another row folds the first; a dictation that says what it typed shows no bubble.
    QTest::mouseClick(dictation->header(), Qt::LeftButton, {}, {300, 10});
    EXPECT_FALSE(agent->isExpanded());
    EXPECT_TRUE(dictation->isExpanded());
    ASSERT_NE(dictation->conversation(), nullptr);
    EXPECT_NE(dictation->conversation()->request(), nullptr); // "bom dia equipe" adds to it

    GlassButton* copy = dictation->copyButton();
    run(1000); // the conversation has unfolded
    // Taken once the conversation has fully unfolded, before the title changes.
    const int copyWidth = copy->width();
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Bom dia, equipe!"));
    EXPECT_EQ(copy->look().title, QStringLiteral("Copiado"));
    // "Copiar" fades out as "Copiado" fades in, and the capsule widens with them.
    ASSERT_TRUE(dictation->copyChange()->isRunning());
    ASSERT_NE(dictation->copyChange()->leaving(), nullptr);
    ASSERT_TRUE(dictation->copyWidth()->isRunning());
    EXPECT_EQ(copy->width(), copyWidth) << "it starts from the old label's width";
    // A few frames in, the width should lie strictly between the old label's width and the new
    // size hint.
    run(51);
    EXPECT_GT(copy->width(), copyWidth);
    EXPECT_LT(copy->width(), copy->sizeHint().width());
    screenshot(QStringLiteral("copiar-trocando"));
    run(1000);
    EXPECT_FALSE(dictation->copyWidth()->isRunning());
    EXPECT_EQ(copy->width(), copy->sizeHint().width());
    // The row keeps "Copiado" while it exists, through a search that keeps it.
    model.setQuery(QStringLiteral("bom"));
    ASSERT_EQ(view->rows().size(), 1);
    EXPECT_EQ(view->rows()[0], dictation);
    EXPECT_EQ(dictation->copyButton()->look().title, QStringLiteral("Copiado"));
    model.setQuery({});

    // Removing the 3-word entry takes the counts from 3 entries and 8 words to 2 and 5.
    QTest::mouseClick(dictation->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(history.entries().size(), 2);
    EXPECT_EQ(previews(), QStringList({"que horas são em Lisboa", "Relatório enviado"}));
    EXPECT_EQ(view->counts()->text(), QStringLiteral("2 registros · 5 palavras ditadas"));

    // Clicking the expanded row folds it.
    QTest::mouseClick(view->rows()[0]->header(), Qt::LeftButton, {}, {300, 10});
    QTest::mouseClick(view->rows()[0]->header(), Qt::LeftButton, {}, {300, 10});
    EXPECT_EQ(model.expandedID(), std::nullopt);
}

// By keyboard alone: Tab from the search field goes on through the rows and what an unfolded
// one offers, round to the header's buttons; a row's header reads as a button that says
// whether it is unfolded, and its press action unfolds it.
TEST_F(DrawerView, TabReachesEveryButtonAndRowsReadAsButtonsThatUnfold) {
    DrawerRow* dictation = view->rows()[1];
    QAccessibleInterface* header = QAccessible::queryAccessibleInterface(dictation->header());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->role(), QAccessible::Button);
    // Before it is pressed, the header reports that it can unfold and is folded.
    EXPECT_TRUE(header->state().expandable);
    EXPECT_TRUE(header->state().collapsed);
    EXPECT_FALSE(header->state().expanded);
    ASSERT_NE(header->actionInterface(), nullptr);
    header->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(model.expandedID(), dictation->entry().id);
    EXPECT_TRUE(header->state().expanded);
    EXPECT_FALSE(header->state().collapsed);
    // Lets the unfolded conversation lay out, so its buttons are in the focus chain before the
    // walk.
    run(1000);

    // Focus changes and key clicks need an active window, so the test waits for it before walking.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->searchField()->setFocus();
    QStringList walk;
    // Capped at 20 steps so a focus chain that never comes back to the search field ends the walk
    // instead of looping forever.
    for (int step = 0; step < 20; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        walk << at->accessibleName();
        if (at == view->searchField()) break;
    }
    // Each row is read as it shows: its preview, then its line of kind, application and time.
    const auto shown = [&](int row, const char* preview) {
        return QString::fromUtf8(preview) + QStringLiteral(" — ") +
               view->rows()[row]->meta()->text();
    };
    // Only the unfolded row adds its Copy and Delete buttons; the walk then reaches the header's
    // clear and close buttons and wraps back to the search field.
    EXPECT_EQ(walk, (QStringList{shown(0, "que horas são em Lisboa"), shown(1, "Bom dia, equipe!"),
                                 "Copiar", "Apagar", shown(2, "Relatório enviado"),
                                 "Limpar histórico", "Fechar", "Buscar no histórico"}));
    EXPECT_TRUE(view->rows()[1]->meta()->text().startsWith(QStringLiteral("Ditado · Firefox · ")));

    // The row the keyboard is on is lit as one under the pointer is, and shows the keyboard's
    // ring as every other control does, until the keyboard moves on.
    DrawerRow* first = view->rows()[0];
    QTest::keyClick(view->searchField(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), first->header());
    run(1000);
    // 0.045 is the fill for a row lit by focus; an unfolded row uses 0.06, as checked later.
    EXPECT_EQ(first->fill(), 0.045);
    EXPECT_EQ(FocusRing::shownFor(), first->header());
    screenshot(QStringLiteral("linha-com-anel"));
    QTest::keyClick(first->header(), Qt::Key_Tab);
    run(1000);
    EXPECT_EQ(first->fill(), 0);
    view->searchField()->setFocus();

    // The keyboard's press on a reached button does what a click does.
    QTest::keyClicks(view->searchField(), QStringLiteral("bom"));
    // With text in the field the clear button is visible, so it becomes the next Tab stop.
    QTest::keyClick(view->searchField(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->searchClearButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(model.query(), QString());
    // TabFocusReason makes the close button's focus count as reached by keyboard.
    view->closeButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view->closeButton(), Qt::Key_Space);
    EXPECT_EQ(closes, 1);
}

TEST_F(DrawerView, AnEntryOfMegabytesIsCutBeforeItIsShownAndCopiedWhole) {
    // "palavra " is 8 characters repeated 131072 times, 1,048,576 characters in all.
    const QString huge = QStringLiteral("palavra ").repeated(1 << 17);
    HistoryEntry big = HistoryEntry::make(Kind::agent, QStringLiteral("Kate"),
                                          QStringLiteral("pergunta ").repeated(1 << 17), huge);
    history.add(big);
    // Lets the view take in the added entry before its rows are read.
    QCoreApplication::processEvents();
    DrawerRow* row = view->rows()[0];
    // The big entry is the newest, so it comes first.
    ASSERT_EQ(row->entry().id, big.id);
    // The +1 allows for the "…" added after the cut.
    EXPECT_LE(row->preview()->text().size(), HistoryList::kPreviewLength + 1);
    // Read as the row shows it: the cut preview, then its kind, application and time.
    const qsizetype spoken = HistoryList::kPreviewLength + 1 + 3 + row->meta()->text().size();
    EXPECT_LE(row->accessibleName().size(), spoken);
    EXPECT_LE(row->header()->accessibleName().size(), spoken);

    QTest::mouseClick(row->header(), Qt::LeftButton, {}, {300, 10});
    ASSERT_NE(row->conversation(), nullptr);
    ASSERT_NE(row->conversation()->request(), nullptr);
    // Both the request and the answer shown are cut to kShownLength plus the ellipsis.
    EXPECT_LE(row->conversation()->request()->text().size(), HistoryList::kShownLength + 1);
    EXPECT_LE(row->conversation()->answer()->markdown().size(), HistoryList::kShownLength + 1);
    EXPECT_TRUE(row->conversation()->answer()->markdown().endsWith(u'…'));
    run(1000);
    QTest::mouseClick(row->copyButton(), Qt::LeftButton);
    // The copy uses the stored output, so all 1,048,576 characters reach the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text().size(), huge.size());
}

TEST_F(DrawerView, ClearingAllTakesASecondPressWithinThreeSeconds) {
    GlassButton* clear = view->clearButton();
    // The first press only asks; nothing is deleted yet.
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(view->isConfirmingClear());
    EXPECT_EQ(clear->look().title, QStringLiteral("Apagar tudo?"));
    EXPECT_EQ(clear->look().ink, Theme::failure()) << "the question is written in red";
    // Three seconds on the fake clock withdraw the question, and all entries are still there.
    clock.advance(std::chrono::milliseconds(3000));
    EXPECT_FALSE(view->isConfirmingClear());
    EXPECT_EQ(clear->look().ink, std::nullopt);
    EXPECT_EQ(history.entries().size(), 3);

    // A first press gets its full three seconds even after an earlier one.
    QTest::mouseClick(clear, Qt::LeftButton);
    clock.advance(std::chrono::milliseconds(2000));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(history.entries().isEmpty());
    // With no history left, the clear button is hidden and the empty state takes its place.
    EXPECT_FALSE(clear->isVisible());
    EXPECT_TRUE(view->emptyState()->isVisible());
    EXPECT_EQ(view->emptyTitle()->text(), QStringLiteral("Nada por aqui ainda"));
    EXPECT_EQ(view->emptyHint()->text(), QStringLiteral("Segure Menu ☰ e fale em qualquer app."));
    EXPECT_EQ(view->counts()->text(), QStringLiteral("0 registros · 0 palavras ditadas"));
    screenshot(QStringLiteral("vazio"));

    // Closing the model hides the card once the closing motion has run its course.
    model.setOpen(false);
    run(1000);
    EXPECT_FALSE(view->card()->isVisible());
}

TEST_F(DrawerView, TheCardSlidesInFromTheEdgeAndRowsUnfoldTheirConversation) {
    // FrameClock::shared() is shared by all tests, so motion is switched on here and the setting
    // is restored at the end.
    FrameClock::shared().setReduceMotion(false);
    QWidget* card = view->card();
    // Reads the card's horizontal offset from its PoseEffect, and counts a missing effect as 0,
    // which means the card is in place.
    const auto offset = [&] {
        auto* effect = qobject_cast<PoseEffect*>(card->graphicsEffect());
        return effect ? effect->pose().offset.x() : 0.0;
    };
    model.setOpen(false);
    run(1000);
    ASSERT_FALSE(card->isVisible());

    model.setOpen(true);
    EXPECT_TRUE(card->isVisible());
    // The card starts exactly its right edge's distance to the left; a card at x 16 and 368 wide,
    // for example, would start at -384.
    EXPECT_EQ(offset(), -(card->x() + card->width())) << "behind the screen's edge at first";
    run(68);
    const double early = offset();
    EXPECT_LT(early, 0);
    run(68);
    EXPECT_GT(offset(), early) << "on its way in";
    screenshot(QStringLiteral("entrando"));
    // Once the slide has settled, the effect is removed instead of being left at zero offset.
    run(2000);
    EXPECT_EQ(card->graphicsEffect(), nullptr) << "in place";

    // Closing slides it back out and then takes it away.
    model.setOpen(false);
    run(100);
    EXPECT_TRUE(card->isVisible());
    EXPECT_LT(offset(), 0);
    run(1500);
    EXPECT_FALSE(card->isVisible());
    model.setOpen(true);
    run(2000);

    // A row's conversation comes down from under its header and the chevron turns.
    DrawerRow* row = view->rows()[0];
    // Taken before unfolding, so the growth can be measured against it.
    const int folded = row->height();
    QTest::mouseClick(row->header(), Qt::LeftButton, {}, {300, 10});
    ASSERT_NE(row->detail(), nullptr);
    // Right after the click no frame has run yet, so the detail has not started opening.
    EXPECT_EQ(row->detail()->fraction(), 0);
    run(120);
    const double part = row->detail()->fraction();
    EXPECT_GT(part, 0);
    EXPECT_LT(part, 1);
    EXPECT_GT(row->chevronAngle(), 0);
    EXPECT_LT(row->chevronAngle(), 90);
    run(2000);
    EXPECT_EQ(row->detail()->fraction(), 1);
    EXPECT_EQ(row->chevronAngle(), 90);
    // 0.06 is the fill for an unfolded row, stronger than the 0.045 used for keyboard focus.
    EXPECT_EQ(row->fill(), 0.06);
    EXPECT_GT(row->height(), folded + 40);
    screenshot(QStringLiteral("conversa-aberta"));

    // Folding takes it back up and away; the copy and delete go with it at once.
    QTest::mouseClick(row->header(), Qt::LeftButton, {}, {300, 10});
    // The conversation goes at once, while the detail box stays and closes over the following
    // frames.
    EXPECT_EQ(row->conversation(), nullptr);
    ASSERT_NE(row->detail(), nullptr);
    run(120);
    ASSERT_NE(row->detail(), nullptr);
    EXPECT_LT(row->detail()->fraction(), 1);
    run(2000);
    // The detail is removed through deferred deletion, so those posted events are sent before
    // checking that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(row->detail(), nullptr);
    EXPECT_EQ(row->chevronAngle(), 0);

    // A deleted entry's row fades where it stood, taking no clicks, and then goes.
    QTest::mouseClick(row->header(), Qt::LeftButton, {}, {300, 10});
    run(2000);
    // The row leaves the list at once but stays in leavingRows while it fades out.
    QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(view->rows().size(), 2);
    ASSERT_EQ(view->leavingRows(), QList<DrawerRow*>{row});
    // A fading row ignores the mouse, so clicks pass through to whatever lies beneath it.
    EXPECT_TRUE(row->testAttribute(Qt::WA_TransparentForMouseEvents));
    run(100);
    auto* fading = qobject_cast<PoseEffect*>(row->graphicsEffect());
    ASSERT_NE(fading, nullptr);
    EXPECT_LT(fading->pose().opacity, 1);
    run(2000);
    EXPECT_TRUE(view->leavingRows().isEmpty());
    // The old row no longer exists, so the test continues with a row that is still listed.
    row = view->rows()[0];

    // With reduced motion everything lands at once.
    FrameClock::shared().setReduceMotion(true);
    QTest::mouseClick(row->header(), Qt::LeftButton, {}, {300, 10});
    EXPECT_EQ(row->detail()->fraction(), 1);
    EXPECT_EQ(row->chevronAngle(), 90);
    model.setOpen(false);
    EXPECT_FALSE(card->isVisible());
    FrameClock::shared().setReduceMotion(false);
}

TEST_F(DrawerView, TheCountsRollTheirDigitsAndClearAllCrossFadesItsLabel) {
    FrameClock::shared().setReduceMotion(false);
    run(2000);
    DrawerCountsLabel* counts = view->counts();
    EXPECT_FALSE(counts->isRolling());

    // Deleting an entry rolls the changed digits down; the label says the new text at once.
    const QStringList titlesBefore = view->groupTitles();
    // A copy: removing replaces the list being walked.
    for (const HistoryEntry& e : QList<HistoryEntry>(history.entries()))
        if (e.output == u"Bom dia, equipe!") history.remove(e);
    // The text already shows the new totals while the digits are still rolling.
    EXPECT_EQ(counts->text(), QStringLiteral("2 registros · 5 palavras ditadas"));
    // Its day's title went with it, at once: no old title is left drawn over the new list.
    ASSERT_LT(view->groupTitles().size(), titlesBefore.size());
    // Any visible label still showing an old day title must be one of the current titles, so no
    // stale heading is left drawn.
    for (const QLabel* l : view->findChildren<QLabel*>())
        if (l->isVisible() && titlesBefore.contains(l->text()))
            EXPECT_TRUE(view->groupTitles().contains(l->text())) << l->text().toStdString();
    ASSERT_TRUE(counts->isRolling());
    using R = DrawerCountMotion::Role;
    QStringList entering;
    for (const DrawerCountMotion::Piece& p : counts->pieces())
        if (p.role == R::entering) entering.append(p.text);
    // From "3 registros · 8 palavras" to "2 … 5", only the digits 2 and 5 change, so only they
    // roll in.
    EXPECT_EQ(entering, QStringList({"2", "5"}));
    run(100);
    EXPECT_GT(counts->progress(), 0);
    EXPECT_LT(counts->progress(), 1);
    screenshot(QStringLiteral("contagem-rolando"));
    run(2000);
    EXPECT_FALSE(counts->isRolling());
    // When the roll finishes, its pieces are dropped.
    EXPECT_TRUE(counts->pieces().isEmpty());

    // The first press fades the trash out as the question fades in, and back after 3 s.
    // The capsule widens from the round trash to the question with the same spring, the
    // trash fading in its middle.
    GlassButton* clear = view->clearButton();
    const int round = clear->width();
    QTest::mouseClick(clear, Qt::LeftButton);
    ASSERT_TRUE(view->clearChange().isRunning());
    ASSERT_NE(view->clearChange().leaving(), nullptr) << "the trash's picture on its way out";
    ASSERT_TRUE(view->clearWidth().isRunning());
    run(68);
    const double part = view->clearChange().progress();
    EXPECT_GT(part, 0);
    EXPECT_LT(part, 1);
    // Read after the click, the size hint is the width the question needs.
    const int question = clear->sizeHint().width();
    EXPECT_GT(clear->width(), round);
    EXPECT_LT(clear->width(), question);
    QWidget* trash = view->clearChange().leaving();
    // The leaving trash icon stays centred on the widening capsule, within 1 px.
    EXPECT_NEAR(trash->geometry().center().x(), clear->geometry().center().x(), 1);
    screenshot(QStringLiteral("limpar-trocando"));
    run(1000);
    EXPECT_FALSE(view->clearChange().isRunning());
    EXPECT_EQ(view->clearChange().leaving(), nullptr);
    EXPECT_FALSE(view->clearWidth().isRunning());
    EXPECT_EQ(clear->width(), question);
    EXPECT_EQ(clear->look().title, QStringLiteral("Apagar tudo?"));
    // About 68 + 1000 ms have already passed since the press, and 2000 more take it past three
    // seconds, so the question is withdrawn.
    clock.advance(std::chrono::milliseconds(2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(clear->look().title, QString());
    EXPECT_TRUE(view->clearChange().isRunning()) << "the question fades back into the trash";
    EXPECT_TRUE(view->clearWidth().isRunning()) << "and the capsule narrows back";
    run(68);
    EXPECT_LT(clear->width(), question);
    EXPECT_GT(clear->width(), round);
    screenshot(QStringLiteral("limpar-voltando"));
    run(1000);
    // The capsule narrows back to its round width.
    EXPECT_EQ(clear->width(), round);

    // Under reduced motion both change at once.
    FrameClock::shared().setReduceMotion(true);
    // Under reduced motion nothing animates, and the width jumps straight to the question's width
    // once events are processed.
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_FALSE(view->clearChange().isRunning());
    EXPECT_FALSE(view->clearWidth().isRunning());
    QCoreApplication::processEvents();
    EXPECT_EQ(clear->width(), question);
    // Going from 2 entries to 1 under reduced motion shows the new count straight away, without a
    // roll.
    history.remove(history.entries().front());
    EXPECT_FALSE(counts->isRolling());
    EXPECT_TRUE(counts->text().startsWith(QStringLiteral("1 registros")));
    FrameClock::shared().setReduceMotion(false);
}

// Opens what the conversation's links point at, and counts it.
class LinkCatcher : public QObject {
    Q_OBJECT

public:
    // Every URL handed to the handler, in the order it arrived.
    QList<QUrl> opened;

public Q_SLOTS:
    // The slot name matches the "open" string passed to setUrlHandler.
    void open(const QUrl& url) { opened.append(url); }
};

TEST_F(DrawerView, ALinkInAConversationOpensOnceAndOnlyForTheWebOrMail) {
    LinkCatcher catcher;
    // Handlers for every scheme used below record an open instead of launching anything, so the
    // test sees each attempt.
    for (const char* scheme : {"https", "http", "mailto", "file", "javascript"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    DrawerRow* agent = view->rows()[0];
    QTest::mouseClick(agent->header(), Qt::LeftButton, {}, {300, 10});
    MarkdownText* answer = agent->conversation()->answer();
    // Emitting linkActivated directly covers the same path as a click on the link.
    Q_EMIT answer->linkActivated(QStringLiteral("https://example.com/mapa"));
    Q_EMIT answer->linkActivated(QStringLiteral("file:///etc/passwd"));
    Q_EMIT answer->linkActivated(QStringLiteral("javascript:alert(1)"));
    // The handlers are removed before the check, so the shared QDesktopServices state is restored
    // whatever the result.
    for (const char* scheme : {"https", "http", "mailto", "file", "javascript"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    // Only the https link is opened, exactly once; the file and javascript links are dropped.
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/mapa"))});
}

#include "DrawerView_gui_test.moc"
