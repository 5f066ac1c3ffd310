// The pill's motion on a real view, frame by frame on the injected clock: what is drawn
// mid-way, where clicks land meanwhile, and the pictures of those frames for a person to
// look at (<build>/screenshots/pill-motion-*.png).
#include "core/AppSettings.h"
#include "support/Clock.h"
#include "support/FrameSteps.h"
#include "support/fakes/ManualClock.h"
#include "ui/kit/motion/Bounce.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/MorphingLabel.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/ShakeEffect.h"
#include "ui/kit/paint/FlatGlass.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/widgets/ClampedLabel.h"
#include "ui/pill/PillProcessingContent.h"
#include "ui/pill/PillResultContent.h"
#include "ui/pill/PillTokens.h"
#include "ui/pill/PillView.h"
#include "ui/shared/ConfirmCard.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace nolvea;
using Stage = AppState::Stage;

namespace {

ActionPreview action() {
    ActionPreview p;
    p.symbol = QStringLiteral("square.stack.3d.up.fill");
    p.title = QStringLiteral("Executar atalho");
    p.details = {QStringLiteral("Marcar"), QStringLiteral("Entrada: texto"),
                 QStringLiteral("Pasta: Atalhos"), QStringLiteral("Demora: pouca"),
                 QStringLiteral("Última linha")};
    return p;
}

class PillFrames : public test::FrameSteps {
protected:
    void SetUp() override {
        FrameSteps::SetUp();
        view = std::make_unique<PillView>(
            state, []() -> VoiceController& { std::abort(); }, AppSettings::shared());
        view->resize(640, 460);
        view->show();
    }
    void TearDown() override {
        view.reset();
        FrameSteps::TearDown();
    }
    void advance(int ms) { clock.advance(std::chrono::milliseconds(ms)); }

    // How much of the view is drawn at `at` (alpha, 0 to 255).
    int inkAt(QPoint at) { return view->grab().toImage().pixelColor(at).alpha(); }
    // How much is drawn in all, in fully drawn pixels.
    double ink() {
        const QImage image = view->grab().toImage();
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += image.pixelColor(x, y).alphaF();
        return sum;
    }

    // Where anything is drawn, in rows `band`, outside the columns the dark glass spans there:
    // words or pictures hanging off the glass. Empty while no glass is drawn in the band.
    QRegion inkOffTheGlass(const QImage& image, const QRect& band) {
        int left = image.width(), right = -1;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() >= 200 && c.lightness() < 80) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        QRegion off;
        if (right < 0) return off;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((x < left - 2 || x > right + 2) && image.pixelColor(x, y).alpha() > 60)
                    off += QRect(x, y, 1, 1);
        return off;
    }

    // The view over a desktop-like backdrop, saved for a person to look at.
    void frame(const QString& name) {
        const QString dir = QStringLiteral(NOLVEA_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        QImage composed(view->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&composed);
        QLinearGradient desk(0, 0, view->width(), view->height());
        desk.setColorAt(0, QColor(0x3a, 0x4a, 0x6a));
        desk.setColorAt(1, QColor(0x8a, 0x6a, 0x9a));
        p.fillRect(composed.rect(), desk);
        p.drawPixmap(0, 0, view->grab());
        p.end();
        composed.save(dir + QStringLiteral("/pill-motion-") + name + QStringLiteral(".png"));
    }

    AppState state;
    std::unique_ptr<PillView> view;
};

} // namespace

