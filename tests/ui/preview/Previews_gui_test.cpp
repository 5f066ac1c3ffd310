// The canned states of the previews and the installer background, without the program: file
// names and sizes, level histories, the entry the island and drawer open, and the pixels of
// the background at both scales.
#include "core/AppState.h"
#include "ui/composer/EmailComposerView.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/notch/NotchModel.h"
#include "ui/preview/DMGBackground.h"
#include "ui/preview/PreviewRenderer.h"
#include "ui/preview/PreviewScenes.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <cmath>

using namespace nolvea;
using Stage = AppState::Stage;
using Kind = HistoryEntry::Kind;

namespace {

// Each of red, green and blue must lie within `tolerance` of `want`; alpha is ignored. For
// example, got (100, 200, 50) against want (102, 198, 53) passes at the default 3, because the
// widest gap is 3.
bool near(QRgb got, const QColor& want, int tolerance = 3) {
    return std::abs(qRed(got) - want.red()) <= tolerance &&
           std::abs(qGreen(got) - want.green()) <= tolerance &&
           std::abs(qBlue(got) - want.blue()) <= tolerance;
}

// `over` at `alpha` on `under`.
QColor blend(const QColor& over, double alpha, const QColor& under) {
    // Each channel is a linear mix rounded to the nearest integer. For example, white (255) at
    // alpha 0.75 over 246 gives 191.25 + 61.5 = 252.75, which rounds to 253.
    auto mix = [&](int a, int b) { return int(std::lround(a * alpha + b * (1 - alpha))); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()),
                  mix(over.blue(), under.blue()));
}

} // namespace

// Each block of pictures sits at a fixed index: pill pictures at 0–7, onboarding at 8–14, the logo
// at 15, the island at 16–28 and the six tail pictures at 29–34. The total of 8 + 7 + 1 + 13 + 6
// is the 35 asserted, so any picture added or moved shifts one of these checks.
TEST(PreviewScenes, PicturesInWritingOrderWithTheirSizes) {
    const QList<PreviewScenes::Picture> pictures = PreviewScenes::pictures();
    // ASSERT rather than EXPECT, because the index checks below would read past the end of a
    // shorter list.
    ASSERT_EQ(pictures.size(), 35);
    QStringList names;
    for (const auto& p : pictures)
        names << p.name;
    EXPECT_EQ(names.mid(0, 8), QStringList({"1-ouvindo.png", "2-maos-livres.png", "3-agente.png",
                                            "4-processando.png", "5-sucesso.png", "6-erro.png",
                                            "7-confirmar.png", "8-resposta.png"}));
    EXPECT_EQ(names.at(8), "onboarding-0-welcome.png");
    EXPECT_EQ(names.at(12), "onboarding-4-ai.png");
    EXPECT_EQ(names.at(14), "onboarding-6-done.png");
    EXPECT_EQ(names.at(15), "logo-estados.png");
    EXPECT_EQ(names.at(16), "notch-1-parado.png");
    // The hover question comes before the hover conversation.
    EXPECT_LT(names.indexOf("notch-8c-hover-pergunta.png"),
              names.indexOf("notch-8b-hover-conversa.png"));
    EXPECT_EQ(names.at(28), "notch-11-enviado.png");
    // `mid(29)` takes everything from index 29 on. With the size fixed at 35, this pins the last
    // six names exactly, with nothing after them.
    EXPECT_EQ(names.mid(29),
              QStringList({"historico-gaveta.png", "ajustes-general.png", "ajustes-ai.png",
                           "ajustes-vocabulary.png", "ajustes-about.png", "menu.png"}));
    struct Size {
        const char* name;
        QSize points;
    };
    // Each pair names a picture and the size it is expected to have in points, so a picture whose
    // layout changes size fails here by name.
    for (const Size c :
         {Size{"1-ouvindo.png", {640, 300}}, Size{"onboarding-3-hotkey.png", {780, 660}},
          Size{"logo-estados.png", {760, 120}}, Size{"notch-8-hover.png", {760, 520}},
          // An e-mail card has the room the island's window gives it on a screen.
          Size{"notch-9-email.png", {760, 560}},
          Size{"notch-10-email-sem-endereco.png", {760, 560}},
          Size{"historico-gaveta.png", {700, 760}}, Size{"ajustes-about.png", {620, 760}},
          Size{"menu.png", {340, 460}}})
        EXPECT_EQ(pictures.at(names.indexOf(c.name)).points, c.points) << c.name;
}

