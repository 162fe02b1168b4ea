#pragma once
// The server's settings record, one process-wide instance. The window loads, edits and stores it;
// the ports read it from any thread, so it is reached through these two calls only.
#include <cstdint>

namespace halvex {

struct TServerParams {
    std::int32_t TCPPort = 211;
    bool TCPEnabled = false;
    bool AutoPortClose = false;    // the lock timer releases port locks
    bool AutoRecCancel = false;    // the lock timer cancels a receipt left open
    std::int32_t CloseTimeout = 10; // lock-timer interval, ms
};

TServerParams GetServerParams();
void SetServerParams(const TServerParams& params);

} // namespace halvex
