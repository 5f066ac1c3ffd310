#include "ui/onboarding/OnboardingPage.h"

namespace nolvea {

bool OnboardingPage::reachesScreen(const QWidget* widget) {
    const QWidget* window = widget->window();
    return widget->isVisible() && window->isVisible() &&
           !window->testAttribute(Qt::WA_DontShowOnScreen);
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
