/*
 * Turns the shared sources into a flat snapshot of values, then turns that snapshot into the
 * column's presentation. MenuBarInputs::of reads each source once. MenuBarPresentation::of passes
 * those values through MenuBarRules and touches no live object, so it can be given hand-made
 * inputs. Both steps walk MenuBarRules::switches() in the same order, so switch flags and switch
 * rows stay matched by index.
 */
#include "ui/menubar/MenuBarPresentation.h"

#include "ai/AIStatus.h"
#include "core/AppSettings.h"
#include "core/HistoryStore.h"
#include "core/Permissions.h"
#include "input/HotkeyKeys.h"
#include "ui/menubar/MenuBarSources.h"
#include "ui/shared/HotkeyRouteTexts.h"
#include "updates/Updater.h"

namespace nolvea {

MenuBarInputs MenuBarInputs::of(const MenuBarSources& s, MenuBarRules::Reachable reachable) {
    MenuBarInputs in;
    in.stage = s.state.stage();
    in.mode = s.state.mode();
    in.levels = s.state.levels();
    in.statusText = s.state.statusText();
    in.hotkey = s.settings.hotkey();
    in.keyReaches = HotkeyRouteTexts::keyReaches(s.permissions.hotkeyBinding());
    in.update = s.updater.phase();
    in.grantedMask = s.permissions.grantedMask();
    in.connection = s.ai.connection();
    in.aiTitle = s.ai.title();
    in.model = s.settings.model();
    // Each switch is read through its bound setting in the rules' order, so flag i here belongs to
    // row i of the presentation.
    for (const MenuBarRules::SwitchRow& row : MenuBarRules::switches())
        in.switches << row.setting.read(s.settings);
    in.entries = s.history.entries();
    in.reachable = reachable;
    return in;
}

MenuBarPresentation MenuBarPresentation::of(const MenuBarInputs& in) {
    MenuBarPresentation p;
    p.statusLine =
        MenuBarRules::statusLine(in.stage, in.mode, in.hotkey, in.keyReaches, in.statusText);
    p.brandMark = MenuBarRules::brandMark(in.stage, in.mode, in.levels);
    p.keyCap = MenuBarRules::keyCapLabel(in.hotkey);
    p.keyCapName = QStringLiteral("Tecla de atalho: ") + HotkeyKeys::spoken(in.hotkey);
    // The key cap looks held down only while listening, whatever the mode.
    p.keyPressed = in.stage == AppState::Stage::listening;

    p.update = MenuBarRules::updateOffer(in.update);
    p.missingPermissions = MenuBarRules::missingPermissions(in.grantedMask);
    p.connection = in.connection;
    p.aiTitle = in.aiTitle;
    p.modelLine = MenuBarRules::modelLine(in.model);
    const auto& rows = MenuBarRules::switches();
    for (size_t i = 0; i < rows.size(); ++i)
        p.switches.append({*rows[i].title, *rows[i].symbol, in.switches.value(qsizetype(i))});
    p.recent = MenuBarRules::recentRows(in.entries);
    p.footer = MenuBarRules::footer(in.reachable);
    return p;
}

} // namespace nolvea
