#pragma once

#include "ui/onboarding/OnboardingPage.h"
#include "ui/onboarding/OnboardingServices.h"
#include "ui/onboarding/PageTexts.h"

#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace nolvea {

class BrandMark;
class ClockTimer;
class Confetti;

// The last page: the person greeted by name, what was set up in four tiles, the first agent
// gesture to try, and "Começar a usar", with the success sound and a burst of confetti.
class DoneStep : public OnboardingPage {
    Q_OBJECT

public:
    DoneStep(OnboardingServices services, std::function<void()> finish, QWidget* parent = nullptr);
    ~DoneStep() override;

    QString titleText() const;
    bool hasCelebrated() const { return m_celebrated; }
    Confetti* confetti() const { return m_confetti; }
    // The entrance's progress: 0 before it, 1 once every row is in place.
    double entrance() const { return togetherProgress(); }

protected:
    void appear() override;
    void disappear() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // The screen's sections, built in this order.
    StepHeader* buildGreeting(QVBoxLayout* layout);
    QWidget* buildSummary();
    QWidget* buildTryIt();
    void watchServices();
    PageTexts::DoneFacts facts() const;
    void render();
    void burst();

    OnboardingServices m_services;
    BrandMark* m_mark;
    QWidget* m_summary;
    QGridLayout* m_tiles;
    QLabel* m_tryDetail;
    Confetti* m_confetti;
    std::unique_ptr<ClockTimer> m_burst;
    bool m_celebrated = false;
};

} // namespace nolvea
