#include "ui/pill/PillView.h"

#include "core/AppState.h"
#include "speech/VoiceController.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/MorphingLabel.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/motion/StillPicture.h"
#include "ui/kit/paint/Blur.h"
#include "ui/kit/paint/Compositing.h"
#include "ui/kit/paint/FlatGlass.h"
#include "ui/kit/paint/LiquidGlass.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/PulsingSymbol.h"
#include "ui/pill/PillListeningContent.h"
#include "ui/pill/PillPlacement.h"
#include "ui/pill/PillProcessingContent.h"
#include "ui/pill/PillResultContent.h"
#include "ui/shared/AnswerCard.h"
#include "ui/shared/ConfirmCard.h"
#include "ui/shared/OverlayPanel.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace nolvea {

namespace {

using PillTokens::kBubblePadding;
using PillTokens::kBubbleRadius;
using PillTokens::kBubbleWidth;
using PillTokens::kGlassSpacing;
// The bubble's glass follows a radius through a pointer, as the capsule's morphing one does.
constexpr double kBubbleRadiusF = kBubbleRadius;

LiquidGlass* glass(LiquidGlass::Shape shape, QWidget* parent) {
    auto* g = new LiquidGlass({PillTokens::glass()}, std::move(shape), PillTokens::glass(), parent);
    g->hide();
    return g;
}

LiquidGlass::Shape rounded(const double* radius) {
    return [radius](const QRectF& r) {
        QPainterPath path;
        path.addRoundedRect(r, *radius, *radius);
        return path;
    };
}

LiquidGlass::Shape circle() {
    return [](const QRectF& r) {
        QPainterPath path;
        path.addEllipse(r);
        return path;
    };
}

QLabel* symbolLabel(const QString& symbol, int side, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::pixmap(symbol, side, color, label->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void place(LiquidGlass* g, const QRect& surface) {
    g->setGeometry(surface.marginsAdded(LiquidGlass::shadowMargins()));
    g->show();
}

QRect snapped(const QRectF& r) {
    return QRect(int(std::lround(r.x())), int(std::lround(r.y())), int(std::lround(r.width())),
                 int(std::lround(r.height())));
}

PoseEffect* effectOf(QWidget* w) {
    auto* effect = qobject_cast<PoseEffect*>(w->graphicsEffect());
    if (!effect) {
        effect = new PoseEffect;
        w->setGraphicsEffect(effect);
    }
    return effect;
}

QRegion shapeRegion(const QRectF& r, double radius, const QTransform& t = {}) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return QRegion(t.map(path).toFillPolygon().toPolygon());
}

// A shape of the melted surface as its transition draws it now: fading also shrinks it, so a
// shape that comes grows out of its neighbour and one that goes melts back into it. What sits
// on the shape takes the same pose, so it never reaches past the glass.
Pose melting(Pose pose) {
    pose.scale *= std::clamp(pose.opacity, 0.0, 1.0);
    return pose;
}

GlassBlend::Shape silhouette(const QRect& surface, double radius, const Pose& pose) {
    const QTransform t = pose.transform(QRectF(surface.marginsAdded(LiquidGlass::shadowMargins())));
    return {t.mapRect(QRectF(surface)), radius * pose.scale};
}

} // namespace

// The whole glass group and the capsule's shadow, so the group comes and goes as one.
class PillView::GroupLayer : public QWidget {
public:
    explicit GroupLayer(PillView* view)
        : QWidget(view)
        , m_view(view) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.save();
        m_view->paintShadow(p);
        p.restore();
        m_view->paintSurface(p);
    }

private:
    PillView* m_view;
};

