#pragma once
// The server program: registration switches, the timer service on the main thread, the window
// behind the tray, the TCP and local listeners, and the message loop.

namespace halvex {

int RunHalvex(int argc, char** argv);

} // namespace halvex