TEST_F(PillFrames, RisesInMorphsIntoTheCardAndSinksAway) {
    state.setMode(VoiceMode::agent);
    state.setListeningSince(clock.now());
    state.setStage(Stage::listening);
    const QRect capsule = view->pillRect();
    ASSERT_FALSE(capsule.isEmpty());
    EXPECT_TRUE(view->drawnRegion().contains(capsule)) << "clicks land where it is going";
    EXPECT_LT(ink(), 50) << "it starts clear";
    frame(QStringLiteral("entrada-0ms"));
    advance(85);
    const double rising = ink();
    EXPECT_GT(rising, 1000);
    frame(QStringLiteral("entrada-85ms"));
    advance(1000);
    EXPECT_GT(ink(), 2 * rising) << "risen, grown and no longer clear";
    EXPECT_EQ(view->pillRect(), capsule);
    frame(QStringLiteral("entrada-fim"));

    state.setPendingAction(action());
    state.setStage(Stage::confirming);
    auto* card = qobject_cast<ConfirmCard*>(view->content());
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(view->motion().frame().leaving) << "the listening content blurs away";
    const QRect target = view->motion().layout().pill;
    EXPECT_EQ(target.width(), 420);
    advance(100);
    const QRect mid = view->pillRect();
    EXPECT_GT(mid.width(), capsule.width());
    EXPECT_LT(mid.width(), 420);
    EXPECT_GT(mid.height(), 46);
    EXPECT_LT(mid.height(), target.height());
    EXPECT_TRUE(view->drawnRegion().contains(target)) << "the card's buttons take clicks at once";
    // The agent drop has gone: the capsule moves to the middle as it widens.
    EXPECT_GT(mid.center().x(), target.center().x());
    EXPECT_LT(mid.center().x(), capsule.center().x());
    frame(QStringLiteral("cartao-100ms"));
    advance(200);
    frame(QStringLiteral("cartao-300ms"));
    advance(1500);
    EXPECT_EQ(view->pillRect(), target);
    EXPECT_FALSE(view->motion().frame().leaving);
    EXPECT_TRUE(static_cast<PoseEffect*>(card->graphicsEffect())->pose().isAtRest());
    frame(QStringLiteral("cartao-fim"));

    state.setPendingAction(std::nullopt);
    state.setStage(Stage::idle);
    ASSERT_TRUE(view->motion().frame().group) << "still there on its way out";
    advance(120);
    EXPECT_LT(inkAt(target.center()), 230);
    frame(QStringLiteral("saida-120ms"));
    advance(1500);
    EXPECT_FALSE(view->motion().frame().group);
    EXPECT_TRUE(view->drawnRegion().isEmpty());
    EXPECT_EQ(inkAt(target.center()), 0);
}

TEST_F(PillFrames, ResultMarkBouncesAndANewStatusReplacesTheOld) {
    state.setStage(Stage::processing);
    state.setStatusText(QStringLiteral("Lendo a tela…"));
    advance(1000);
    auto* processing = qobject_cast<PillProcessingContent*>(view->content());
    ASSERT_NE(processing, nullptr);
    state.setStatusText(QStringLiteral("Consultando o modelo…"));
    ASSERT_NE(processing->statusTransition()->leaving(), nullptr);
    advance(60);
    frame(QStringLiteral("status-60ms"));
    advance(1000);
    EXPECT_EQ(processing->statusTransition()->leaving(), nullptr);

    state.setStatusText(QStringLiteral("Feito"));
    state.setStage(Stage::success);
    auto* result = qobject_cast<PillResultContent*>(view->content());
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->bounce()->isPlaying());
    advance(80);
    EXPECT_GT(result->bounce()->scale(), 1.05);
    frame(QStringLiteral("sucesso-80ms"));
    advance(1000);
    EXPECT_FALSE(result->bounce()->isPlaying());
}

TEST_F(PillFrames, AnErrorShakesAndEndsInPlaceWhileTheCapsuleResizes) {
    state.setStatusText(QStringLiteral("Falhou"));
    state.setErrorCount(1);
    state.setStage(Stage::error);
    advance(2000);
    auto* result = qobject_cast<PillResultContent*>(view->content());
    ASSERT_NE(result, nullptr);
    // Another error with a longer line: the capsule widens while the content shakes.
    state.setStatusText(QStringLiteral("Não consegui falar com o modelo"));
    state.setErrorCount(2);
    ASSERT_TRUE(result->shake()->isShaking());
    advance(100);
    frame(QStringLiteral("erro-tremendo"));
    advance(2000);
    EXPECT_FALSE(result->shake()->isShaking());
    // Mark (30) and spacing (8) after the leading padding (8).
    EXPECT_EQ(result->text()->mapTo(view.get(), QPoint()).x(), view->pillRect().left() + 46);
}

