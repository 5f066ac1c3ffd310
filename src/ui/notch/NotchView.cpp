/*
 * Builds the island panel: a NotchIsland outline holding the brand mark in its left ear and a clip
 * widget in which the current presentation's card sits. Every state and model signal leads to
 * refresh, which picks the presentation kind. rebuildCard then swaps the card only when the kind,
 * or a confirmation's action, changes, and relayout measures the card and gives NotchMotion a
 * target. The FrameDriver advances that motion each tick, and applyFrame places the island, clip,
 * card, leaving picture and mark from the current frame, emitting islandChanged each time.
 */
#include "ui/notch/NotchView.h"

#include "core/AppState.h"
#include "speech/VoiceController.h"
#include "ui/brand/BrandMark.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/motion/ShakeEffect.h"
#include "ui/kit/motion/StillPicture.h"
#include "ui/notch/NotchAnswerCard.h"
#include "ui/notch/NotchController.h"
#include "ui/notch/NotchEars.h"
#include "ui/notch/NotchHoverPanel.h"
#include "ui/notch/NotchIsland.h"
#include "ui/notch/NotchResultCard.h"
#include "ui/notch/NotchTexts.h"
#include "ui/notch/NotchTokens.h"
#include "ui/notch/NotchWorkingCard.h"
#include "ui/shared/ConfirmCard.h"
#include "ui/shared/OverlayPanel.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>

#include <cmath>

