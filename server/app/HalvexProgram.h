#pragma once
// The server program: registration switches, the timer service on the main thread, the window
// behind the tray, the TCP and local listeners, and the message loop.

class QApplication;

namespace halvex {

// The application as the server runs it: its name and title, no end when the last box closes,
// and, since the server speaks Russian only, Qt's own buttons and dialogs in Russian too.
void SetUpHalvexApplication(QApplication& app);

int RunHalvex(int argc, char** argv);

} // namespace halvex