TEST_F(PillFrames, ConfirmationDetailsRiseOneAfterAnother) {
    state.setPendingAction(action());
    state.setStage(Stage::confirming);
    auto* card = qobject_cast<ConfirmCard*>(view->content());
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->detailLabels().size(), 5);
    auto look = [&](int line) {
        return static_cast<PoseEffect*>(card->detailLabels()[line]->graphicsEffect())->pose();
    };
    EXPECT_EQ(look(0).opacity, 0);
    EXPECT_EQ(look(0).offset.y(), 6);
    EXPECT_TRUE(card->iconBounce()->isPlaying());
    advance(153); // nine frames: the first two lines are under way, the last is still waiting
    EXPECT_GT(look(0).opacity, look(1).opacity);
    EXPECT_GT(look(1).opacity, 0);
    EXPECT_EQ(look(4).opacity, 0);
    EXPECT_EQ(look(4).offset.y(), 6);
    frame(QStringLiteral("detalhes-150ms"));
    advance(1500);
    for (int line = 0; line < 5; ++line)
        EXPECT_TRUE(look(line).isAtRest()) << line;
    EXPECT_LT(card->entranceElapsed(), 0);
}

TEST_F(PillFrames, ReducedMotionPutsEverythingInPlaceAtOnce) {
    FrameClock::shared().setReduceMotion(true);
    state.setMode(VoiceMode::agent);
    state.setStage(Stage::listening);
    const QRect capsule = view->pillRect();
    EXPECT_GT(inkAt(capsule.center()), 150);
    state.setPendingAction(action());
    state.setStage(Stage::confirming);
    EXPECT_EQ(view->pillRect().width(), 420);
    EXPECT_FALSE(view->motion().frame().leaving);
    auto* card = qobject_cast<ConfirmCard*>(view->content());
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->iconBounce()->isPlaying());
    EXPECT_TRUE(
        static_cast<PoseEffect*>(card->detailLabels()[4]->graphicsEffect())->pose().isAtRest());
    state.setStage(Stage::idle);
    EXPECT_TRUE(view->drawnRegion().isEmpty());

    // Turned on mid-way, the motion ends where it was going.
    FrameClock::shared().setReduceMotion(false);
    state.setStage(Stage::listening);
    advance(50);
    FrameClock::shared().setReduceMotion(true);
    EXPECT_TRUE(view->motion().frame().groupPose.isAtRest());
}

TEST_F(PillFrames, TheBubbleMorphsIntoTheNewWords) {
    state.setMode(VoiceMode::dictation);
    state.setListeningSince(clock.now());
    state.setStage(Stage::listening);
    state.setLiveText(QStringLiteral("manda uma mensagem"));
    advance(1500);
    auto* bubble = static_cast<MorphingLabel*>(view->bubbleLabel());
    ASSERT_FALSE(bubble->isMorphing());

    state.setLiveText(QStringLiteral("manda uma mensagem pro João dizendo que eu chego"));
    EXPECT_EQ(bubble->text(), QStringLiteral("manda uma mensagem pro João dizendo que eu chego"));
    ASSERT_TRUE(bubble->isMorphing());
    advance(80);
    EXPECT_GT(bubble->progress(), 0);
    EXPECT_LT(bubble->progress(), 1);
    frame(QStringLiteral("bolha-80ms"));
    advance(1500);
    EXPECT_FALSE(bubble->isMorphing());
    frame(QStringLiteral("bolha-fim"));
}

TEST_F(PillFrames, ADropGrowsOutOfTheCapsuleAndHangsFromItByANeck) {
    state.setMode(VoiceMode::agent);
    state.setListeningSince(clock.now());
    state.setStage(Stage::listening);
    advance(1500);
    ASSERT_TRUE(view->motion().layout().agentDrop);
    const QRect drop = *view->motion().layout().agentDrop;
    const QRect capsule = view->pillRect();
    // The middle of the gap between the drop and the capsule, on their common centre line.
    const QPoint neck((drop.right() + capsule.left()) / 2, capsule.center().y());
    ASSERT_LT(drop.right(), neck.x());
    ASSERT_GT(capsule.left(), neck.x());
    EXPECT_GT(inkAt(neck), 150) << "the glass runs on between them";
    EXPECT_LT(inkAt(QPoint(neck.x(), capsule.top() + 2)), 20)
        << "as a neck, narrower than both (the capsule's shadow only)";
    EXPECT_TRUE(view->drawnRegion().contains(neck)) << "without a compositor the neck is kept";
    frame(QStringLiteral("gota-fim"));

    // A mode change melts the drop back into the capsule: it shrinks towards its own centre.
    state.setMode(VoiceMode::dictation);
    advance(120);
    frame(QStringLiteral("gota-saindo"));
    advance(1500);
    EXPECT_FALSE(view->motion().frame().agentDrop);
    EXPECT_LT(inkAt(drop.topLeft() + QPoint(4, 4)), 20) << "at most the capsule's shadow";
}

