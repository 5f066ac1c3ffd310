#include "ui/pill/OverlayController.h"

#include "core/AppSettings.h"
#include "core/AppState.h"
#include "support/Clock.h"
#include "ui/pill/PillPlacement.h"
#include "ui/pill/PillStagePolicy.h"
#include "ui/pill/PillView.h"
#include "ui/shared/OverlayPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace nolvea {

OverlayController::OverlayController(AppState& state, ControllerAccess controller,
                                     AppSettings& settings, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_view(new PillView(state, controller, settings))
    , m_panel(std::make_unique<OverlayPanel>(PillPlacement::kPanelSize, m_view))
    , m_showsPill([&settings] { return settings.overlayStyle() == OverlayStyle::pill; }) {
    m_panel->setAccessibleName(QStringLiteral("Nolvea"));
    m_panel->setWindowTitle(QStringLiteral("Nolvea"));
    connect(m_view, &PillView::drawnRegionChanged, this,
            [this] { m_panel->setDrawnRegion(m_view->drawnRegion()); });
    m_panel->setDrawnRegion(m_view->drawnRegion());
    observe();
}

OverlayController::~OverlayController() = default;

void OverlayController::setShowsPill(std::function<bool()> showsPill) {
    m_showsPill = std::move(showsPill);
}

void OverlayController::observe() {
    // Several changes in one turn of the event loop lead to one evaluation of the last stage.
    connect(&m_state, &AppState::stageChanged, this, [this] {
        if (m_evaluationPending) return;
        m_evaluationPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_evaluationPending = false;
                stageChanged();
            },
            Qt::QueuedConnection);
    });
}

void OverlayController::stageChanged() {
    // While the keyboard a card gave back is on its way, the pill stays as it is (the view waits
    // too): it leaves, and hides, only once the keyboard has arrived.
    if (m_stageHeld) return;
    if (m_panel->deferUntilKeyboardBack(this, [this] {
            m_stageHeld = false;
            stageChanged();
        })) {
        m_stageHeld = true;
        return;
    }
    applyStage();
    Q_EMIT stageApplied();
}

void OverlayController::applyStage() {
    if (!m_showsPill()) {
        m_panel->hide();
        return;
    }
    const AppState::Stage stage = m_state.stage();
    const PillStagePolicy policy = PillStagePolicy::of(stage, m_state.errorHeld());
    m_panel->setIgnoresMouseEvents(!policy.acceptsMouse);
    m_panel->setAllowsKey(policy.allowsKey);
    if (!policy.allowsKey && m_panel->isKey()) m_panel->resignKey();

    if (policy.shows) {
        m_hideTask.reset();
        if (!m_panel->isVisible()) {
            positionOnActiveScreen();
            m_panel->show();
        }
        m_panel->raise();
    } else {
        m_hideTask = Clock::shared().schedule(kHideDelay, false, [this] {
            if (m_state.stage() == AppState::Stage::idle) m_panel->hide();
        });
    }
    if (policy.makesKey) takeKeyboard();
}

void OverlayController::takeKeyboard() {
    if (m_state.stage() != AppState::Stage::confirming || !m_panel->allowsKey()) return;
    // With the keyboard here, Escape is the card's (or its open list's) to answer.
    m_state.setCardKeyboard(
        [panel = QPointer<OverlayPanel>(m_panel.get())] { return panel && panel->hasKeyboard(); });
    m_view->focusCard();
    // A panel just shown is not on screen yet: it takes the keyboard once it is.
    m_panel->makeKeyWhenShown();
}

void OverlayController::positionOnActiveScreen() {
    QList<ScreenArea> screens;
    for (QScreen* s : QGuiApplication::screens())
        screens.append({s->geometry(), s->availableGeometry()});
    std::optional<ScreenArea> fallback;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        fallback = ScreenArea{primary->geometry(), primary->availableGeometry()};
    if (const auto frame = PillPlacement::panelFrame(QCursor::pos(), screens, fallback))
        m_panel->setGeometry(*frame);
}

} // namespace nolvea
