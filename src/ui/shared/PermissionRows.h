#pragma once

#include "platform/PermissionKind.h"
#include "support/Required.h"

#include <QString>

#include <vector>

namespace nolvea {

// One permission as every screen shows it: the tray's missing rows, the settings' card and the
// onboarding's page.
struct PermissionRow {
    Required<PermissionKind> kind;
    Required<QString> symbol;
    Required<QString> name;
    // What it is needed for, under the name.
    Required<QString> purpose;
};

namespace PermissionRows {

// Every permission once, in the order of the enumeration: the microphone first.
const std::vector<PermissionRow>& all();
const PermissionRow& of(PermissionKind kind);

} // namespace PermissionRows

} // namespace nolvea
