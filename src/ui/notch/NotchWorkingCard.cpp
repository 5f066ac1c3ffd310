/*
 * Builds the card shown while speech is heard and a task runs: a morphing line of what was said,
 * then a capsule holding a glyph and a progress label. After an error or notice, the capsule holds
 * a clamped problem text instead, with a close button when an error is held. refresh, driven by
 * AppState signals, decides what shows and swaps text and glyph through blur transitions, while
 * WidthMotion animates the progress label's width. The capsule springs in and out through two
 * SpringValues advanced by a FrameDriver; on the way out, a StillPicture of it fades over the
 * parent while the real capsule is already hidden.
 */
#include "ui/notch/NotchWorkingCard.h"

#include "core/AppState.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/StillPicture.h"
#include "ui/kit/motion/Transitions.h"
#include "ui/kit/motion/WidthMotion.h"
#include "ui/kit/paint/Sheet.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/ClampedLabel.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/kit/widgets/TextLook.h"
#include "ui/notch/NotchMotion.h"
#include "ui/notch/NotchTexts.h"
#include "ui/notch/NotchTokens.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace nolvea {

namespace {

QPixmap iconOf(const QVariant& icon, int side) {
    // A non-null image is used first and scaled to side by side without keeping its aspect ratio.
    // Otherwise an icon is rendered at that size, and anything else gives a null pixmap, which
    // refresh treats as no icon.
    if (icon.canConvert<QImage>() && !icon.value<QImage>().isNull())
        return QPixmap::fromImage(icon.value<QImage>()).scaled(side, side);
    if (icon.canConvert<QIcon>()) return icon.value<QIcon>().pixmap(side, side);
    return {};
}

} // namespace

