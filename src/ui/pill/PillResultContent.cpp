#include "ui/pill/PillResultContent.h"

#include "core/AppState.h"
#include "ui/kit/motion/Bounce.h"
#include "ui/kit/motion/ShakeEffect.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/ClampedLabel.h"
#include "ui/kit/widgets/GlassButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace nolvea {

namespace {

constexpr int kGap = 8; // between the mark, the text and the close control

} // namespace

PillResultContent::PillResultContent(AppState& state, Look look, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_look(look) {
    const bool failed = look == Look::failed;
    // The shake moves an inner row, so the pill can move the content itself meanwhile.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget;
    outer->addWidget(inner);
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    m_mark = new QLabel;
    m_mark->setFixedSize(30, 30);
    m_mark->setAlignment(Qt::AlignCenter);
    m_mark->setAccessibleName(failed               ? QStringLiteral("Erro")
                              : look == Look::done ? QStringLiteral("Concluído")
                                                   : QStringLiteral("Aviso"));
    row->addWidget(m_mark);
    m_bounce = new Bounce(m_mark);
    // Result lines come from tools and the model: plain text.
    m_text = new ClampedLabel(look == Look::done ? 1 : kErrorLines);
    m_text->setMaxTextWidth(kTextWidth);
    m_text->setFont(BrandFont::font(BrandFont::Face::semiBold, 13.5, QFont::DemiBold));
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_text->setPalette(pal);
    row->addWidget(m_text);
    if (failed) {
        m_close = new GlassButton({.symbol = QStringLiteral("xmark")});
        m_close->setAccessibleName(QStringLiteral("Fechar"));
        m_close->setToolTip(QStringLiteral("Fechar (esc)"));
        connect(m_close, &QAbstractButton::clicked, this, &PillResultContent::dismissed);
        row->addWidget(m_close);
        row->setAlignment(m_close, Qt::AlignTop);
        showClose();
        connect(&state, &AppState::errorHeldChanged, this, [this] { showClose(); });
        m_shake = new ShakeEffect(inner, state.errorCount());
        connect(&state, &AppState::errorCountChanged, this,
                [this] { m_shake->setTrigger(m_state.errorCount()); });
    }
}

// Only an error that waits to be dismissed has it; the text makes room for it within the
// card's width.
void PillResultContent::showClose() {
    const bool held = m_state.errorHeld();
    m_close->setVisible(held);
    const int room = held ? kGap + m_close->sizeHint().width() : 0;
    m_text->setMaxTextWidth(kTextWidth - room);
    updateGeometry();
}

void PillResultContent::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The mark bounces as the outcome arrives.
    if (!m_bounced) m_bounce->play();
    m_bounced = true;
}

void PillResultContent::setResult(const QString& symbol, const QString& text) {
    // White mark in a filled circle of the outcome's colour; a notice's mark stands alone.
    if (m_look == Look::notice) {
        m_mark->setPixmap(Symbols::pixmap(symbol, 20, GlassInk::primary(), devicePixelRatioF()));
        m_text->setFullText(text);
        updateGeometry();
        return;
    }
    const QColor color = m_look == Look::failed ? Theme::failure() : Theme::success();
    const int side = 24;
    const qreal dpr = devicePixelRatioF();
    QPixmap pm(QSize(side, side) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(side * 0.2, side * 0.2, side * 0.6, side * 0.6));
        p.drawPixmap(0, 0, Symbols::pixmap(symbol, side, color, dpr));
    }
    m_mark->setPixmap(pm);
    m_text->setFullText(text);
    updateGeometry();
}

} // namespace nolvea
