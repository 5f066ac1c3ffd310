#pragma once

namespace nolvea {

class AIStatus;
class AppSettings;
class HistoryStore;

// What the island reads of the program around it: the hotkey for its hints, the newest
// history entries and the model connection's state.
struct NotchServices {
    AppSettings& settings;
    HistoryStore& history;
    AIStatus& aiStatus;
};

} // namespace nolvea
