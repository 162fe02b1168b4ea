#pragma once
// The program: application object, translation, the busy wait that keeps the window painted, the
// main window and the message loop.

namespace pellingo {

int RunPellingo(int argc, char** argv);

// Pauses ms while paint and timer events go on; user input waits until the pause is over.
void WaitProcessingEvents(int ms);

} // namespace pellingo
