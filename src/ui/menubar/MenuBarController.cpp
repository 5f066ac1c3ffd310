/*
 * Keeps the tray's label, pulse step and tooltip in step with AppState and AppSettings, and builds
 * the tray window the first time it is asked for. Building it uses up the stored sources function
 * and actions; from then on, the sources' Permissions also feed the tooltip. While the label's
 * effect is active, a QTimer advances the pulse step, and each step emits iconChanged.
 */
#include "ui/menubar/MenuBarController.h"

#include "core/AppSettings.h"
#include "core/AppState.h"
#include "core/Permissions.h"
#include "ui/menubar/MenuBarMotion.h"
#include "ui/menubar/MenuBarRules.h"
#include "ui/menubar/MenuBarView.h"
#include "ui/menubar/MenuBarWindow.h"
#include "ui/shared/HotkeyRouteTexts.h"

namespace nolvea {

MenuBarController::MenuBarController(AppState& state, AppSettings& settings,
                                     std::function<MenuBarSources()> windowSources,
                                     MenuBarActions actions, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_settings(settings)
    , m_windowSources(std::move(windowSources))
    , m_actions(std::move(actions))
    , m_label(MenuBarIconRules::label(state.stage(), state.mode())) {
    m_pulse.setInterval(MenuBarMotion::kPulseStep);
    connect(&m_pulse, &QTimer::timeout, this, &MenuBarController::pulse);
    connect(&m_state, &AppState::stageChanged, this, &MenuBarController::updateLabel);
    connect(&m_state, &AppState::modeChanged, this, &MenuBarController::updateLabel);
    connect(&m_state, &AppState::statusTextChanged, this, &MenuBarController::toolTipChanged);
    connect(&m_settings, &AppSettings::hotkeyChanged, this, &MenuBarController::toolTipChanged);
}

MenuBarController::~MenuBarController() = default;

MenuBarWindow* MenuBarController::window() {
    if (!m_window) {
        const MenuBarSources sources = m_windowSources();
        // m_actions is moved into the view. The m_window check above ensures this runs once, so
        // the moved-from actions are never used again.
        m_window = std::make_unique<MenuBarWindow>(new MenuBarView(sources, std::move(m_actions)));
        // The sources function is dropped once used; later calls find m_window already set.
        m_windowSources = nullptr;
        // From now on the tooltip knows whether the desktop bound the key.
        m_permissions = &sources.permissions;
        connect(m_permissions, &Permissions::grantedChanged, this,
                &MenuBarController::toolTipChanged);
        // Emitted right away so the tooltip is rebuilt now that the key binding can be read.
        Q_EMIT toolTipChanged();
    }
    return m_window.get();
}

QString MenuBarController::toolTip() const {
    const AppState& s = m_state;
    // Before the window exists there are no permissions, and the key is treated as reaching.
    const bool reaches =
        !m_permissions || HotkeyRouteTexts::keyReaches(m_permissions->hotkeyBinding());
    return QStringLiteral("Nolvea — ") + MenuBarRules::statusLine(s.stage(), s.mode(),
                                                                  m_settings.hotkey(), reaches,
                                                                  s.statusText());
}

void MenuBarController::updateLabel() {
    const MenuBarLabel label = MenuBarIconRules::label(m_state.stage(), m_state.mode());
    // Emitted on every stage or mode change, even when the label stays the same, because the
    // status line reads stage and mode directly.
    Q_EMIT toolTipChanged();
    // An unchanged label leaves the timer and the current step as they are, so the pulse is not
    // restarted.
    if (label == m_label) return;
    m_label = label;
    // A newly active label restarts at layer 0; a still label clears the step, so the icon draws
    // without layers.
    m_pulseStep = label.effectActive ? std::optional<int>(0) : std::nullopt;
    if (label.effectActive)
        m_pulse.start();
    else
        m_pulse.stop();
    Q_EMIT iconChanged();
}

void MenuBarController::pulse() {
    // The step only counts up; layerOpacities wraps it onto the symbol's layer count.
    m_pulseStep = m_pulseStep.value_or(0) + 1;
    Q_EMIT iconChanged();
}

void MenuBarController::toggleWindow(const QRect& icon) {
    MenuBarWindow& w = *window();
    if (w.isVisible()) {
        w.hide();
        return;
    }
    if (w.closedJustNow()) return;
    w.open(icon);
}

void MenuBarController::showWindow(const QRect& icon) {
    MenuBarWindow& w = *window();
    // Already open: raised and activated in place rather than opened again under the icon.
    if (w.isVisible()) {
        w.raise();
        w.activateWindow();
        return;
    }
    w.open(icon);
}

} // namespace nolvea
