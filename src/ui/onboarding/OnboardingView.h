#pragma once

#include "ui/kit/motion/SpringValue.h"
#include "ui/onboarding/OnboardingFlow.h"
#include "ui/onboarding/OnboardingHost.h"
#include "ui/onboarding/OnboardingPage.h"
#include "ui/onboarding/OnboardingServices.h"
#include "ui/onboarding/OnboardingStep.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace nolvea {

class FrameDriver;
class ProgressSteps;
class ReplaceTransition;
class SiteButton;
class StillPicture;

// The first-run flow's root, starting at the step `initialStep` (0, the welcome, for any
// invalid value); `onFinish` runs when the person completes it. One page at a time, the
// progress marks above the tracked ones and the footer below them. Each page is handed the
// services it uses.
class OnboardingView : public QWidget {
    Q_OBJECT

public:
    OnboardingView(OnboardingServices services, int initialStep, std::function<void()> onFinish,
                   QWidget* parent = nullptr);
    ~OnboardingView() override;

    void setHost(OnboardingHost host) { m_host = std::move(host); }

    OnboardingStep step() const { return m_step; }
    bool movedForward() const { return m_forward; }
    OnboardingPage* page() const { return m_page; }

    // The footer's two actions and the move between pages.
    void advance();
    void back();
    void go(OnboardingStep target);
    // Stores the trimmed name and the completion, then hands back to the host.
    void finish();

    QString primaryLabel() const;
    // The primary button's cross-fade from one label to the next.
    ReplaceTransition& primaryChange() const { return *m_primaryChange; }
    bool canContinue() const;
    // Whether a change of page is still moving on screen.
    bool isMoving() const;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* buildFooter();
    void watchServices();
    OnboardingFlow::FooterFacts facts() const;
    void buildPage();
    void refreshFooter();
    void returnPressed();
    void leaveScreen();
    void followPermissions();
    // Starts the slide from the page that was shown to the one just built.
    void startMove(bool chromeBefore);
    bool stepMotion(double dt);
    void applyMotion();
    void endMotion();

    OnboardingServices m_services;
    OnboardingStep m_step = OnboardingStep::welcome;
    bool m_forward = true;
    bool m_onScreen = false;
    bool m_polling = false; // the permissions, for the page on screen
    std::function<void()> m_onFinish;
    OnboardingHost m_host;

    ProgressSteps* m_progress;
    QWidget* m_pageArea;
    QPointer<OnboardingPage> m_page;
    QWidget* m_footer;
    SiteButton* m_back;
    QLabel* m_hint;
    SiteButton* m_primary;
    ReplaceTransition* m_primaryChange;

    FrameDriver* m_driver = nullptr;
    // The latest change of page, 0 when it starts and 1 at rest.
    SpringValue m_move{1};
    // The footer's hint coming in (1) or going away (0).
    SpringValue m_hintShown{0};
    QPointer<StillPicture> m_oldPage;
    QPointer<StillPicture> m_oldProgress;
    QPointer<StillPicture> m_oldFooter;
    bool m_chromeEntering = false;
};

} // namespace nolvea
