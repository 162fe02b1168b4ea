#pragma once
// Quorbin's start-up: the application, the main window, the start-up dialogs and the message loop.

namespace quorbin {

int RunQuorbin(int argc, char** argv);

} // namespace quorbin
