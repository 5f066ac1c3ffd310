#pragma once

#include "ui/kit/motion/Pose.h"
#include "ui/kit/motion/SpringValue.h"
#include "ui/onboarding/OnboardingMotion.h"
#include "ui/onboarding/StepHeader.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLabel;

namespace nolvea {

class ClockTimer;
class FrameDriver;
class PoseEffect;

// A page of the first-run flow. It changes settings and starts its watchers only while it is
// really on screen (shown in a visible window), never when built or rendered offscreen, and
// ends them when it leaves the screen or is destroyed.
//
// What every page has alike is run here: the title block, built by the page as one of its
// sections, whose title a screen reader reads as it stands; and the entrance, which plays each
// time the page comes on screen, stands at its end at once where it may not play (flat glass,
// reduced motion), and ends where the parts rest whenever the page leaves. A page only says
// which of its widgets enter and how.
class OnboardingPage : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingPage(QWidget* parent = nullptr);
    ~OnboardingPage() override;

    bool isOnScreen() const { return m_onScreen; }
    // The title line of the page's title block.
    QLabel* titleLabel() const;
    // The widgets that come in with the entrance, none on a page without one.
    QList<QWidget*> entering() const;

    // How the page came on screen the latest time: playing its entrance, or standing at the
    // end at once.
    enum class Arrival { played, flat, reducedMotion };
    Arrival arrival() const { return m_arrival; }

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

    // The entrance, said once as the page is built, of one of two kinds. Every part rides one
    // spring from 0 to 1, its pose taking the spring's progress...
    void enterTogether(const SpringSpec& spring, std::vector<std::pair<QWidget*, PoseAt>> parts);
    // ...or a timeline plays: each beat, at its time after the page came on screen, goes to
    // `playBeat`, and each part's pose follows what the beats moved.
    void enterInTurn(std::vector<OnboardingMotion::Beat> timeline,
                     std::vector<std::pair<QWidget*, std::function<Pose()>>> parts);
    // Where the spring of the first kind stands: 0 before the entrance, 1 once in place.
    double togetherProgress() const { return m_together.value(); }
    // The timeline's side: the page as it stands before its first beat, one beat, the page's
    // own values moved by `dt` (whether any still moves), and the page at the end.
    virtual void rewindEntrance() {}
    virtual void playBeat(const OnboardingMotion::Beat&) {}
    virtual bool stepEntrance(double) { return false; }
    virtual void endEntrance() {}
    // Gives every part its pose for where the entrance stands.
    void applyEntrance();
    // Moves the page's values on frames while it is shown (a page with an entrance only).
    FrameDriver& entranceDriver() const { return *m_driver; }

    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    enum class Kind { none, together, inTurn };

    void prepareEntrance(Kind kind, std::vector<std::pair<QWidget*, std::function<Pose()>>> parts);
    void startEntrance();
    void finishEntrance();

    bool m_onScreen = false;
    StepHeader* m_header = nullptr;

    Kind m_kind = Kind::none;
    Arrival m_arrival = Arrival::played;
    std::vector<std::pair<PoseEffect*, std::function<Pose()>>> m_parts;
    SpringSpec m_spring{};
    SpringValue m_together{1};
    std::vector<OnboardingMotion::Beat> m_timeline;
    std::vector<std::unique_ptr<ClockTimer>> m_beats;
    FrameDriver* m_driver = nullptr;
};

} // namespace nolvea