TEST_F(PillFrames, TheFlatLookDrawsEachShapeApart) {
    FlatGlass::set(view.get(), true);
    state.setMode(VoiceMode::agent);
    state.setStage(Stage::listening);
    advance(1500);
    const QRect drop = *view->motion().layout().agentDrop;
    const QRect capsule = view->pillRect();
    EXPECT_GT(inkAt(drop.center()), 150);
    const QPoint gap((drop.right() + capsule.left()) / 2, capsule.center().y());
    // Only the soft shadows reach the gap.
    EXPECT_LT(inkAt(gap), 60);
    EXPECT_FALSE(view->drawnRegion().contains(gap));
}

// An outcome keeps within a card's width: an error wraps on a few lines and a success stays
// on one, each cut after a whole word with an ellipsis, never past the panel's edges.
TEST_F(PillFrames, LongOutcomesWrapWithinTheCardWidth) {
    const QString longError = QStringLiteral(
        "Não foi possível falar com o modelo: o servidor local recusou a conexão em "
        "127.0.0.1:11434 depois de três tentativas; confira se ele está rodando e tente "
        "de novo daqui a pouco, ou escolha outro provedor nos Ajustes do Nolvea.");
    const struct {
        const char* name;
        Stage stage;
        QString text;
        int maxLines;
        bool cut;
    } cases[] = {
        {"short error", Stage::error, QStringLiteral("Sem conexão."), 1, false},
        {"long error", Stage::error, longError, PillResultContent::kErrorLines, true},
        {"two-line error", Stage::error, longError.left(60), 2, false},
        {"long success", Stage::success, longError, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.setStatusText(c.text);
        state.setStage(c.stage);
        QCoreApplication::processEvents();
        advance(1500);
        auto* content = qobject_cast<PillResultContent*>(view->content());
        ASSERT_NE(content, nullptr);
        const QLabel* text = content->text();
        const QStringList lines = text->text().split(u'\n');
        EXPECT_LE(lines.size(), c.maxLines) << text->text().toStdString();
        if (c.maxLines > 1 && !c.cut) EXPECT_EQ(lines.size(), c.maxLines);
        EXPECT_EQ(text->text().endsWith(u'…'), c.cut) << text->text().toStdString();
        if (c.cut) {
            // Cut after a whole word of the text.
            const QString kept = text->text().chopped(1).simplified();
            EXPECT_TRUE(c.text.startsWith(kept + u' ')) << kept.toStdString();
        }
        const QRect pill = view->pillRect();
        EXPECT_LE(pill.width(), 420);
        EXPECT_TRUE(view->rect().contains(pill));
        EXPECT_GE(pill.height(), 46);
        // Every line is inside the capsule.
        const QRect onView(text->mapTo(view.get(), QPoint()), text->size());
        EXPECT_TRUE(pill.contains(onView)) << c.name;
        EXPECT_GE(text->height(), lines.size() * text->fontMetrics().lineSpacing());
        frame(QStringLiteral("resultado-") + QString::fromLatin1(c.name).replace(u' ', u'-'));
        state.setStage(Stage::idle);
        advance(1500);
    }
}

// A stage that replaces another leaves as a picture of its marks and words only: between and
// around them the capsule stays its dark glass, in both looks of the glass.
TEST_F(PillFrames, WhatLeavesTheCapsuleIsItsMarksAndWordsOnly) {
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "melted");
        FlatGlass::set(view.get(), flat);
        state.setStatusText(QStringLiteral("Criando lembrete…"));
        state.setStage(Stage::processing);
        advance(1500);
        QWidget* processing = view->content();
        ASSERT_NE(qobject_cast<PillProcessingContent*>(processing), nullptr);
        const QRect before(processing->mapTo(view.get(), QPoint()), processing->size());

        state.setStatusText(QStringLiteral("Lembrete criado"));
        state.setStage(Stage::success);
        ASSERT_TRUE(view->motion().frame().leaving);
        for (int step = 0; step < 6 && view->motion().frame().leaving; ++step) {
            advance(17);
            const QImage image = view->grab().toImage();
            // Where the old row of mark and words stood, inside the capsule: its words and
            // the new ones cover a little of it, the glass the rest.
            const QRect box = before & view->pillRect();
            int pale = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() > 170 && c.green() > 170 && c.blue() > 170) ++pale;
                }
            EXPECT_LT(pale, box.width() * box.height() / 2) << "step " << step;
            if (step == 1) frame(flat ? QStringLiteral("troca-plana") : QStringLiteral("troca"));
        }
        state.setStage(Stage::idle);
        advance(1500);
    }
}

