#include "ui/menubar/MenuBarController.h"

#include "core/AppSettings.h"
#include "core/AppState.h"
#include "ui/menubar/MenuBarMotion.h"
#include "ui/menubar/MenuBarRules.h"
#include "ui/menubar/MenuBarView.h"
#include "ui/menubar/MenuBarWindow.h"

namespace nolvea {

MenuBarController::MenuBarController(MenuBarSources sources, MenuBarActions actions,
                                     QObject* parent)
    : QObject(parent)
    , m_sources(sources)
    , m_window(std::make_unique<MenuBarWindow>(new MenuBarView(sources, std::move(actions))))
    , m_label(MenuBarIconRules::label(sources.state.stage(), sources.state.mode())) {
    m_pulse.setInterval(MenuBarMotion::kPulseStep);
    connect(&m_pulse, &QTimer::timeout, this, &MenuBarController::pulse);
    connect(&m_sources.state, &AppState::stageChanged, this, &MenuBarController::updateLabel);
    connect(&m_sources.state, &AppState::modeChanged, this, &MenuBarController::updateLabel);
    connect(&m_sources.state, &AppState::statusTextChanged, this,
            &MenuBarController::toolTipChanged);
    connect(&m_sources.settings, &AppSettings::hotkeyChanged, this,
            &MenuBarController::toolTipChanged);
}

MenuBarController::~MenuBarController() = default;

QString MenuBarController::toolTip() const {
    const AppState& s = m_sources.state;
    return QStringLiteral("Nolvea — ") + MenuBarRules::statusLine(s.stage(), s.mode(),
                                                                  m_sources.settings.hotkey(),
                                                                  s.statusText());
}

void MenuBarController::updateLabel() {
    const MenuBarLabel label =
        MenuBarIconRules::label(m_sources.state.stage(), m_sources.state.mode());
    Q_EMIT toolTipChanged();
    if (label == m_label) return;
    m_label = label;
    m_pulseStep = label.effectActive ? std::optional<int>(0) : std::nullopt;
    if (label.effectActive)
        m_pulse.start();
    else
        m_pulse.stop();
    Q_EMIT iconChanged();
}

void MenuBarController::pulse() {
    m_pulseStep = m_pulseStep.value_or(0) + 1;
    Q_EMIT iconChanged();
}

void MenuBarController::toggleWindow(const QRect& icon) {
    if (m_window->isVisible()) {
        m_window->hide();
        return;
    }
    if (m_window->closedJustNow()) return;
    m_window->open(icon);
}

void MenuBarController::showWindow(const QRect& icon) {
    if (m_window->isVisible()) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    m_window->open(icon);
}

} // namespace nolvea
