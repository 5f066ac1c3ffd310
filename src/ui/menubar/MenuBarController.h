#pragma once

#include "ui/menubar/MenuBarActions.h"
#include "ui/menubar/MenuBarIconRules.h"
#include "ui/menubar/MenuBarSources.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace nolvea {

class AppSettings;
class AppState;
class MenuBarWindow;
class Permissions;

// Decides what the tray shows of the stage and when its window opens: the icon's label, the
// layer its running effect lights, the icon's tooltip, and the window opened under the icon
// or closed again. It draws nothing; the tray entry draws the icon it describes.
class MenuBarController : public QObject {
    Q_OBJECT

public:
    // The label and the tooltip read `state` and `settings` from the start; the window's
    // sources are asked for when the window is made, so the icon can show before they exist.
    MenuBarController(AppState& state, AppSettings& settings,
                      std::function<MenuBarSources()> windowSources, MenuBarActions actions,
                      QObject* parent = nullptr);
    ~MenuBarController() override;

    // The window, made when first asked for: the icon can show before the window's views are
    // built.
    MenuBarWindow* window();
    MenuBarLabel label() const { return m_label; }
    // The layer the running effect lights now; none while the label is still.
    std::optional<int> pulseStep() const { return m_pulseStep; }
    QString toolTip() const;

    // Opens the window under `icon` (at the top right corner when it is unknown), or closes
    // it. A click on the icon that took the focus from the window leaves it closed.
    void toggleWindow(const QRect& icon);
    // Opens the window and brings it to the front (a second start of the program asks this).
    void showWindow(const QRect& icon);

Q_SIGNALS:
    // The label or the lit layer changed.
    void iconChanged();
    void toolTipChanged();

private:
    void updateLabel();
    void pulse();

    AppState& m_state;
    AppSettings& m_settings;
    // The window's, until it is made.
    std::function<MenuBarSources()> m_windowSources;
    MenuBarActions m_actions;
    std::unique_ptr<MenuBarWindow> m_window;
    Permissions* m_permissions = nullptr; // the window's, once it is made
    MenuBarLabel m_label;
    std::optional<int> m_pulseStep;
    QTimer m_pulse;
};

} // namespace nolvea
