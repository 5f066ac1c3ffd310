#pragma once

#include "ui/onboarding/StepHeader.h"

#include <QWidget>

class QLabel;

namespace nolvea {

// A page of the first-run flow. It changes settings and starts its watchers only while it is
// really on screen (shown in a visible window), never when built or rendered offscreen, and
// ends them when it leaves the screen or is destroyed.
//
// What every page has alike is made here: the title block, built by the page as one of its
// sections, whose title a screen reader reads as it stands.
class OnboardingPage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    bool isOnScreen() const { return m_onScreen; }
    // The title line of the page's title block.
    QLabel* titleLabel() const;

protected:
    virtual void appear() {}
    virtual void disappear() {}
    // For the destructor of each page: ends what `appear` started.
    void leaveScreen();

    // The page's title block, once; the page lays it among its sections.
    StepHeader* buildTitle(const QString& title, const QString& subtitle = {},
                           StepHeader::Style style = {});
    // Another title in the same place, as shown and as read.
    void setTitle(const QString& title);

    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    bool m_onScreen = false;
    StepHeader* m_header = nullptr;
};

} // namespace nolvea
