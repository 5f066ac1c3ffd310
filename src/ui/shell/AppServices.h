#pragma once

#include "ui/settings/SettingsServices.h"

// The program's own services, gathered for the windows that are handed them.
namespace nolvea::AppServices {

SettingsServices settings();

} // namespace nolvea::AppServices