TEST(PreviewScenes, LevelHistories) {
    // The expected values fit |sin(i·0.6)|·0.8 for index i. Index 0 gives sin 0 = 0, and index 5
    // gives sin(5·0.6) = sin 3.0.
    const QList<float> ouvindo = PreviewScenes::levels(0.6, 0.8f);
    ASSERT_EQ(ouvindo.size(), 32);
    EXPECT_EQ(ouvindo[0], 0.0f);
    EXPECT_FLOAT_EQ(ouvindo[5], std::abs(float(std::sin(3.0))) * 0.8f);
    // With the third argument true, the expectations fit |cos(i·0.7)|·0.9 instead. Index 0 is cos
    // 0 = 1, so 0.9, and index 10 is cos 7.0.
    const QList<float> agente = PreviewScenes::levels(0.7, 0.9f, true);
    EXPECT_FLOAT_EQ(agente[0], 0.9f);
    EXPECT_FLOAT_EQ(agente[10], std::abs(float(std::cos(7.0))) * 0.9f);
    const QList<float> logo = PreviewScenes::logoHistory();
    ASSERT_EQ(logo.size(), 32);
    EXPECT_EQ(logo[0], 0.0f);
    // The logo history is a 32-value list starting at 0, whose index 16 is |sin 7.2| scaled by 0.3
    // + 0.7·0.5.
    EXPECT_FLOAT_EQ(logo[16], (0.3f + 0.7f * 0.5f) * std::abs(float(std::sin(7.2))));
}

TEST(PreviewScenes, TheEntryTheDrawerAndTheIslandOpen) {
    const HistoryEntry dictation = HistoryEntry::make(Kind::dictation, "Kate", "a", "A");
    const HistoryEntry agent = HistoryEntry::make(Kind::agent, "", "b", "B");
    struct Case {
        QList<HistoryEntry> entries;
        bool orFirst;
        std::optional<QUuid> opened;
    };
    // The second field chooses the island's behaviour. When no agent entry exists, it falls back
    // to the first entry, while the drawer gets nothing. An empty history gives nothing either
    // way.
    const Case cases[] = {
        {{dictation, agent}, false, agent.id}, // the drawer
        {{dictation, agent}, true, agent.id},  // the island's conversation
        {{dictation}, false, std::nullopt},    // no agent entry: the drawer opens nothing
        {{dictation}, true, dictation.id},     // while the island opens the first
        {{}, true, std::nullopt},              // an empty history
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewScenes::firstAgentEntry(c.entries, c.orFirst), c.opened);

    // The island's conversation picture opens that entry.
    AppState state;
    NotchModel model;
    // Only the conversation scene is configured, so the hover and expanded entry checked below
    // come from that scene alone.
    for (const auto& scene : PreviewScenes::notch({dictation, agent}, {}))
        if (scene.stem == "notch-8b-hover-conversa") scene.configure(state, model);
    EXPECT_TRUE(model.isHovering());
    EXPECT_EQ(model.expandedEntryID(), agent.id);
}

