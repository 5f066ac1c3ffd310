#pragma once

#include "system/ScreenSnapshot.h"

#include <chrono>

// Takes the snapshot of what the person is looking at: the application in front (its name,
// class and process) at once where the window system tells it at once (under Wayland it is
// asked of the accessibility bus, as the rest) and, when the desktop's accessibility layer is
// on, its window title, the selected text and the text before the caret of the focused field. Those
// are asked for without waiting, and complete the snapshot when they come: an application or a
// machine slow to answer never holds up the caller, and nothing it says is lost. Never
// fails: what cannot be read stays empty.
namespace nolvea::ScreenContextReader {

// The most the accessibility part of a snapshot may take.
inline constexpr std::chrono::milliseconds accessibilityLimit{5000};

// Main thread.
ScreenSnapshot capture();

} // namespace nolvea::ScreenContextReader