PillView::PillView(AppState& state, ControllerAccess controller, AppSettings& settings,
                   QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_controller(std::move(controller))
    , m_settings(settings) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Nolvea"));
    // The pill is always dark: light ink for everything inside.
    QPalette dark = palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, Qt::white);
    dark.setColor(QPalette::Highlight, Theme::agent().accent);
    setPalette(dark);

    m_group = new GroupLayer(this);
    m_groupEffect = effectOf(m_group);
    m_group->hide();
    m_driver = new FrameDriver(this, [this](double dt) {
        const bool moving = m_motion.advance(dt);
        applyFrame();
        return moving;
    });

    m_bubble = glass(rounded(&kBubbleRadiusF), m_group);
    m_bubbleWindow = new QWidget(m_bubble);
    m_bubbleText = new MorphingLabel(m_bubbleWindow);
    // Words heard or typed: plain text, never markup.
    m_bubbleText->setTextFormat(Qt::PlainText);
    m_bubbleText->setAlignment(Qt::AlignCenter);
    m_bubbleText->setWordWrap(true);
    m_bubbleText->setFont(BrandFont::font(BrandFont::Face::regular, 14, QFont::Normal));

    m_agentDrop = glass(circle(), m_group);
    m_agentDrop->setAccessibleName(QStringLiteral("Modo agente"));
    m_agentSymbol =
        new PulsingSymbol(QStringLiteral("sparkles"), 15, Theme::agent().accent, m_agentDrop);
    m_agentSymbol->setAccessibleName(QStringLiteral("Modo agente"));

    m_pill = glass(rounded(&m_radius), m_group);
    m_pill->setAccessibleName(QStringLiteral("Pílula"));

    m_lockDrop = glass(circle(), m_group);
    m_lockSymbol = symbolLabel(QStringLiteral("lock.fill"), 13, GlassInk::secondary(), m_lockDrop);
    m_lockSymbol->setAccessibleName(QStringLiteral("Mãos livres"));

    for (auto signal :
         {&AppState::stageChanged, &AppState::modeChanged, &AppState::handsFreeChanged,
          &AppState::liveTextChanged, &AppState::statusTextChanged, &AppState::pendingActionChanged,
          &AppState::answerTextChanged, &AppState::listeningSinceChanged,
          &AppState::fetchingSpeechModelChanged})
        connect(&state, signal, this, &PillView::refresh);
    refresh();
}

QRect PillView::pillRect() const {
    return !m_pill->isHidden() ? m_pill->geometry() - LiquidGlass::shadowMargins() : QRect();
}

bool PillView::showsAgentDrop() const {
    return m_presentation.showsAgentDrop;
}

bool PillView::showsLockDrop() const {
    return m_presentation.showsLockDrop;
}

bool PillView::animates() const {
    return isVisible() && !FrameClock::shared().reduceMotion();
}

void PillView::focusCard() {
    if (auto* card = qobject_cast<ConfirmCard*>(m_content.data())) card->takeFocus();
}

void PillView::refresh() {
    // An answered card stays until the keyboard it gave back has reached the window in front,
    // and only then leaves (with what else changed meanwhile): a key typed as soon as it is gone
    // lands there. The action it approved has started meanwhile.
    if (OverlayPanel::holdsUntilKeyboardBack(this, m_heldForKeyboard, [this] { refresh(); }))
        return;
    const PillInputs in = PillInputs::of(m_state);
    // A new stage, mode or hands-free morphs; a new text only resizes, more quickly.
    m_resize =
        in.stage != m_inputs.stage || in.mode != m_inputs.mode || in.handsFree != m_inputs.handsFree
            ? &Theme::morph()
            : &Theme::snappy();
    m_inputs = in;
    m_presentation = PillPresentation::of(in);
    const PillContent kind = m_presentation.content;
    const bool stale =
        kind != m_contentKind ||
        (kind == PillContent::confirm && m_state.pendingAction() != m_contentAction) ||
        (kind == PillContent::answer && m_state.answerText() != m_contentAnswer);
    if (stale) rebuildContent();
    if (auto* listening = qobject_cast<PillListeningContent*>(m_content.data()))
        listening->updateTimer();
    if (auto* processing = qobject_cast<PillProcessingContent*>(m_content.data()))
        processing->setStatus(m_presentation.text);
    if (auto* result = qobject_cast<PillResultContent*>(m_content.data()))
        result->setResult(m_presentation.symbol, m_presentation.text);
    relayout();
}