// The instant the pictures are drawn at follows the history alone, never the time of the run.
TEST(PreviewScenes, ThePicturesInstantIsAMinuteAfterTheNewestEntry) {
    const auto at = [](const char* iso) { return QDateTime::fromString(iso, Qt::ISODate); };
    const auto entry = [](QDateTime date) {
        HistoryEntry e = HistoryEntry::make(Kind::dictation, "Kate", "a", "A");
        e.date = date;
        return e;
    };
    // An empty history, or one with an undated entry, falls back to the same fixed instant.
    // Otherwise the instant is the newest date plus 60 s in UTC. For example, 10:00 at −03:00 is
    // 13:00 UTC, which gives 13:01, and 22:59:30 gives 23:00:30.
    const struct Case {
        const char* history;
        QList<HistoryEntry> entries;
        QDateTime instant;
    } cases[] = {
        {"empty", {}, at("2026-03-02T09:41:00Z")},
        {"one entry", {entry(at("2026-11-30T22:59:30Z"))}, at("2026-11-30T23:00:30Z")},
        {"newest last",
         {entry(at("2026-05-01T10:00:00Z")), entry(at("2026-05-03T08:00:00Z"))},
         at("2026-05-03T08:01:00Z")},
        {"in another zone", {entry(at("2026-05-01T10:00:00-03:00"))}, at("2026-05-01T13:01:00Z")},
        {"an undated entry", {entry(QDateTime())}, at("2026-03-02T09:41:00Z")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.history);
        const QDateTime got = PreviewScenes::instant(c.entries);
        EXPECT_EQ(got, c.instant) << got.toString(Qt::ISODate).toStdString();
        // QDateTime equality compares instants across zones, so the UTC spec of the result needs
        // its own check.
        EXPECT_EQ(got.timeSpec(), Qt::UTC);
    }
}

TEST(PreviewScenes, PillAndIslandStatesAreTheCannedOnes) {
    // The scenes take `now` from the caller, so the hands-free start time below can be checked
    // exactly against it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Case {
        const char* stem;
        Stage stage;
        VoiceMode mode;
    };
    const Case pill[] = {
        {"1-ouvindo", Stage::listening, VoiceMode::dictation},
        {"2-maos-livres", Stage::listening, VoiceMode::dictation},
        {"3-agente", Stage::listening, VoiceMode::agent},
        {"4-processando", Stage::processing, VoiceMode::dictation},
        {"5-sucesso", Stage::success, VoiceMode::dictation},
        {"6-erro", Stage::error, VoiceMode::dictation},
        {"7-confirmar", Stage::confirming, VoiceMode::agent},
        {"8-resposta", Stage::answer, VoiceMode::agent},
    };
    const auto scenes = PreviewScenes::pill(now);
    ASSERT_EQ(scenes.size(), 8);
    for (int i = 0; i < 8; ++i) {
        // A fresh AppState for each scene keeps one scene's stage or mode from leaking into the
        // next.
        AppState state;
        scenes[i].configure(state);
        EXPECT_EQ(scenes[i].stem, pill[i].stem);
        EXPECT_EQ(state.stage(), pill[i].stage) << pill[i].stem;
        EXPECT_EQ(state.mode(), pill[i].mode) << pill[i].stem;
        EXPECT_EQ(state.levels().size(), AppState::kLevelCount);
    }
    AppState hands;
    // Scene 1 is the hands-free one: it also sets the flag and a listening start 12 s before the
    // instant passed in.
    scenes[1].configure(hands);
    EXPECT_TRUE(hands.handsFree());
    EXPECT_EQ(hands.listeningSince(), now.addSecs(-12));

    // The e-mail without an address: one recipient named, no address, no original message.
    AppState state;
    NotchModel model;
    // Even with an empty history, the island scenes include the e-mail card without an address.
    for (const auto& scene : PreviewScenes::notch({}, {}))
        if (scene.stem == "notch-10-email-sem-endereco") scene.configure(state, model);
    // Both the pending action and its e-mail are checked before the draft is dereferenced.
    ASSERT_TRUE(state.pendingAction() && state.pendingAction()->email);
    const EmailDraft& draft = *state.pendingAction()->email;
    ASSERT_EQ(draft.to.size(), 1u);
    EXPECT_EQ(draft.to[0].name, PreviewScenes::people().contactFirst);
    EXPECT_TRUE(draft.to[0].address.isEmpty());
    EXPECT_FALSE(draft.original.has_value());
    // The greeting and the sign-off are built from the canned people, so a changed name moves both
    // ends of the body.
    EXPECT_TRUE(draft.body.startsWith("Oi " + PreviewScenes::people().contactFirst + ",\n\n"));
    EXPECT_TRUE(draft.body.endsWith("\n\nAbraço,\n" + PreviewScenes::people().userFirst));
    EXPECT_EQ(state.stage(), Stage::confirming);
}

