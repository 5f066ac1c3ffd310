/*
 * Ties a QSystemTrayIcon to MenuBarController: clicks toggle the window, and the controller's
 * iconChanged and toolTipChanged signals redraw the icon and tooltip. Icons are drawn from the
 * label's symbol in the application palette's window-text colour. The brand mark is used instead
 * when the label asks for it or the symbol draws nothing.
 */
#include "ui/menubar/MenuBarExtra.h"

#include "ui/brand/BrandMarkImage.h"
#include "ui/kit/paint/Symbols.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSystemTrayIcon>

namespace nolvea {

MenuBarExtra::MenuBarExtra(AppState& state, AppSettings& settings,
                           std::function<MenuBarSources()> windowSources, MenuBarActions actions,
                           QObject* parent)
    : QObject(parent)
    , m_controller(state, settings, std::move(windowSources), std::move(actions))
    , m_tray(new QSystemTrayIcon(this)) {
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Context is included, so a right click opens the window as well instead of a menu.
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::Context ||
            r == QSystemTrayIcon::DoubleClick)
            toggleWindow();
    });
    connect(&m_controller, &MenuBarController::iconChanged, this,
            [this] { m_tray->setIcon(iconFor(m_controller.label(), m_controller.pulseStep())); });
    connect(&m_controller, &MenuBarController::toolTipChanged, this,
            [this] { m_tray->setToolTip(m_controller.toolTip()); });
    // The first icon is drawn without a step; a layered icon appears only once the controller
    // emits iconChanged.
    m_tray->setIcon(iconFor(m_controller.label()));
    m_tray->setToolTip(m_controller.toolTip());
    m_tray->show();
}

MenuBarExtra::~MenuBarExtra() = default;

QIcon MenuBarExtra::iconFor(const MenuBarLabel& label, std::optional<int> step) const {
    if (label.brandMark) return BrandMarkImage::menuBar();
    // The ink is read from the palette each time an icon is built, so later icons follow a palette
    // change.
    const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
    constexpr int side = 22;
    const QPixmap symbol =
        step ? Symbols::layeredPixmap(
                   label.symbol, side, ink,
                   MenuBarIconRules::layerOpacities(Symbols::layerCount(label.symbol), *step), 2)
             : Symbols::pixmap(label.symbol, side, ink, 2);
    // Any symbol that yields a null pixmap falls back to the brand mark, so the tray never shows
    // an empty icon.
    if (symbol.isNull()) return BrandMarkImage::menuBar();
    return QIcon(symbol);
}

void MenuBarExtra::toggleWindow() {
    // The tray's geometry is passed on as is; where the platform reports none, the controller
    // places the window by its own rule.
    m_controller.toggleWindow(m_tray->geometry());
}

void MenuBarExtra::showWindow() {
    m_controller.showWindow(m_tray->geometry());
}

} // namespace nolvea
