#pragma once

#include "ui/onboarding/OnboardingServices.h"
#include "ui/settings/SettingsServices.h"

// The program's own services, gathered for the windows that are handed them.
namespace nolvea::AppServices {

SettingsServices settings();
OnboardingServices onboarding();

} // namespace nolvea::AppServices