// The island's hover pictures show the panel's footer as the screen does: both buttons.
TEST(PreviewPictures, TheIslandsHoverPanelsShowHistoryAndSettings) {
    const QList<HistoryEntry> history{HistoryEntry::make(Kind::agent, "", "que horas são", "9h.")};
    int hovers = 0;
    // Three stems start with "notch-8": the hover, its conversation and its question, which is the
    // count checked at the end.
    for (const PreviewScenes::NotchScene& scene : PreviewScenes::notch(history, {})) {
        if (!scene.stem.startsWith("notch-8")) continue;
        SCOPED_TRACE(scene.stem.toStdString());
        ++hovers;
        const std::unique_ptr<QWidget> picture = PreviewRenderer::notchPicture(scene);
        // With this attribute, `show` lays the widget out and makes it visible without putting a
        // window on screen.
        picture->setAttribute(Qt::WA_DontShowOnScreen);
        picture->resize(760, 520);
        picture->show();
        // This flushes the layout requests that `show` posted, so child visibility is settled
        // before the buttons are read.
        QCoreApplication::sendPostedEvents();
        QStringList buttons;
        // `isVisibleTo` counts a button as shown if it would appear whenever the picture does.
        // Buttons are matched by their accessible name.
        for (QAbstractButton* b : picture->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(picture.get())) buttons << b->accessibleName();
        EXPECT_TRUE(buttons.contains("Histórico")) << buttons.join(", ").toStdString();
        EXPECT_TRUE(buttons.contains("Ajustes")) << buttons.join(", ").toStdString();
    }
    EXPECT_EQ(hovers, 3);
}

// The e-mail pictures: every piece of the card shows whole or not at all, the title first.
TEST(PreviewPictures, TheEmailCardsCutNoPieceThroughItsMiddle) {
    int cards = 0;
    for (const PreviewScenes::NotchScene& scene : PreviewScenes::notch({}, {})) {
        if (!scene.stem.contains("email")) continue;
        SCOPED_TRACE(scene.stem.toStdString());
        ++cards;
        const std::unique_ptr<QWidget> picture = PreviewRenderer::notchPicture(scene);
        picture->setAttribute(Qt::WA_DontShowOnScreen);
        // Each e-mail scene carries its own height, which is the room its card gets.
        picture->resize(760, scene.height);
        picture->show();
        QCoreApplication::sendPostedEvents();
        // Posted events are flushed first, then pending events are processed, so the composer's
        // scroll area has its final geometry before pieces are measured.
        QCoreApplication::processEvents();
        auto* composer = picture->findChild<EmailComposerView*>();
        ASSERT_NE(composer, nullptr);
        QWidget* viewport = composer->pieceScroll()->viewport();
        // Only the first three pieces are checked, and hidden ones are skipped.
        for (QWidget* piece : composer->pieces().mid(0, 3)) {
            if (!piece->isVisible()) continue;
            // The piece's rectangle in the viewport's coordinates. Intersecting it with the
            // viewport gives either nothing (scrolled fully out) or the whole rectangle (fully
            // in).
            const QRect at(piece->mapTo(viewport, QPoint()), piece->size());
            const QRect shown = at & viewport->rect();
            EXPECT_TRUE(shown.isEmpty() || shown == at)
                << piece->metaObject()->className() << " shows " << shown.height() << " of "
                << at.height();
        }
        // Unlike the other pieces, the title may not be scrolled out: it must lie entirely inside
        // the viewport.
        const QRect title(composer->title()->mapTo(viewport, QPoint()), composer->title()->size());
        EXPECT_TRUE(viewport->rect().contains(title)) << "the title at " << title.y();
    }
    // Exactly two stems contain "email": the card with an address and the one without.
    EXPECT_EQ(cards, 2);
}

