// What the screens say of the key's route: nothing new where it is heard on the display; under
// Wayland, the commands to bind, the key the portal holds, and why the portal holds none.
#include "ui/shared/HotkeyRouteTexts.h"

#include "support/Printers.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace nolvea;
using Route = HotkeyBinding::Route;
using Trouble = HotkeyBinding::PortalTrouble;

TEST(HotkeyRouteTexts, EachRouteSaysWhatToDo) {
    // A binding is route, the key the portal holds, a flag and a trouble; says must all appear in
    // the text and never must not.
    struct Case {
        HotkeyBinding binding;
        QStringList says;
        QStringList never;
        bool reaches = true; // whether the screens may say to hold the key
    };
    const QString press = "nolvea --hotkey press";
    // keyListener says nothing. desktopCommand lists the press, release and toggle commands and
    // the agent flag. Refused makes keyReaches false. Failed and unbound make it false only when
    // the flag is false, and with unbound the flag also drops the system-settings line. A portal
    // key is named in "está em".
    const Case cases[] = {
        {{Route::keyListener, {}, false, Trouble::none}, {}, {"Wayland"}},
        {{Route::desktopCommand, {}, false, Trouble::none},
         {press, "nolvea --hotkey release", "--agent", "nolvea --hotkey toggle"},
         {"recusados", "não respondeu"}},
        {{Route::desktopCommand, {}, false, Trouble::refused},
         {"Os atalhos foram recusados", press},
         {},
         false},
        {{Route::desktopCommand, {}, false, Trouble::failed}, {"não respondeu", press}, {}, false},
        {{Route::desktopCommand, {}, true, Trouble::failed},
         {"não respondeu", press},
         {"recusados"}},
        {{Route::desktopCommand, {}, false, Trouble::unbound},
         {"não associou nenhuma tecla", "Configurações do Sistema › Atalhos", press},
         {"recusados", "Confirme", "diálogo"},
         false},
        {{Route::desktopCommand, {}, true, Trouble::unbound}, {press}, {}},
        {{Route::shortcutsPortal, {}, false, Trouble::none}, {"Confirme o atalho"}, {press}},
        {{Route::shortcutsPortal, "Menu", false, Trouble::none}, {"está em Menu"}, {press}},
    };
    for (const Case& c : cases) {
        const QString text = HotkeyRouteTexts::howToBind(c.binding);
        EXPECT_EQ(HotkeyRouteTexts::keyReaches(c.binding), c.reaches) << text.toStdString();
        // An empty says list means the text must be exactly empty, not only free of the never
        // fragments.
        if (c.says.isEmpty()) EXPECT_EQ(text, "");
        for (const QString& s : c.says)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << " in " << text.toStdString();
        for (const QString& s : c.never)
            EXPECT_FALSE(text.contains(s)) << s.toStdString() << " in " << text.toStdString();
    }
    // A default binding gets the generic sentence; desktopCommand adds a Wayland mention.
    EXPECT_EQ(HotkeyRouteTexts::inputMonitoringDetail({}),
              "Para perceber quando você segura a tecla de ativação.");
    EXPECT_TRUE(HotkeyRouteTexts::inputMonitoringDetail({Route::desktopCommand, {}, false, {}})
                    .contains("Wayland"));
    // The onboarding's note in a person's words, whichever way the key comes.
    for (const HotkeyBinding& b :
         {HotkeyBinding{}, HotkeyBinding{Route::desktopCommand, {}, false, {}}}) {
        const QString source = HotkeyRouteTexts::inputMonitoringSource(b);
        EXPECT_TRUE(source.contains("teclado")) << source.toStdString();
        for (const char* jargon : {"X11", "Wayland", "AT-SPI", "Monitoramento de Entrada"})
            EXPECT_FALSE(source.contains(jargon)) << source.toStdString();
    }
}

// Laid out however narrow, no command breaks across lines; copied, each is what a shell takes.
TEST(HotkeyRouteTexts, CommandsStayWholeOnOneLineAndCopyAsTyped) {
    // Desktop command with no trouble, so every command is in the text.
    const QString how = HotkeyRouteTexts::howToBind({Route::desktopCommand, {}, false, {}});
    const QStringList commands{"nolvea --hotkey press", "nolvea --hotkey release",
                               "nolvea --hotkey toggle", "--agent"};
    // Widths from 120 to 480 pixels, narrow enough to force wrapping.
    for (const int width : {120, 200, 320, 480}) {
        QTextDocument document;
        document.setHtml(HotkeyRouteTexts::keepingCommandsWhole(how));
        document.setTextWidth(width);
        // Forcing layout here is what gives each block's layout its lines; without it lineCount
        // would not reflect the width.
        document.size(); // lays it out
        QStringList lines;
        // Each laid-out line's text is cut from its block by start and length.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i)
                lines << block.text().mid(layout->lineAt(i).textStart(),
                                          layout->lineAt(i).textLength());
        }
        // Exactly one line contains each command: a command broken across two lines would be found
        // in none.
        for (const QString& command : commands)
            EXPECT_EQ(lines.filter(command).size(), 1) << command.toStdString() << " at " << width
                                                       << ": " << lines.join(u'|').toStdString();
        // The markup that keeps commands whole must leave the plain text identical, so a copy
        // gives a shell the same characters.
        EXPECT_EQ(document.toPlainText(), how) << "what a copy of it all gives";
    }
}
