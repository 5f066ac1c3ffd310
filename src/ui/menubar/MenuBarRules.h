#pragma once

#include "core/AppState.h"
#include "core/HistoryEntry.h"
#include "core/HotkeyChoice.h"
#include "core/VoiceMode.h"
#include "platform/PermissionKind.h"
#include "support/Required.h"
#include "ui/brand/BrandMarkRules.h"
#include "ui/shared/BoundSetting.h"
#include "ui/shared/PermissionRows.h"
#include "updates/UpdatePhase.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace nolvea {

// The texts and choices of the tray's window, free of any widget: what each card says, which
// cards show, and which footer buttons can be used.
namespace MenuBarRules {
inline constexpr int kRecentCount = 3;

struct UpdateOffer {
    QString title; // "Versão 1.2 disponível"
    QString notes;
    UpdateRelease release;
};
// One switch of the model card: everything about it is here, and a new switch is one more row.
struct SwitchRow {
    Required<QString> title; // beside the switch, and its accessible name
    Required<QString> symbol;
    BoundSetting<bool> setting;
};
struct RecentRow {
    QUuid id;
    QString symbol;
    QString output;
};
enum class Action { history, settings, demo, quit };
struct FooterButton {
    Action action;
    QString title; // shown beside the icon unless `iconOnly`; always the accessible name
    QString symbol;
    bool iconOnly;
    QString tooltip;
    bool enabled;
};
// Which of the places the footer leads to exist in this build.
struct Reachable {
    bool historyDrawer = false;
    bool settings = false;
    bool demo = false;
};

// The key as the status line names it, and as its key cap reads.
QString keyCapLabel(HotkeyChoice key);
// The header's one line under the product name; at rest it names the key to hold, or, while
// the desktop holds no key for the program (`keyReaches` false), that one is to be bound.
QString statusLine(AppState::Stage stage, VoiceMode mode, HotkeyChoice key, bool keyReaches,
                   const QString& statusText);
BrandMarkInputs brandMark(AppState::Stage stage, VoiceMode mode, const QList<float>& levels);

// The update card, only while a release is on offer.
std::optional<UpdateOffer> updateOffer(const UpdatePhase& phase);
// One row per permission not in `grantedMask` (bit 1 << kind), microphone first.
QList<PermissionRow> missingPermissions(int grantedMask);
// The second line of the model card.
QString modelLine(const QString& model);
const std::vector<SwitchRow>& switches();
// The newest entries, at most three.
QList<RecentRow> recentRows(const QList<HistoryEntry>& entries);
QString kindSymbol(HistoryEntry::Kind kind);
QList<FooterButton> footer(const Reachable& reachable);
} // namespace MenuBarRules

} // namespace nolvea