TEST(DMGBackground, DrawsTheLayoutAtBothScales) {
    const QColor paper = QColor::fromRgbF(0.965f, 0.957f, 0.945f);
    // Converting both images to one 32-bit format makes `pixel()` return comparable ARGB values at
    // both scales.
    const QImage one = DMGBackground::render(1).convertToFormat(QImage::Format_ARGB32);
    const QImage two = DMGBackground::render(2).convertToFormat(QImage::Format_ARGB32);
    // Scale 2 doubles both sides: 660×470 becomes 1320×940.
    ASSERT_EQ(one.size(), QSize(660, 470));
    ASSERT_EQ(two.size(), QSize(1320, 940));

    // The label backdrop is a grey-violet at 55 % over the paper. It is computed here the same
    // way, so the check follows the paper colour.
    const QColor backdrop = blend(QColor::fromRgbF(0.5f, 0.5f, 0.58f), 0.55, paper);
    struct Pixel {
        const char* what;
        QPoint at; // in points
        QColor colour;
    };
    // Positions are in points. The label samples sit 50 points left of the app slot's centre and
    // 50 points right of the folder slot's centre.
    const Pixel pixels[] = {
        {"background", {4, 4}, paper},
        {"background between the slots", {330, 110}, paper},
        {"arrow bar", {300, 175}, Brand::roxo()},
        {"app label backdrop", {170 - 50, 241}, backdrop},
        {"folder label backdrop", {490 + 50, 241}, backdrop},
        {"card", {600, 380}, blend(Qt::white, 0.75, paper)},
    };
    for (const Pixel& p : pixels) {
        EXPECT_TRUE(near(one.pixel(p.at), p.colour))
            << p.what << " " << std::hex << one.pixel(p.at);
        // At 2× a point covers a 2×2 block. Sampling at 2p + (1, 1) reads inside that block rather
        // than on its edge.
        EXPECT_TRUE(near(two.pixel(p.at * 2 + QPoint(1, 1)), p.colour)) << p.what << " at 2×";
    }
    // The title's ink is in its line, centred: dark pixels left and right of the middle.
    auto inkIn = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (near(one.pixel(x, y), Brand::noite(), 40)) return true;
        return false;
    };
    // 330 is the middle of the 660-point width. Ink on both sides, with none in the first 40
    // points of the same band, shows a centred line rather than a left-aligned one.
    EXPECT_TRUE(inkIn(160, 330, 32, 56));
    EXPECT_TRUE(inkIn(330, 500, 32, 56));
    EXPECT_FALSE(inkIn(0, 40, 32, 56));
    // Three badges in a column at the card's left, each a purple disc.
    int badges = 0;
    bool inBadge = false;
    // Walks down column x = 61 and counts each change from non-purple to purple, so one badge
    // counts once however tall it is.
    for (int y = 305; y < 470; ++y) { // below the header's padlock
        const bool purple = near(one.pixel(61, y), Brand::roxo(), 8);
        if (purple && !inBadge) ++badges;
        inBadge = purple;
    }
    EXPECT_EQ(badges, 3);

    const QStringList titles{"Abra a Nolvea em Aplicativos.",
                             "Clique com o botão direito › Propriedades.",
                             "Abra a Nolvea de novo."};
    ASSERT_EQ(DMGBackground::steps().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(DMGBackground::steps()[i].title, titles[i]);
    // The build-directory macro places the 2× image under screenshots for inspection. Whether
    // `save` succeeds is not checked.
    const QString dir = QStringLiteral(NOLVEA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    two.save(dir + "/fundo@2x.png");
}
