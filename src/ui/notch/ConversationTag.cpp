/*
 * Paints a conversation label as a tinted capsule with a small symbol at its left; QLabel draws
 * the text on top.
 */
#include "ui/notch/ConversationTag.h"

#include "ui/kit/paint/RoundedSheet.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/TextLook.h"
#include "ui/notch/NotchTokens.h"

#include <QPainter>

namespace nolvea {

ConversationTag::ConversationTag(QWidget* parent)
    : QLabel(parent) {
    TextLook{.pixels = 10, .weight = QFont::DemiBold, .ink = ink()}.apply(this);
    // The left margin holds 7 px of padding, the 11 px symbol and a 4 px gap, so the text starts
    // 22 px in.
    setContentsMargins(7 + kSymbol + 4, 3, 7, 3);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QColor ConversationTag::ink() {
    return Theme::agent().colors[1];
}

void ConversationTag::paintEvent(QPaintEvent* e) {
    {
        // This painter is closed before QLabel paints its text, because QLabel opens a painter of
        // its own.
        QPainter p(this);
        RoundedSheet::paint(p, QRectF(rect()), NotchTokens::tag(ink()));
        p.setRenderHint(QPainter::Antialiasing);
        p.drawPixmap(QPointF(7, (height() - kSymbol) / 2.0),
                     NotchTokens::symbol(QStringLiteral("bubble.left.and.bubble.right.fill"),
                                         kSymbol, ink()));
    }
    QLabel::paintEvent(e);
}

} // namespace nolvea
