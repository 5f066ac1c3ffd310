#pragma once

#include "ui/kit/motion/MorphingLabel.h"
#include "ui/kit/motion/SpringValue.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace nolvea {

class AppState;
class ClampedLabel;
class FrameDriver;
class ReplaceTransition;
class WidthMotion;
class ShimmerText;

// What was said while the agent hears or works, and while it works a capsule with the tool's
// symbol (or the target application's icon) and the progress text; after an error, the
// capsule says what went wrong, on a few lines, beside a control that closes it when it waits
// for the person to.
class NotchWorkingCard : public QWidget {
    Q_OBJECT

public:
    explicit NotchWorkingCard(AppState& state, QWidget* parent = nullptr);
    ~NotchWorkingCard() override;

    MorphingLabel* line() const { return m_line; }
    QLabel* progress() const { return m_progress; }
    // What went wrong, in the capsule in place of the progress; hidden otherwise.
    ClampedLabel* problem() const { return m_problem; }
    static constexpr int kProblemLines = 3;
    // Closes an error's card; shown only with one that waits to be dismissed.
    QAbstractButton* closeButton() const { return m_close; }
    // Blurs the old progress text out as the new one blurs in.
    ReplaceTransition* progressTransition() const { return m_progressSwap; }
    WidthMotion* progressWidth() const { return m_progressWidth; }
    QWidget* capsule() const { return m_capsule; }
    // How far the capsule has come in (1 at rest), and the picture of it on its way out after
    // the work ended, while there is one.
    double capsuleProgress() const { return m_capsuleIn.value(); }
    QWidget* leavingCapsule() const { return m_capsuleLeaving; }

Q_SIGNALS:
    // The person closed the error's card.
    void dismissed();

protected:
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void refresh();
    void fitProblem();
    void showCapsule(bool shown);
    bool step(double dt);
    void applyCapsule();

    AppState& m_state;
    MorphingLabel* m_line;
    QWidget* m_capsule;
    QLabel* m_glyph;
    QLabel* m_progress;
    ClampedLabel* m_problem;
    QAbstractButton* m_close;
    ReplaceTransition* m_progressSwap;
    WidthMotion* m_progressWidth;
    ReplaceTransition* m_glyphSwap;
    QString m_shownSymbol;
    FrameDriver* m_driver;
    SpringValue m_capsuleIn{1};
    SpringValue m_capsuleOut{0};
    QPointer<QWidget> m_capsuleLeaving;
};

} // namespace nolvea
