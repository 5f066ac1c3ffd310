// What the screens say of the key's route: nothing new where it is heard on the display; under
// Wayland, the commands to bind, the key the portal holds, and why the portal holds none.
#include "ui/shared/HotkeyRouteTexts.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace nolvea;
using Route = HotkeyBinding::Route;
using Trouble = HotkeyBinding::PortalTrouble;

TEST(HotkeyRouteTexts, EachRouteSaysWhatToDo) {
    struct Case {
        HotkeyBinding binding;
        QStringList says;
        QStringList never;
    };
    const QString press = "nolvea --hotkey press";
    const Case cases[] = {
        {{Route::keyListener, {}, false, Trouble::none}, {}, {"Wayland"}},
        {{Route::desktopCommand, {}, false, Trouble::none},
         {press, "nolvea --hotkey release", "--agent", "nolvea --hotkey toggle"},
         {"recusados", "não respondeu"}},
        {{Route::desktopCommand, {}, false, Trouble::refused},
         {"Os atalhos foram recusados", press},
         {}},
        {{Route::desktopCommand, {}, true, Trouble::failed},
         {"não respondeu", press},
         {"recusados"}},
        {{Route::desktopCommand, {}, false, Trouble::unbound},
         {"não associou nenhuma tecla", "Configurações do Sistema › Atalhos", press},
         {"recusados", "Confirme", "diálogo"}},
        {{Route::shortcutsPortal, {}, false, Trouble::none}, {"Confirme o atalho"}, {press}},
        {{Route::shortcutsPortal, "Menu", false, Trouble::none}, {"está em Menu"}, {press}},
    };
    for (const Case& c : cases) {
        const QString text = HotkeyRouteTexts::howToBind(c.binding);
        if (c.says.isEmpty()) EXPECT_EQ(text, "");
        for (const QString& s : c.says)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << " in " << text.toStdString();
        for (const QString& s : c.never)
            EXPECT_FALSE(text.contains(s)) << s.toStdString() << " in " << text.toStdString();
    }
    EXPECT_EQ(HotkeyRouteTexts::inputMonitoringDetail({}),
              "Para perceber quando você segura a tecla de ativação.");
    EXPECT_TRUE(HotkeyRouteTexts::inputMonitoringDetail({Route::desktopCommand, {}, false, {}})
                    .contains("Wayland"));
    EXPECT_TRUE(HotkeyRouteTexts::inputMonitoringSource({}).contains("X11"));
}

TEST(HotkeyRouteTexts, CommandsStayWholeOnOneLine) {
    EXPECT_EQ(HotkeyRouteTexts::keepingCommandsWhole("a <b> nolvea --hotkey press; c"),
              "a &lt;b&gt; nolvea&nbsp;&#8209;&#8209;hotkey&nbsp;press; c");
}