NotchWorkingCard::NotchWorkingCard(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_line(new MorphingLabel)
    , m_capsule(new Sheet(NotchTokens::progressCapsule()))
    , m_glyph(new QLabel)
    , m_progress(TextLook{.pixels = 12, .weight = QFont::Medium, .ink = GlassInk::ink()}.label())
    , m_problem(new ClampedLabel(kProblemLines))
    , m_close(new GlassButton({.symbol = QStringLiteral("xmark")}))
    , m_driver(new FrameDriver(this, [this](double dt) { return step(dt); })) {
    setAccessibleName(QStringLiteral("Trabalhando"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    TextLook{.pixels = 14, .ink = GlassInk::primary()}.apply(m_line);
    m_line->setWordWrap(true);
    m_line->setAccessibleName(QStringLiteral("O que você disse"));
    // At most four lines.
    m_line->setMaximumHeight(m_line->fontMetrics().lineSpacing() * 4 + 2);
    column->addWidget(m_line);

    auto* row = new QHBoxLayout(m_capsule);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(7);
    row->addWidget(m_glyph);
    QPalette pal = m_progress->palette();
    // The progress text takes the agent theme's second colour, the same ink refresh uses for tool
    // symbols.
    pal.setColor(QPalette::WindowText, Theme::agent().colors[1]);
    m_progress->setPalette(pal);
    m_progress->setAccessibleName(QStringLiteral("Progresso"));
    row->addWidget(m_progress);
    m_problem->setFont(m_progress->font());
    QPalette problemInk = m_problem->palette();
    problemInk.setColor(QPalette::WindowText, GlassInk::primary());
    m_problem->setPalette(problemInk);
    m_problem->hide();
    row->addWidget(m_problem);
    m_close->setAccessibleName(QStringLiteral("Fechar"));
    m_close->setToolTip(QStringLiteral("Fechar (esc)"));
    m_close->hide();
    // The button re-emits its click as dismissed, and the owner decides what dismissing does.
    connect(m_close, &QAbstractButton::clicked, this, &NotchWorkingCard::dismissed);
    row->addWidget(m_close);
    row->setAlignment(m_glyph, Qt::AlignTop);
    row->setAlignment(m_close, Qt::AlignTop);
    column->addWidget(m_capsule, 0, Qt::AlignLeft);
    // The progress label gets both a blur swap for its text and a width motion, both on the snappy
    // spring; the glyph gets only the swap.
    m_progressSwap = new ReplaceTransition(m_progress, Theme::snappy(), &Transitions::blurReplace);
    m_progressWidth = new WidthMotion(m_progress, Theme::snappy());
    m_glyphSwap = new ReplaceTransition(m_glyph, Theme::snappy(), &Transitions::blurReplace);
    m_capsule->setGraphicsEffect(new PoseEffect);
    // This initial visibility uses the same condition refresh passes to showCapsule, so the first
    // refresh finds no change there and returns early.
    m_capsule->setVisible(state.stage() == AppState::Stage::processing ||
                          state.stage() == AppState::Stage::error ||
                          state.stage() == AppState::Stage::notice || state.fetchingSpeechModel());

    for (auto signal :
         {&AppState::liveTextChanged, &AppState::stageChanged, &AppState::statusTextChanged,
          &AppState::toolSymbolChanged, &AppState::targetAppIconChanged,
          &AppState::fetchingSpeechModelChanged, &AppState::errorHeldChanged})
        connect(&state, signal, this, &NotchWorkingCard::refresh);
    refresh();
}

void NotchWorkingCard::refresh() {
    const bool failed = m_state.stage() == AppState::Stage::error;
    // A text left to paste by hand reads like a failure's line, in the neutral ink.
    const bool notice = m_state.stage() == AppState::Stage::notice;
    const bool told = failed || notice;
    // Words heard so far morph into the next ones; after an error only what was said stays.
    m_line->morphTo(NotchTexts::workingLine(m_state.liveText()));
    // The line hides only in the told stages when nothing was said. For example, an error before
    // any speech shows just the capsule.
    m_line->setVisible(!told || !m_state.liveText().isEmpty());
    // A speech model on its way is told there from the press on.
    showCapsule(m_state.stage() == AppState::Stage::processing || told ||
                m_state.fetchingSpeechModel());
    m_progress->setVisible(!told);
    m_problem->setVisible(told);
    // The close button shows only for a held error, never for a notice.
    m_close->setVisible(failed && m_state.errorHeld());
    if (told) {
        m_problem->setFullText(m_state.statusText());
        // m_shownSymbol is set here too, so the working path's comparison starts from the failure
        // or notice glyph.
        m_shownSymbol = failed ? QStringLiteral("exclamationmark.circle.fill")
                               : QStringLiteral("doc.on.clipboard");
        m_glyph->setPixmap(NotchTokens::symbol(m_shownSymbol, 13,
                                               failed ? Theme::failure() : GlassInk::primary()));
        return;
    }
    const QString progress = NotchTexts::progressLine(m_state.statusText());
    // Unchanged text skips the transition, so repeated status signals do not replay the blur.
    if (progress != m_progress->text()) {
        // The capsule grows or shrinks to the new text with the quick spring.
        m_progressWidth->change([&] {
            // The swap is told before setText, and both run inside change, so both motions see the
            // label before and after the same edit.
            m_progressSwap->aboutToChange();
            m_progress->setText(progress);
        });
    }
    const QPixmap icon = iconOf(m_state.targetAppIcon(), 14);
    const auto symbol = NotchTexts::progressSymbol(m_state.toolSymbol(), !icon.isNull());
    // A new tool's symbol replaces the old one.
    if (symbol.value_or(QString()) != m_shownSymbol) {
        m_glyphSwap->aboutToChange();
        m_shownSymbol = symbol.value_or(QString());
    }
    m_glyph->setPixmap(symbol ? NotchTokens::symbol(*symbol, 13, Theme::agent().colors[1]) : icon);
}

void NotchWorkingCard::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fitProblem();
}

void NotchWorkingCard::fitProblem() {
    // The message wraps within the card, less the capsule's paddings, glyph and close control.
    const QMargins m = m_capsule->layout()->contentsMargins();
    // The cast holds because the constructor gave the capsule a QHBoxLayout.
    const int spacing = static_cast<QHBoxLayout*>(m_capsule->layout())->spacing();
    // This is the same condition refresh uses for the close button's visibility.
    const bool closes = m_state.stage() == AppState::Stage::error && m_state.errorHeld();
    const int close = closes ? spacing + m_close->sizeHint().width() : 0;
    // The text width is the card width minus both margins (10 + 10), one spacing (7) and the
    // glyph, minus a further spacing plus the close button when it shows, with a floor of 40. For
    // example, a 300-pixel card with a glyph hint of 13 and no close button gives 300 − 20 − 7 −
    // 13 = 260.
    m_problem->setMaxTextWidth(std::max(40, width() - m.left() - m.right() - spacing -
                                                m_glyph->sizeHint().width() - close));
}

} // namespace nolvea

namespace nolvea {

void NotchWorkingCard::showCapsule(bool shown) {
    // When visibility would not change there is nothing to do, so repeated refreshes with the same
    // condition cost nothing.
    if (shown == !m_capsule->isHidden()) return;
    const bool animated = isVisible() && !FrameClock::shared().reduceMotion();
    if (shown) {
        m_capsule->show();
        // When shown, the entry spring starts at 0 and heads to 1 if animated, or sits at 1 at
        // once otherwise.
        m_capsuleIn.jump(animated ? 0 : 1);
        if (animated) m_capsuleIn.retarget(1, NotchMotion::capsuleSpring());
    } else if (animated && parentWidget()) {
        // The card closes up at once; a picture of the capsule blurs away where it was, over
        // the card, from however far it had come in.
        delete m_capsuleLeaving;
        // The pose effect is disabled for the snapshot so the picture shows the capsule at rest,
        // not its current partial pose. The leaving picture then replays that pose through its own
        // effect.
        m_capsule->graphicsEffect()->setEnabled(false);
        const QPixmap picture = StillPicture::pictureOf(m_capsule);
        m_capsule->graphicsEffect()->setEnabled(true);
        auto* leaving = new StillPicture(picture, parentWidget());
        // The picture is placed in the parent at the capsule's current position, since it lives
        // beside the card rather than inside it.
        leaving->setGeometry(QRect(m_capsule->mapTo(parentWidget(), QPoint()), m_capsule->size()));
        leaving->setGraphicsEffect(new PoseEffect);
        leaving->show();
        m_capsuleLeaving = leaving;
        // The exit spring starts from how far the entry had come, clamped to 0 to 1. For example,
        // a capsule 0.4 of the way in fades out from 0.4 rather than from full.
        m_capsuleOut.jump(std::clamp(m_capsuleIn.value(), 0.0, 1.0));
        m_capsuleOut.retarget(0, NotchMotion::capsuleSpring());
        // The hidden capsule is left at its rest pose.
        m_capsuleIn.jump(1);
        m_capsule->hide();
    } else {
        m_capsuleIn.jump(1);
        m_capsule->hide();
    }
    applyCapsule();
    if (animated) m_driver->kick();
}

bool NotchWorkingCard::step(double dt) {
    bool moving = m_capsuleIn.advance(dt);
    // Putting the call first in the || stops short-circuiting from skipping the exit spring's
    // advance.
    moving = m_capsuleOut.advance(dt) || moving;
    applyCapsule();
    return moving;
}

void NotchWorkingCard::applyCapsule() {
    static_cast<PoseEffect*>(m_capsule->graphicsEffect())
        ->setPose(NotchMotion::capsule(m_capsuleIn.value()));
    if (!m_capsuleLeaving) return;
    // Once the exit spring settles, the picture is deleted and the QPointer clears, so this branch
    // ends.
    if (m_capsuleOut.isSettled()) {
        delete m_capsuleLeaving;
        return;
    }
    static_cast<PoseEffect*>(m_capsuleLeaving->graphicsEffect())
        ->setPose(NotchMotion::capsule(m_capsuleOut.value()));
}

NotchWorkingCard::~NotchWorkingCard() {
    // The picture lives beside the card: it goes with it.
    delete m_capsuleLeaving;
}

void NotchWorkingCard::hideEvent(QHideEvent* e) {
    // The fading picture sits on the parent, so hiding the card alone would leave it visible; it
    // is deleted here.
    delete m_capsuleLeaving;
    QWidget::hideEvent(e);
}

} // namespace nolvea
