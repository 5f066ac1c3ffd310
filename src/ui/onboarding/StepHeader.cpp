/*
 * Builds the page's title block as a column with no margins: the title label, centred and fixed in
 * height only when the style asks, and an explanation under it in the regular brand face. The
 * style sets the spacing between the two and the title's size.
 */
#include "ui/onboarding/StepHeader.h"

#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/SiteKit.h"
#include "ui/onboarding/OnboardingFonts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nolvea {

StepHeader::StepHeader(const QString& title, const QString& subtitle, Style style, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(style.gap);
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    if (style.centred) m_title->setAlignment(Qt::AlignCenter);
    if (style.height > 0) m_title->setFixedHeight(style.height);
    SiteKit::applyTitle(m_title, style.size);
    m_title->setAccessibleName(title);
    layout->addWidget(m_title);
    // With an empty subtitle no second label is made, and m_subtitle stays null for subtitleLabel
    // to report.
    if (subtitle.isEmpty()) return;
    m_subtitle = OnboardingFonts::label(
        subtitle, OnboardingFonts::brand(15, OnboardingFonts::Weight::regular), Brand::suave(),
        this);
    if (style.centred) m_subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_subtitle);
}

} // namespace nolvea
