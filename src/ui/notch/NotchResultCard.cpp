/*
 * A card for a finished action: a badge painted in the layout's left margin, plus the status text
 * and the last request taken from AppState. Both texts refresh on the state's signals and on
 * resize. The first time the card is shown, a frame driver runs step(), which times the check's
 * bounce and, after kFlightDelay, springs the paper plane's flight. paintEvent chooses plane and
 * check or the bouncing check depending on whether the status reports an e-mail.
 */
#include "ui/notch/NotchResultCard.h"

#include "core/AppState.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/Transitions.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/TextLook.h"
#include "ui/notch/NotchMotion.h"
#include "ui/notch/NotchTexts.h"
#include "ui/notch/NotchTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace nolvea {

NotchResultCard::NotchResultCard(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_status(TextLook{.pixels = 14, .weight = QFont::DemiBold, .ink = GlassInk::ink()}.label())
    , m_request(TextLook{.pixels = 11, .ink = GlassInk::ink(0.45)}.label())
    , m_driver(new FrameDriver(this, [this](double dt) { return step(dt); })) {
    setAccessibleName(QStringLiteral("Resultado"));
    auto* row = new QHBoxLayout(this);
    // The left margin holds the 34 px badge plus 12 px of spacing.
    row->setContentsMargins(34 + 12, 0, 0, 0); // the badge is painted in the margin
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_status->setWordWrap(true);
    // The status wraps to at most two lines, with 2 px to spare.
    m_status->setMaximumHeight(m_status->fontMetrics().lineSpacing() * 2 + 2);
    m_status->setAccessibleName(QStringLiteral("Situação"));
    texts->addWidget(m_status);
    m_request->setAccessibleName(QStringLiteral("Pedido"));
    texts->addWidget(m_request);
    row->addLayout(texts, 1);
    setMinimumHeight(34);
    connect(&state, &AppState::statusTextChanged, this, &NotchResultCard::refresh);
    connect(&state, &AppState::lastRequestChanged, this, &NotchResultCard::refresh);
    refresh();
}

bool NotchResultCard::showsPlane() const {
    return NotchTexts::resultIsEmail(m_state.statusText());
}

void NotchResultCard::refresh() {
    m_status->setText(m_state.statusText());
    const QString request = m_state.lastRequest();
    m_request->setVisible(!request.isEmpty());
    m_request->setText(m_request->fontMetrics().elidedText(request.simplified(), Qt::ElideRight,
                                                           std::max(100, width() - 46)));
    update();
}

void NotchResultCard::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Once per card, when it first comes on screen.
    if (m_started) return;
    m_started = true;
    // With reduced motion the flight is already complete. The bounce stays at -1, so the check is
    // drawn at rest.
    if (FrameClock::shared().reduceMotion()) {
        m_flown.jump(1);
        return;
    }
    m_wait = NotchMotion::kFlightDelay;
    m_bounce = 0;
    m_driver->kick();
}

bool NotchResultCard::step(double dt) {
    bool moving = false;
    // -1 marks the bounce as idle. Otherwise the value counts seconds into the bounce until the
    // bounce's duration ends it.
    if (m_bounce >= 0) {
        m_bounce += dt;
        if (m_bounce >= Transitions::bounce().duration()) m_bounce = -1;
        moving = m_bounce >= 0;
    }
    if (m_wait >= 0) {
        m_wait -= dt;
        // Time left over past the delay is handed to the flight. A 0.01 s wait with a 0.016 s tick
        // leaves -0.006, so the flight starts 0.006 s in.
        if (m_wait < 0) {
            m_flown.retarget(1, NotchMotion::flight());
            m_flown.advance(-m_wait);
        }
        // While waiting, the driver keeps running even if the bounce has ended.
        return true;
    }
    return m_flown.advance(dt) || moving;
}

void NotchResultCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(0, (height() - 34) / 2.0, 34, 34);
    p.setPen(Qt::NoPen);
    QColor fill = Theme::success();
    fill.setAlphaF(0.18);
    p.setBrush(fill);
    p.drawEllipse(badge);
    auto draw = [&](const QString& name, const Pose& pose) {
        // A fully faded symbol is skipped, so nothing is drawn for it.
        if (pose.opacity <= 0.001) return;
        p.save();
        p.translate(badge.center() + pose.offset);
        p.scale(pose.scale, pose.scale);
        p.setOpacity(std::clamp(pose.opacity, 0.0, 1.0));
        // The 16 px symbol is centred on the badge, moved by the pose's offset and then scaled
        // about that point.
        p.drawPixmap(QRectF(-8, -8, 16, 16), Symbols::pixmap(name, 16, Theme::success()), QRectF());
        p.restore();
    };
    if (showsPlane()) {
        const double flown = m_flown.value();
        draw(QStringLiteral("paperplane.fill"), NotchMotion::plane(flown));
        draw(QStringLiteral("checkmark"), NotchMotion::check(flown));
        return;
    }
    Pose bounce;
    // Outside a bounce, the default pose draws the check at rest.
    if (m_bounce >= 0) bounce.scale = Transitions::bounce().valueAt(m_bounce);
    draw(QStringLiteral("checkmark"), bounce);
}

} // namespace nolvea
