#pragma once
// A second start of the program: the server that already runs is found on this computer's local
// socket and asked to show its window, so that a server without a tray can be reached again.
#include <chrono>

namespace halvex {

enum class TRunningServer {
    None,    // no server answers on the local socket
    Running, // one answers (and was asked to show its window, when that was wanted)
    Refused, // one answers but did not take the request
};

// Connects to the local socket; with showWindow, asks the server there to show its window.
TRunningServer FindRunningServer(bool showWindow, std::chrono::milliseconds timeout = std::chrono::seconds(5));

} // namespace halvex