void PillView::rebuildContent() {
    delete m_ghost;
    const bool animated = animates() && m_motion.frame().group;
    if (m_content && animated && !m_content->isHidden()) {
        // The old content blurs away as a picture while the new one blurs in.
        auto* ghost = new StillPicture(StillPicture::pictureOf(m_content), m_pill);
        const QPointF pillCentre = QRectF(pillRect()).center();
        m_ghostOffset =
            QRectF(m_content->geometry().translated(m_pill->pos())).center() - pillCentre;
        m_ghost = ghost;
        ghost->show();
    }
    m_motion.replaceContent(animated);
    if (m_content) {
        // A card may be deciding inside its own key or click handler: let it return first.
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    m_contentKind = m_presentation.content;
    m_contentAction = m_state.pendingAction();
    m_contentAnswer = m_state.answerText();
    QWidget* content = nullptr;
    switch (m_contentKind) {
    case PillContent::none:
        break;
    case PillContent::listening:
        content = new PillListeningContent(m_state, m_pill);
        break;
    case PillContent::processing:
        content = new PillProcessingContent(m_state, m_pill);
        break;
    case PillContent::success:
        content = new PillResultContent(m_state, PillResultContent::Look::done, m_pill);
        break;
    case PillContent::error: {
        auto* failed = new PillResultContent(m_state, PillResultContent::Look::failed, m_pill);
        connect(failed, &PillResultContent::dismissed, this,
                [controller = m_controller] { controller().dismissOutcome(); });
        content = failed;
        break;
    }
    case PillContent::notice:
        content = new PillResultContent(m_state, PillResultContent::Look::notice, m_pill);
        break;
    case PillContent::confirm:
        content = new ConfirmCard(*m_state.pendingAction(), m_state, m_controller, m_pill);
        break;
    case PillContent::answer:
        content = new AnswerCard(m_state.answerText(), m_controller, m_settings, m_pill);
        break;
    }
    m_content = content;
    if (m_content) {
        m_content->installEventFilter(this);
        m_content->show();
    }
    if (animated) m_driver->kick();
}

QString PillView::fittedBubbleText(const QString& text) const {
    const QString tail = PillPresentation::bubbleTail(text);
    const QFontMetrics fm(m_bubbleText->font());
    if (fm.horizontalAdvance(tail) <= kBubbleWidth) return tail;
    // Two lines at most, cut at the head so the newest words stay.
    auto fits = [&](const QString& s) {
        return fm.boundingRect(QRect(0, 0, kBubbleWidth, 10000), Qt::TextWordWrap, s).height() <=
               2 * fm.lineSpacing();
    };
    if (fits(tail)) return tail;
    qsizetype low = 1, high = tail.size();
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        if (fits(QStringLiteral("…") + tail.mid(mid)))
            high = mid;
        else
            low = mid + 1;
    }
    return QStringLiteral("…") + tail.mid(low);
}

QSize PillView::bubbleSize(const QString& text) {
    const QFontMetrics fm(m_bubbleText->font());
    QSize textSize;
    // One line when the newest words fit on one; otherwise the full two-line frame. The line
    // is measured in fractions of a pixel, as it is laid out: rounded, it may come out a shade
    // short and break before its last word.
    if (fm.horizontalAdvance(PillPresentation::bubbleTail(text)) <= kBubbleWidth)
        textSize =
            QSize(int(std::ceil(QFontMetricsF(m_bubbleText->font()).horizontalAdvance(text))) + 1,
                  fm.lineSpacing());
    else
        textSize = QSize(kBubbleWidth, fm.boundingRect(QRect(0, 0, kBubbleWidth, 10000),
                                                       Qt::TextWordWrap, fittedBubbleText(text))
                                           .height());
    return textSize.grownBy(kBubblePadding);
}

void PillView::relayout() {
    const PillPresentation& p = m_presentation;
    PillMotion::Layout layout;
    if (!p.showsGroup) {
        m_cameWhileHidden = false;
        m_motion.setLayout(layout, animates(), *m_resize);
        if (animates()) m_driver->kick();
        applyFrame();
        return;
    }
    const int padH = p.padding.left() + p.padding.right();
    const int padV = p.padding.top() + p.padding.bottom();
    const int width = p.width ? *p.width : (m_content ? m_content->sizeHint().width() : 0) + padH;
    const int inner = width - padH;
    int contentHeight = 0;
    if (m_content)
        contentHeight = m_content->hasHeightForWidth() ? m_content->heightForWidth(inner)
                                                       : m_content->sizeHint().height();
    int height = p.height ? *p.height : contentHeight + padV;
    // An outcome of several lines grows the capsule, keeping the inset of one line.
    constexpr int kLinesInset = 8;
    if (p.height && m_content && contentHeight + 2 * kLinesInset > *p.height)
        height = contentHeight + 2 * kLinesInset;

    std::optional<QSize> bubble;
    if (p.bubbleText) {
        const QString shown = fittedBubbleText(*p.bubbleText);
        m_bubbleText->morphTo(shown);
        QPalette pal = m_bubbleText->palette();
        pal.setColor(QPalette::WindowText,
                     p.bubbleSecondary ? GlassInk::secondary() : GlassInk::ink());
        m_bubbleText->setPalette(pal);
        bubble = bubbleSize(*p.bubbleText);
    }

    const PillPlacement::Group g = PillPlacement::group(size(), QSize(width, height), bubble,
                                                        p.showsAgentDrop, p.showsLockDrop);
    layout.group = true;
    layout.pill = g.pill;
    layout.radius = p.radius;
    layout.shadow = p.shadowOpacity;
    if (bubble) layout.bubble = g.bubble;
    if (p.showsAgentDrop) layout.agentDrop = g.agentDrop;
    if (p.showsLockDrop) layout.lockDrop = g.lockDrop;
    if (m_content) {
        const int h = std::min(contentHeight, height);
        const int y =
            p.height ? g.pill.y() + (g.pill.height() - h) / 2 : g.pill.y() + p.padding.top();
        m_contentTarget = QRect(g.pill.x() + p.padding.left(), y, inner, h);
    }
    m_agentSymbol->setPulsing(p.agentDropPulses);
    const bool animated = animates();
    if (!isVisible() && !m_motion.layout().group) m_cameWhileHidden = true;
    m_motion.setLayout(layout, animated, *m_resize);
    if (animated) m_driver->kick();
    applyFrame();
}