// The live-text bubble keeps its words on its glass: laid out once at the size it comes to
// rest at while it grows, and shrinking with the glass as it melts away.
TEST_F(PillFrames, TheBubbleKeepsItsWordsOnItsGlass) {
    // In the brand face, whose advances are fractions of a pixel.
    BrandFont::registerFonts();
    struct Forget {
        ~Forget() { BrandFont::forget(); }
    } forget;
    view = std::make_unique<PillView>(
        state, []() -> VoiceController& { std::abort(); }, AppSettings::shared());
    view->resize(640, 460);
    view->show();
    ASSERT_EQ(view->bubbleLabel()->font().family(), BrandFont::kFamily);
    state.setMode(VoiceMode::dictation);
    state.setListeningSince(clock.now());
    state.setStage(Stage::listening);
    state.setLiveText(QStringLiteral("Lembrar de comprar"));
    advance(1500);

    // Heard a word at a time, each while the last is still coming in.
    QLabel* label = view->bubbleLabel();
    bool grew = false;
    std::vector<QImage> growing;
    QRect resting;
    for (const char* words : {"Lembrar de comprar café", "Lembrar de comprar café e",
                              "Lembrar de comprar café e pão"}) {
        state.setLiveText(QString::fromUtf8(words));
        ASSERT_TRUE(view->motion().layout().bubble);
        resting = *view->motion().layout().bubble;
        const QSize size = (QRect(QPoint(), resting.size()) - PillTokens::kBubblePadding).size();
        for (int step = 0; step < 8; ++step) {
            advance(17);
            const QRectF now = view->motion().frame().bubble->rect;
            grew = grew || now.width() < resting.width() - 4;
            EXPECT_EQ(label->size(), size) << words << " " << step << ": laid out as it rests";
            const QImage image = view->grab().toImage();
            EXPECT_TRUE(inkOffTheGlass(image, resting).isEmpty()) << words << " " << step;
            growing.push_back(image);
            if (growing.size() == 4) frame(QStringLiteral("bolha-crescendo"));
        }
    }
    EXPECT_TRUE(grew) << "the bubble grew over the frames looked at";
    // One line throughout, where it rests: never two lines cut by a bubble of one.
    advance(1500);
    const auto wordRows = [&](const QImage& image) {
        int top = image.height(), bottom = -1;
        for (int y = resting.top(); y <= resting.bottom(); ++y)
            for (int x = resting.left(); x <= resting.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 200 && c.red() > 170 && c.green() > 170 && c.blue() > 170) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        return std::pair{top, bottom};
    };
    const auto [top, bottom] = wordRows(view->grab().toImage());
    ASSERT_LT(top, bottom);
    for (const QImage& image : growing) {
        const auto [from, to] = wordRows(image);
        EXPECT_GE(from, top - 1);
        EXPECT_LE(to, bottom + 1);
    }

    // The words are gone: the bubble melts back into the capsule, its words with it.
    state.setStatusText(QStringLiteral("Feito"));
    state.setStage(Stage::success);
    int seen = 0;
    for (int step = 0; step < 40 && view->motion().frame().bubble; ++step) {
        advance(17);
        const QImage image = view->grab().toImage();
        const QRegion off = inkOffTheGlass(image, resting);
        EXPECT_TRUE(off.isEmpty())
            << "step " << step << ": " << off.boundingRect().width() << " wide off the glass";
        if (step == 6) frame(QStringLiteral("bolha-saindo"));
        ++seen;
    }
    EXPECT_GT(seen, 3) << "the bubble took a few frames to go";
}
