#pragma once
// Quorbin's start-up: the application, the main window, the start-up dialogs and the message loop.

namespace common {
class TUserReports;
}

namespace quorbin {

// The slip parameter store and the virtual register report their damaged files there as well as
// the settings store.
void AttachFileReports(common::TUserReports& reports);

int RunQuorbin(int argc, char** argv);

} // namespace quorbin