void PillView::applyFrame() {
    const PillMotion::Frame f = m_motion.frame();
    if (!f.group) {
        m_group->hide();
        for (QWidget* w : {static_cast<QWidget*>(m_bubble), static_cast<QWidget*>(m_agentDrop),
                           static_cast<QWidget*>(m_pill), static_cast<QWidget*>(m_lockDrop)})
            w->hide();
        delete m_ghost;
        if (!m_drawn.isEmpty()) {
            m_drawn = {};
            Q_EMIT drawnRegionChanged();
        }
        return;
    }
    m_group->setGeometry(rect());
    m_group->show();
    // The group grows from and sinks towards the bottom centre of its row.
    const PillMotion::Layout& target = m_motion.layout();
    QRectF row = target.group ? QRectF(target.pill) : f.pill;
    for (const auto& drop : {f.agentDrop, f.lockDrop})
        if (drop) row |= drop->rect;
    Pose groupPose = f.groupPose;
    groupPose.anchor =
        QPointF(row.center().x() / std::max(1, width()), row.bottom() / std::max(1, height()));
    m_groupEffect->setPose(groupPose);
    m_radius = f.radius;
    const QRect pill = snapped(f.pill);
    place(m_pill, pill);
    m_pill->update();

    // The content sits where it will be at rest, so it can be reached at once; the capsule
    // grows around it.
    if (m_content) {
        m_content->setGeometry(m_contentTarget.translated(-m_pill->pos()));
        m_content->raise();
        effectOf(m_content)->setPose(f.content);
    }
    if (m_ghost) {
        if (!f.leaving) {
            delete m_ghost;
        } else {
            QRectF r(QPointF(), m_ghost->size());
            r.moveCenter(QRectF(pill).center() + m_ghostOffset);
            m_ghost->move(snapped(r).topLeft() - m_pill->pos());
            effectOf(m_ghost)->setPose(*f.leaving);
        }
    }

    // Out of the flat look the group draws its glass as one surface, so shapes that stand
    // close melt together.
    const bool melted = !FlatGlass::isFlat(this);
    auto show = [melted](LiquidGlass* g, const std::optional<PillMotion::Shape>& shape) {
        if (!shape) {
            g->hide();
            return;
        }
        place(g, snapped(shape->rect));
        effectOf(g)->setPose(melted ? melting(shape->pose) : shape->pose);
    };
    show(m_bubble, f.bubble);
    if (f.bubble) placeBubbleText(target.bubble);
    show(m_agentDrop, f.agentDrop);
    if (f.agentDrop) m_agentSymbol->setGeometry(m_agentDrop->contentsRect());
    show(m_lockDrop, f.lockDrop);
    if (f.lockDrop) m_lockSymbol->setGeometry(m_lockDrop->contentsRect());

    m_surfaceShapes.clear();
    if (melted) {
        m_surfaceShapes.push_back({QRectF(pill), f.radius});
        auto add = [&](LiquidGlass* g, const std::optional<PillMotion::Shape>& shape,
                       double radius) {
            if (shape)
                m_surfaceShapes.push_back(silhouette(g->geometry() - LiquidGlass::shadowMargins(),
                                                     radius, melting(shape->pose)));
        };
        add(m_bubble, f.bubble, kBubbleRadius);
        add(m_agentDrop, f.agentDrop, m_agentDrop->contentsRect().width() / 2.0);
        add(m_lockDrop, f.lockDrop, m_lockDrop->contentsRect().width() / 2.0);
    }
    for (LiquidGlass* g : {m_bubble, m_agentDrop, m_pill, m_lockDrop})
        g->setDrawnByGroup(melted);

    // What is drawn now, and where it is going, so nothing is cut off on the way.
    const QTransform t = groupPose.transform(QRectF(rect()));
    QRegion drawn = shapeRegion(f.pill, f.radius, t) + shapeRegion(target.pill, target.radius);
    auto add = [&](const std::optional<PillMotion::Shape>& now, const std::optional<QRect>& to,
                   auto radius) {
        if (now) drawn += shapeRegion(now->rect, radius(now->rect), t);
        if (to && target.group) drawn += shapeRegion(*to, radius(QRectF(*to)));
    };
    add(f.bubble, target.bubble, [](const QRectF&) { return double(kBubbleRadius); });
    const auto round = [](const QRectF& r) { return r.width() / 2; };
    add(f.agentDrop, target.agentDrop, round);
    add(f.lockDrop, target.lockDrop, round);
    if (m_surfaceShapes != m_necksFor) {
        m_necks = m_surfaceShapes.size() > 1 ? GlassBlend(m_surfaceShapes, kGlassSpacing).necks()
                                             : QRegion();
        m_necksFor = m_surfaceShapes;
    }
    drawn += t.map(m_necks);
    if (drawn != m_drawn) {
        m_drawn = drawn;
        Q_EMIT drawnRegionChanged();
    }
    m_group->update();
}

