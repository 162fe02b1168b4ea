#pragma once
// Work a thread hands to its next wait for the device. The port worker tells the client whose
// exchange just ended while the next exchange waits for its answer, so waking that client costs
// the line nothing.
#include <functional>

namespace halvex {

// Runs work at the calling thread's next wait for input on a serial port (RunBeforeWait), once.
// Replaces what was set before.
void SetBeforeWait(std::function<void()> work);
// Runs and clears what the calling thread set, if anything.
void RunBeforeWait();

} // namespace halvex
