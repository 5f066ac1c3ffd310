/*
 * Lays out a symbol's picture beside a text label in one row, with the spacing, font, color and
 * symbol size taken from a Look. The icon is a fixed square unless the look aligns to the top,
 * where it is padded down to the first line. The symbol can be painted again in another color and
 * the text replaced afterwards.
 */
#include "ui/onboarding/OnboardingSymbolLabel.h"

#include "ui/kit/paint/Symbols.h"
#include "ui/onboarding/OnboardingFonts.h"

#include <QHBoxLayout>
#include <QLabel>

namespace nolvea {

OnboardingSymbolLabel::OnboardingSymbolLabel(const QString& symbol, const QColor& symbolColor,
                                             const QString& text, const Look& look, QWidget* parent)
    : QWidget(parent)
    , m_side(look.symbolSide) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(look.spacing);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(m_side, m_side);
    m_icon->setAlignment(Qt::AlignCenter);
    // An empty accessible name: the text beside the picture carries the meaning.
    m_icon->setAccessibleName(QString());
    m_text = OnboardingFonts::label(text, look.font, look.color, this);
    const Qt::Alignment at = look.alignTop ? Qt::AlignTop : Qt::AlignVCenter;
    // Worked example: a 20 px line and a 14 px symbol give a top margin of 3 and a height of 20,
    // centering the symbol on the first line; a symbol taller than the line gets no margin and
    // keeps its own height.
    if (look.alignTop) {
        // Level with the middle of the first line.
        const int line = QFontMetrics(look.font).height();
        m_icon->setContentsMargins(0, std::max(0, (line - m_side) / 2), 0, 0);
        m_icon->setFixedHeight(std::max(m_side, line));
    }
    row->addWidget(m_icon, 0, at);
    // Stretch 1 gives the text all the spare width while the icon keeps its fixed size.
    row->addWidget(m_text, 1, at);
    setSymbol(symbol, symbolColor);
}

QString OnboardingSymbolLabel::text() const {
    return m_text->text();
}

void OnboardingSymbolLabel::setSymbol(const QString& symbol, const QColor& color) {
    m_symbol = symbol;
    // The pixmap is made at the widget's device pixel ratio so it is drawn at the screen's
    // density.
    m_icon->setPixmap(Symbols::pixmap(symbol, m_side, color, devicePixelRatioF()));
}

void OnboardingSymbolLabel::setText(const QString& text) {
    m_text->setText(text);
}

} // namespace nolvea
