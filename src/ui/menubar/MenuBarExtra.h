#pragma once

#include "ui/menubar/MenuBarActions.h"
#include "ui/menubar/MenuBarController.h"
#include "ui/menubar/MenuBarIconRules.h"
#include "ui/menubar/MenuBarView.h"

#include <QIcon>
#include <QObject>

#include <optional>

class QSystemTrayIcon;

namespace nolvea {

class MenuBarWindow;

// The tray icon, labelled by the stage, and the window it drops when clicked. The controller
// decides both; this draws the icon it describes.
class MenuBarExtra : public QObject {
    Q_OBJECT

public:
    // Shows the icon at once; the window's sources are asked for when the window is made.
    MenuBarExtra(AppState& state, AppSettings& settings,
                 std::function<MenuBarSources()> windowSources, MenuBarActions actions,
                 QObject* parent = nullptr);
    ~MenuBarExtra() override;

    // Opens the window under the icon (or at the top right corner with no tray), or closes it.
    void toggleWindow();
    // Opens the window and brings it to the front (a second start of the program asks this).
    void showWindow();

    // Made when first asked for (the program asks right after the icon shows).
    MenuBarWindow* window() { return m_controller.window(); }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    MenuBarLabel label() const { return m_controller.label(); }

private:
    // The label's icon; `step` lights one layer while the effect runs.
    QIcon iconFor(const MenuBarLabel& label, std::optional<int> step = std::nullopt) const;

    MenuBarController m_controller;
    QSystemTrayIcon* m_tray;
};

} // namespace nolvea
