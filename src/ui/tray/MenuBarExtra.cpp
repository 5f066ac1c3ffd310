/*
 * Keeps the system tray icon in step with the application state and opens or closes the tray
 * window from clicks on it. The icon's label comes from the stage and mode, while the tool tip
 * also reads the status text and the hotkey. While the label's effect is active, a timer repaints
 * the icon once per step, lighting a different layer of the symbol each time. The window is owned
 * here and is placed from the icon's on-screen geometry whenever it opens.
 */
#include "ui/tray/MenuBarExtra.h"

#include "core/AppSettings.h"
#include "core/AppState.h"
#include "ui/brand/BrandMarkImage.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/tray/MenuBarMotion.h"
#include "ui/tray/MenuBarRules.h"
#include "ui/tray/MenuBarWindow.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSystemTrayIcon>

namespace nolvea {

MenuBarExtra::MenuBarExtra(MenuBarView::Sources sources, MenuBarActions actions, QObject* parent)
    : QObject(parent)
    , m_sources(sources)
    , m_window(std::make_unique<MenuBarWindow>(new MenuBarView(sources, std::move(actions))))
    , m_tray(new QSystemTrayIcon(this)) {
    m_pulse.setInterval(MenuBarMotion::kPulseStep);
    connect(&m_pulse, &QTimer::timeout, this, &MenuBarExtra::pulse);
    // A plain click, a context click and a double click all toggle; any other activation reason,
    // such as a middle click, is ignored.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::Context ||
            r == QSystemTrayIcon::DoubleClick)
            toggleWindow();
    });
    connect(&m_sources.state, &AppState::stageChanged, this, &MenuBarExtra::updateLabel);
    connect(&m_sources.state, &AppState::modeChanged, this, &MenuBarExtra::updateLabel);
    connect(&m_sources.state, &AppState::statusTextChanged, this, &MenuBarExtra::updateToolTip);
    connect(&m_sources.settings, &AppSettings::hotkeyChanged, this, &MenuBarExtra::updateToolTip);
    // The first label is set directly here, without going through updateLabel, so the icon starts
    // as the still symbol.
    m_label = MenuBarIconRules::label(m_sources.state.stage(), m_sources.state.mode());
    m_tray->setIcon(iconFor(m_label));
    updateToolTip();
    m_tray->show();
}

MenuBarExtra::~MenuBarExtra() = default;

// The brand image stands in both when the label asks for it and when the symbol gives no pixmap.
QIcon MenuBarExtra::iconFor(const MenuBarLabel& label, std::optional<int> step) const {
    if (label.brandMark) return BrandMarkImage::menuBar();
    const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
    constexpr int side = 22;
    const QPixmap symbol =
        step ? Symbols::layeredPixmap(
                   label.symbol, side, ink,
                   MenuBarIconRules::layerOpacities(Symbols::layerCount(label.symbol), *step), 2)
             : Symbols::pixmap(label.symbol, side, ink, 2);
    if (symbol.isNull()) return BrandMarkImage::menuBar();
    return QIcon(symbol);
}

void MenuBarExtra::updateLabel() {
    const MenuBarLabel label =
        MenuBarIconRules::label(m_sources.state.stage(), m_sources.state.mode());
    // The tool tip is refreshed before the equality test because its status line depends on stage
    // and mode even when the label is unchanged.
    updateToolTip();
    if (label == m_label) return;
    m_label = label;
    // A new label restarts the effect from step 0, which is also the frame shown at once; pulse
    // then shows steps 1, 2, 3 and so on.
    m_pulseStep = 0;
    m_tray->setIcon(label.effectActive ? iconFor(label, 0) : iconFor(label));
    if (label.effectActive)
        m_pulse.start();
    else
        m_pulse.stop();
}

void MenuBarExtra::updateToolTip() {
    const AppState& s = m_sources.state;
    m_tray->setToolTip(
        QStringLiteral("Nolvea — ") +
        MenuBarRules::statusLine(s.stage(), s.mode(), m_sources.settings.hotkey(), s.statusText()));
}

void MenuBarExtra::pulse() {
    // The step only grows; layerOpacities receives the raw count together with the number of
    // layers.
    m_tray->setIcon(iconFor(m_label, ++m_pulseStep));
}

void MenuBarExtra::toggleWindow() {
    if (m_window->isVisible()) {
        m_window->hide();
        return;
    }
    // A click that comes right after the window closed leaves it closed instead of opening it
    // again.
    if (m_window->closedJustNow()) return;
    m_window->open(m_tray->geometry());
}

// Unlike toggleWindow, this never hides the window and does not consult closedJustNow.
void MenuBarExtra::showWindow() {
    if (m_window->isVisible()) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    m_window->open(m_tray->geometry());
}

} // namespace nolvea
