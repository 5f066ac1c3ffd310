#include "ui/onboarding/OnboardingPage.h"

#include "ui/kit/widgets/ReachesScreen.h"

#include <QLabel>

namespace nolvea {

QLabel* OnboardingPage::titleLabel() const {
    return m_header ? m_header->titleLabel() : nullptr;
}

StepHeader* OnboardingPage::buildTitle(const QString& title, const QString& subtitle,
                                       StepHeader::Style style) {
    Q_ASSERT(!m_header);
    m_header = new StepHeader(title, subtitle, style, this);
    return m_header;
}

void OnboardingPage::setTitle(const QString& title) {
    QLabel* label = titleLabel();
    label->setText(title);
    label->setAccessibleName(title);
}

void OnboardingPage::leaveScreen() {
    if (!m_onScreen) return;
    m_onScreen = false;
    disappear();
}

void OnboardingPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_onScreen || !reachesScreen(this)) return;
    m_onScreen = true;
    appear();
}

void OnboardingPage::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    leaveScreen();
}

} // namespace nolvea
