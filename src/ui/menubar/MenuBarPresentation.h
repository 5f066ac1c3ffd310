#pragma once

#include "core/AIConnection.h"
#include "core/AppState.h"
#include "core/HistoryEntry.h"
#include "core/HotkeyChoice.h"
#include "core/VoiceMode.h"
#include "ui/brand/BrandMarkRules.h"
#include "ui/menubar/MenuBarRules.h"
#include "updates/UpdatePhase.h"

#include <QList>
#include <QString>

#include <optional>

namespace nolvea {

struct MenuBarSources;

// What of the program's state the tray window shows, and which places its footer can reach.
struct MenuBarInputs {
    AppState::Stage stage = AppState::Stage::idle;
    VoiceMode mode = VoiceMode::dictation;
    QList<float> levels;
    QString statusText;
    HotkeyChoice hotkey = HotkeyChoice::fn;
    bool keyReaches = true; // `HotkeyRouteTexts::keyReaches` of the key's binding
    UpdatePhase update;
    int grantedMask = 0; // bit 1 << kind for each permission granted
    AIConnection connection = AIConnection::unknown;
    QString aiTitle;
    QString model;
    QList<bool> switches;        // whether each of `MenuBarRules::switches()` is on, in their order
    QList<HistoryEntry> entries; // newest first
    MenuBarRules::Reachable reachable;

    static MenuBarInputs of(const MenuBarSources& sources, MenuBarRules::Reachable reachable);
};

// The tray window's column as the inputs make it, top to bottom. A card with nothing to say
// (no release on offer, no permission missing, no history) is not shown.
struct MenuBarPresentation {
    struct SwitchRow {
        QString title;
        QString symbol;
        bool on = false;
    };

    // The header.
    QString statusLine;
    BrandMarkInputs brandMark;
    QString keyCap;
    QString keyCapName; // what a screen reader says of the key cap
    bool keyPressed = false;

    std::optional<MenuBarRules::UpdateOffer> update;
    QList<PermissionRow> missingPermissions;
    // The model card.
    AIConnection connection = AIConnection::unknown;
    QString aiTitle;
    QString modelLine;
    QList<SwitchRow> switches; // one per row of `MenuBarRules::switches()`, in order
    QList<MenuBarRules::RecentRow> recent;
    QList<MenuBarRules::FooterButton> footer;

    static MenuBarPresentation of(const MenuBarInputs& in);
};

} // namespace nolvea