namespace nolvea {

using Kind = NotchPresentation::Kind;

namespace {

// The horizontal gap from each side of the island to its card is the shoulder plus 18. With
// kShoulder at 8 the card is 52 pixels narrower than the island.
constexpr int kCardInset = NotchTokens::kShoulder + 18;

} // namespace

NotchView::NotchView(AppState& state, NotchController& controller, NotchServices services,
                     QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_controller(controller)
    , m_services(services)
    , m_island(new NotchIsland(this))
    , m_mark(new BrandMark({}, m_island))
    , m_shake(new ShakeEffect(m_island, state.errorCount()))
    , m_markEffect(new PoseEffect)
    , m_clip(new QWidget(m_island)) {
    // Each tick advances the springs by dt and lays out from them; the returned flag tells the
    // driver whether anything is still moving.
    m_driver = new FrameDriver(this, [this](double dt) {
        const bool moving = m_motion.advance(dt);
        applyFrame();
        return moving;
    });
    setAccessibleName(QStringLiteral("Ilha"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_island->setAccessibleName(QStringLiteral("Contorno da ilha"));
    m_mark->setAccessibleName(QStringLiteral("Nolvea"));
    m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_mark->setGraphicsEffect(m_markEffect);
    m_clip->setAccessibleName(QStringLiteral("Cartão da ilha"));

    // This is the starting value for the error comparison in refresh. The stageChanged handler
    // below updates it whenever the stage is anything but error, so an error stage counts as new
    // only when the count has grown since.
    m_errorsBefore = state.errorCount();
    connect(&state, &AppState::stageChanged, this, [this] {
        if (m_state.stage() != AppState::Stage::error) m_errorsBefore = m_state.errorCount();
    });
    const auto changed = [this] { refresh(); };
    for (auto signal :
         {&AppState::stageChanged, &AppState::modeChanged, &AppState::liveTextChanged,
          &AppState::pendingActionChanged, &AppState::levelsChanged, &AppState::isSpeakingChanged,
          &AppState::toolSymbolChanged, &AppState::targetAppIconChanged,
          &AppState::hasUnseenResultChanged, &AppState::awaitingReplyChanged,
          &AppState::conversationTurnsChanged, &AppState::fetchingSpeechModelChanged,
          &AppState::awaitingPermissionChanged})
        connect(&state, signal, this, changed);
    // The shake effect receives the new error count as its trigger, and the presentation is
    // recomputed because a new error can change it.
    connect(&state, &AppState::errorCountChanged, this, [this] {
        m_shake->setTrigger(m_state.errorCount());
        refresh();
    });
    NotchModel& model = controller.model();
    connect(&model, &NotchModel::hoveringChanged, this, changed);
    connect(&model, &NotchModel::geometryChanged, this, changed);
    // This first pass gives the island a kind, card and geometry before any signal arrives.
    refresh();
}

QRect NotchView::islandFrame() const {
    // The island widget exceeds the drawn island by kGlowRoom on the left, right and bottom for
    // its glow. Trimming those gives the outline's bounds; the top is not inset because the island
    // hangs from the top edge.
    return m_island->geometry().adjusted(NotchIsland::kGlowRoom, 0, -NotchIsland::kGlowRoom,
                                         -NotchIsland::kGlowRoom);
}

QRegion NotchView::islandRegion() const {
    // The shape's path is built over the body in the island widget's own coordinates, then moved
    // by the widget's position into this widget's coordinates.
    const QPainterPath path =
        m_island->look().shape.path(m_island->body()).translated(m_island->pos());
    // Flattening the path to an integer polygon means the click region follows the curved corners
    // only to pixel precision.
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

bool NotchView::animates() const {
    // When this is false, callers pass animated = false to the motion and kick no frames.
    return isVisible() && !FrameClock::shared().reduceMotion();
}

void NotchView::refresh() {
    // An answered card stays until the keyboard it gave back has reached the window in front,
    // and only then leaves (with what else changed meanwhile): a key typed as soon as it is gone
    // lands there.
    if (OverlayPanel::holdsUntilKeyboardBack(this, m_heldForKeyboard, [this] { refresh(); }))
        return;
    const NotchModel& model = m_controller.model();
    const bool error = m_state.stage() == AppState::Stage::error;
    // The new-error flag is true only in the error stage when the count differs from
    // m_errorsBefore. For example, with 2 errors before, a failure that raises the count to 3
    // gives true, while an error stage reached with the count still at 2 gives false.
    m_kind = NotchPresentation::of(
        m_state.stage(), m_state.mode(), model.isHovering(), m_state.liveText(),
        error && m_state.errorCount() != m_errorsBefore,
        // The desktop's permission dialog is a wait told as a model on its way is.
        m_state.fetchingSpeechModel() || m_state.awaitingPermission());
    const NotchEars::Inputs ears = NotchEars::Inputs::of(m_state, model.isHovering());
    m_mark->setInputs(NotchEars::mark(ears));
    // The card is rebuilt before relayout so that relayout measures the new card.
    rebuildCard();
    relayout();
}

void NotchView::rebuildCard() {
    const bool wanted = NotchPresentation::showsCard(m_kind);
    const auto action = m_state.pendingAction();
    // A card is made afresh each time its presentation starts; the confirmation also for
    // another action.
    if (wanted && m_cardKind == m_kind && (m_kind != Kind::confirm || m_cardAction == action))
        return;
    const bool animated = animates();
    const bool hadCard = m_card != nullptr;
    if (m_card) {
        // Only one leaving picture exists at a time: a picture still fading from an earlier swap
        // is deleted first. Deleting a null pointer does nothing.
        delete m_leaving;
        if (animated && m_card->isVisible()) {
            // The card's pose effect is removed before the snapshot so the picture shows the card
            // unposed. The picture then gets its own PoseEffect to fade out with.
            m_card->setGraphicsEffect(nullptr);
            // Drawn on clear pixels: only what the card itself paints leaves with it.
            m_leaving = new StillPicture(StillPicture::pictureOf(m_card), m_clip);
            m_leavingSize = m_card->size();
            m_leaving->setGraphicsEffect(new PoseEffect);
            m_leaving->show();
        }
        m_card->hide();
        // deleteLater keeps the old card alive until control returns to the event loop, so a card
        // whose own signal led here is not destroyed under it.
        m_card->deleteLater();
    }
    m_card = nullptr;
    m_cardKind.reset();
    if (!wanted) {
        // The motion learns whether a card existed before, and that none exists now.
        m_motion.replaceCard(hadCard, false, animated);
        return;
    }
    // Cards receive an accessor rather than a reference, so they look up the voice controller from
    // the controller at the moment they act.
    const ControllerAccess access = [this]() -> VoiceController& {
        return m_controller.voiceController();
    };
    switch (m_kind) {
    case Kind::hover:
        m_card = new NotchHoverPanel(m_state, m_controller, m_services, m_clip);
        break;
    case Kind::working: {
        auto* working = new NotchWorkingCard(m_state, m_clip);
        connect(working, &NotchWorkingCard::dismissed, this,
                [access] { access().dismissOutcome(); });
        m_card = working;
        break;
    }
    case Kind::confirm:
        // With no pending action, the confirm kind gets no card and m_card stays null.
        if (action) {
            // A detail that repeats the editable value would show it twice beside the editor.
            ActionPreview shown = *action;
            shown.details = NotchTexts::visibleDetails(*action);
            m_card = new ConfirmCard(shown, m_state, access, ConfirmCardStyle::island(), m_clip);
        }
        break;
    case Kind::answer:
        m_card = new NotchAnswerCard(m_state, m_controller, m_services.settings, m_clip);
        break;
    case Kind::result:
        m_card = new NotchResultCard(m_state, m_clip);
        break;
    case Kind::compact:
    case Kind::listening:
        break;
    }
    // Kind and action are recorded even when the switch made no card, as for a confirmation
    // without an action. The next refresh with the same kind and action then returns early instead
    // of retrying.
    m_cardKind = m_kind;
    m_cardAction = action;
    m_motion.replaceCard(hadCard, m_card != nullptr, animated);
    if (m_card) {
        m_card->setGraphicsEffect(new PoseEffect);
        // The view watches the card's events so that a LayoutRequest from the card triggers a
        // relayout (see eventFilter).
        m_card->installEventFilter(this);
        m_card->show();
    }
}

void NotchView::relayout() {
    const NotchModel& model = m_controller.model();
    const QSize notch = model.geometry().notchSize;
    const auto action = m_state.pendingAction();
    const int width =
        NotchPresentation::islandWidth(m_kind, notch.width(), action && action->email.has_value());
    int height = notch.height();
    // For example, a 400-pixel island with kCardInset at 26 gives a 348-pixel card.
    const int cardWidth = width - 2 * kCardInset;
    m_cardSize = {};
    if (m_card) {
        // The height is taken from, in order, the layout's height-for-width at the card width,
        // then the widget's own height-for-width, then its size hint. This measures wrapping text
        // at the width the card will actually get.
        int cardHeight = m_card->sizeHint().height();
        if (QLayout* l = m_card->layout(); l && l->hasHeightForWidth())
            cardHeight = l->totalHeightForWidth(cardWidth);
        else if (m_card->hasHeightForWidth())
            cardHeight = m_card->heightForWidth(cardWidth);
        // The card height is capped so the island fits this widget, leaving the notch plus 24 and
        // 40 pixels. For example, a 700-pixel panel under a 32-pixel notch caps the card at 604.
        cardHeight = std::min(cardHeight, this->height() - notch.height() - 24 - 40);
        // The island height is the notch, plus 6 above the card, plus the card, plus 18 below it.
        // The 6 matches the top offset that applyFrame uses.
        height += 6 + cardHeight + 18;
        m_cardSize = {cardWidth, cardHeight};
    }

    NotchIsland::Look look;
    look.shape = {double(NotchTokens::kShoulder), NotchPresentation::bottomRadius(m_kind)};
    look.glow = NotchPresentation::glow(m_state.stage(), m_state.levels());
    look.notchWidth = notch.width();
    look.notchHeight = notch.height();
    const NotchEars::Inputs ears = NotchEars::Inputs::of(m_state, model.isHovering());
    look.status = NotchEars::status(ears);
    look.statusEffect = NotchMotion::statusEffect(m_state.stage(), m_state.isSpeaking());
    look.right = NotchEars::right(ears);
    look.rightSymbols = NotchEars::rightSymbols(ears);
    const QVariant icon = m_state.targetAppIcon();
    // Anything that does not convert to QImage becomes a null image.
    look.targetIcon = icon.canConvert<QImage>() ? icon.value<QImage>() : QImage();
    m_island->setLook(look);

    NotchMotion::Target target;
    target.size = QSizeF(width, height);
    target.bottomRadius = look.shape.bottomRadius;
    target.stage = m_state.stage();
    target.glow = look.glow;
    target.markSize = NotchEars::markSize(m_state.stage());
    target.markShown = !NotchEars::hidesMark(m_state.stage());
    const bool animated = animates();
    m_motion.setTarget(target, animated);
    // The hover test works on the island as it will be, not on a frame on the way there.
    m_controller.model().setIslandSize({width, height});
    // kick starts the frame driver. applyFrame still runs right away, so this call already
    // reflects the new target even without animation.
    if (animated) m_driver->kick();
    applyFrame();
}

void NotchView::applyFrame() {
    const NotchMotion::Frame f = m_motion.frame();
    // The frame's sizes are rounded, then the island widget is centred and widened by kGlowRoom on
    // both sides and at the bottom. For example, a 300 by 40 frame in an 800-wide view gives x =
    // 250 − room, width 300 + 2·room and height 40 + room.
    const int width = int(std::lround(f.size.width()));
    const int height = int(std::lround(f.size.height()));
    const int room = NotchIsland::kGlowRoom;
    const QRect frame((this->width() - width) / 2 - room, 0, width + 2 * room, height + room);
    // While shaking, only the size is updated and the island's position is left to the shake
    // effect.
    if (!m_shake->isShaking())
        m_island->setGeometry(frame);
    else
        m_island->resize(frame.size());

    // The look set by relayout is kept; only the radius and glow follow the animated frame.
    NotchIsland::Look look = m_island->look();
    look.shape.bottomRadius = f.bottomRadius;
    look.glow = f.glow;
    m_island->setLook(look);

    // The cards sit where they will be at rest, centred under the ears; the outline cuts them
    // while the island grows round them.
    const QRect body = m_island->body();
    // The clip covers the body and is masked, in its own local coordinates, to the same outline
    // the island draws.
    m_clip->setGeometry(body);
    const QPolygon polygon =
        look.shape.path(QRectF(QPointF(), body.size())).toFillPolygon().toPolygon();
    m_clip->setMask(QRegion(polygon, Qt::WindingFill));
    // Cards start 6 pixels below the notch, the same gap relayout added when sizing.
    const int top = look.notchHeight + 6;
    if (m_card) {
        m_card->setGeometry((width - m_cardSize.width()) / 2, top, m_cardSize.width(),
                            m_cardSize.height());
        // The frame's card pose is applied through the card's PoseEffect. The cast is null, and
        // nothing happens, when the card carries some other effect.
        if (auto* e = qobject_cast<PoseEffect*>(m_card->graphicsEffect())) e->setPose(f.card);
    }
    if (m_leaving) {
        if (!f.leaving) {
            // Once the frame has no leaving pose the picture is deleted; the QPointer then reads
            // null and later frames skip this block.
            delete m_leaving;
        } else {
            m_leaving->move((width - m_leavingSize.width()) / 2, top);
            if (auto* e = qobject_cast<PoseEffect*>(m_leaving->graphicsEffect()))
                e->setPose(*f.leaving);
        }
    }

    const QSize mark = f.markSize.toSize();
    const QRect ear = m_island->leftEar();
    // The mark sits at the left ear's left edge, centred vertically on the ear and moved 1 pixel
    // down.
    m_mark->setGeometry(ear.left(), ear.center().y() - mark.height() / 2 + 1, mark.width(),
                        mark.height());
    m_markEffect->setPose(f.mark);
    // Below this opacity the mark is hidden outright rather than drawn almost transparent.
    m_mark->setVisible(f.mark.opacity > 0.001);
    // This is emitted on every frame, so listeners see each step of the island's size and outline.
    Q_EMIT islandChanged();
}

void NotchView::resizeEvent(QResizeEvent*) {
    // The island hangs from the middle of whatever width the panel gives.
    relayout();
}

bool NotchView::eventFilter(QObject* watched, QEvent* e) {
    // m_relayoutPending collapses several layout requests into one queued relayout, which runs
    // once control returns to the event loop.
    if (watched == m_card && e->type() == QEvent::LayoutRequest && !m_relayoutPending) {
        m_relayoutPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_relayoutPending = false;
                relayout();
            },
            Qt::QueuedConnection);
    }
    // Events are not consumed here; they continue to the card.
    return QWidget::eventFilter(watched, e);
}

void NotchView::focusCard() {
    // Any other card, or no card, leaves focus untouched.
    if (auto* confirm = qobject_cast<ConfirmCard*>(m_card.data())) confirm->takeFocus();
}

} // namespace nolvea