void PillView::placeBubbleText(const std::optional<QRect>& resting) {
    // The words are laid out at the size the bubble comes to rest at, so they never rewrap
    // while it grows or shrinks; the glass as it is now cuts them at its rounded edge.
    const QRect glass = m_bubble->contentsRect();
    if (m_bubbleWindow->geometry() != glass) {
        m_bubbleWindow->setGeometry(glass);
        m_bubbleWindow->setMask(shapeRegion(QRectF(QPointF(), glass.size()), kBubbleRadius));
    }
    QRect text(QPoint(), resting ? (QRect(QPoint(), resting->size()) - kBubblePadding).size()
                                 : m_bubbleText->size());
    text.moveCenter(QRect(QPoint(), glass.size()).center());
    m_bubbleText->setGeometry(text);
}

void PillView::resizeEvent(QResizeEvent*) {
    relayout();
}

void PillView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The panel is shown just after the stage leaves idle: the group rises in then.
    if (m_cameWhileHidden && !FrameClock::shared().reduceMotion()) {
        m_motion.riseIn();
        m_driver->kick();
        applyFrame();
    }
    m_cameWhileHidden = false;
}

void PillView::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Hidden mid-way: it comes back at rest.
    m_motion.finish();
    applyFrame();
}

void PillView::paintShadow(QPainter& painter) {
    // Only a compositor shows it: without one the window is cut to the glass.
    const QRect pill = pillRect();
    const double opacity = m_motion.frame().shadow;
    if (pill.isEmpty() || opacity <= 0.005 || !Compositing::isComposited(this)) return;
    constexpr int kBlur = 16;
    const int radius = int(std::lround(m_radius));
    if (m_shadowSize != pill.size() || m_shadowRadius != radius) {
        m_shadowSize = pill.size();
        m_shadowRadius = radius;
        QImage shape(pill.size() + QSize(4 * kBlur, 4 * kBlur),
                     QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        QPainter sp(&shape);
        sp.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(2 * kBlur, 2 * kBlur, pill.width(), pill.height()), radius,
                            radius);
        sp.fillPath(path, Qt::black);
        sp.end();
        m_shadow = blurred(shape, kBlur / 2.0);
    }
    painter.setOpacity(opacity);
    painter.drawImage(pill.topLeft() - QPoint(2 * kBlur, 2 * kBlur) + QPoint(0, 6), m_shadow);
}

void PillView::paintSurface(QPainter& painter) {
    if (m_surfaceShapes.empty()) return;
    const bool composited = Compositing::isComposited(this);
    if (m_surfaceShapes != m_surfaceMadeFor || composited != m_surfaceComposited ||
        m_surface.devicePixelRatio() != devicePixelRatioF()) {
        const GlassBlend blend(m_surfaceShapes, kGlassSpacing);
        m_surfaceArea = blend.bounds().toAlignedRect() & rect();
        const LiquidGlass::Glass material{PillTokens::glass()};
        m_surface =
            blend.render(m_surfaceArea,
                         {Compositing::solid(LiquidGlass::materialFill(material), this),
                          LiquidGlass::materialBorder(), LiquidGlass::materialBorderWidth()},
                         devicePixelRatioF());
        m_surfaceMadeFor = m_surfaceShapes;
        m_surfaceComposited = composited;
    }
    painter.drawImage(m_surfaceArea.topLeft(), m_surface);
}

bool PillView::eventFilter(QObject* watched, QEvent* e) {
    // The content grew or shrank (a longer status, more lines in the editor).
    if (watched == m_content && e->type() == QEvent::LayoutRequest) relayout();
    return QWidget::eventFilter(watched, e);
}

} // namespace nolvea
