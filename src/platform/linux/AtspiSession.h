#pragma once

#include <chrono>

// libatspi, started once per process. It asks the bus for its address without a time limit of
// ours, and aborts the whole program on its first call when that failed: it is only started on
// a bus that has just answered, and never used after a start that did not connect (it does not
// try again). Main thread.
namespace nolvea::AtspiSession {

// Whether libatspi can be used: started now or before. `budget` bounds the bus's answer.
bool start(std::chrono::milliseconds budget);

} // namespace nolvea::AtspiSession
