#pragma once
// The retries of a call while the register answers that it is busy (80 while it prints, 50 while a
// close is being written): a short pause between tries in which events run and "Прервать" is
// seen, and an end after a bound, so a register that stays busy does not hold the window.
#include "Value.h"

#include <functional>

namespace quorbin {

class TBusyRetry {
public:
    // Waits about ms milliseconds, letting the window's events run; throws to end the run.
    using Pause = std::function<void(int ms)>;
    static constexpr int kPauseMs = 20;
    static constexpr int kDefaultLimit = 500; // about ten seconds of a busy register

    // Calls call until it answers other than busy, at most limit times, and returns that answer;
    // EError naming the method when the register is still busy after the last try.
    static vontel::Integer Run(const char* method, vontel::Integer busy, const std::function<vontel::Integer()>& call,
                               const Pause& pause, int limit = kDefaultLimit);
};

} // namespace quorbin
