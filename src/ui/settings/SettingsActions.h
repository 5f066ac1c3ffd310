#pragma once

#include <functional>

namespace nolvea {

// What the settings window asks of the program around it; an empty one is not offered.
struct SettingsActions {
    std::function<void()> openOnboarding;
    std::function<void()> runDemo;
};

} // namespace nolvea
