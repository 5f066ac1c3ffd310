#include "ui/composer/OriginalEmailView.h"

#include "ui/composer/ComposerMotion.h"
#include "ui/composer/ComposerTokens.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/paint/RoundedSheet.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/widgets/FocusRing.h"
#include "ui/kit/widgets/TextLook.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace nolvea {

OriginalEmailView::OriginalEmailView(const EmailSummary& email, QWidget* parent)
    : QWidget(parent) {
    setAccessibleName(QStringLiteral("E-mail original"));
    setAccessibleDescription(QStringLiteral("Clique para ver mais do texto"));
    setFocusPolicy(Qt::TabFocus);
    FocusRing::markControl(this);
    FocusRing::setCorner(this, 12);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* arrow = new QLabel;
    arrow->setPixmap(Symbols::pixmap(QStringLiteral("arrowshape.turn.up.left.fill"), 9,
                                     GlassInk::secondary(), devicePixelRatioF()));
    header->addWidget(arrow);
    auto* sender =
        TextLook{.pixels = 11, .weight = QFont::Medium, .ink = GlassInk::secondary()}.label(
            QStringLiteral("Em resposta a ") + email.sender);
    sender->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(sender, 1);
    header->addWidget(TextLook{.pixels = 10, .ink = GlassInk::ink(0.4)}.label(email.date));
    column->addLayout(header);

    auto* subject = TextLook{.pixels = 12, .weight = QFont::DemiBold, .ink = GlassInk::ink()}.label(
        email.subject);
    subject->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(subject);
    m_snippet = TextLook{.pixels = 11, .ink = GlassInk::secondary()}.label(email.snippet);
    m_snippet->setWordWrap(true);
    m_snippet->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_snippet->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_snippet);
    m_driver = new FrameDriver(this, [this](double dt) {
        const bool moving = m_lines.advance(dt);
        cut();
        return moving;
    });
    cut();
}

void OriginalEmailView::setExpanded(bool expanded) {
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    m_driver->animate(m_lines, snippetLines(),
                      ComposerMotion::spring(ComposerMotion::Change::unfold));
    cut();
}

void OriginalEmailView::cut() {
    // The snippet ends at the last line shown; on the way the cut slides between lines.
    const int h = int(std::lround(m_lines.value() * m_snippet->fontMetrics().lineSpacing()));
    if (h == m_snippet->maximumHeight()) return;
    m_snippet->setMaximumHeight(h);
    updateGeometry();
}

void OriginalEmailView::mouseReleaseEvent(QMouseEvent*) {
    setExpanded(!m_expanded);
}

void OriginalEmailView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space) {
        setExpanded(!m_expanded);
        return;
    }
    QWidget::keyPressEvent(e);
}

void OriginalEmailView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    RoundedSheet::paint(p, QRectF(rect()), ComposerTokens::quotedCard());
    RoundedSheet::paint(p, QRectF(0, 8, 3, height() - 16), ComposerTokens::quotedBar());
}

} // namespace nolvea
