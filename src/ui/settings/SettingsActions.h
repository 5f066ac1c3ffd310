#pragma once

#include <functional>

namespace nolvea {

class SpeechModelDownload;

// What the settings window asks of the program around it; an empty one is not offered.
struct SettingsActions {
    std::function<void()> openOnboarding;
    std::function<void()> runDemo;
    // The speech model being fetched, named beside the speech engine while it comes.
    const SpeechModelDownload* speechModelDownload = nullptr;
};

} // namespace nolvea
