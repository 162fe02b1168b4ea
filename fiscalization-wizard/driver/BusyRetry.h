#pragma once
// Calls that the device may refuse for a while with "busy" (80, printing the previous command;
// 75): they are tried again after a pause, within a time limit, while the window stays responsive.
#include "Clock.h"

#include <Vontel.h>

#include <functional>

namespace pellingo {

inline constexpr int kBusyPrinting = 80;
inline constexpr int kBusyBuffer = 75;
inline bool IsBusyCode(int code) { return code == kBusyPrinting || code == kBusyBuffer; }

// The pause between two tries. The default sleeps on the clock; the wizard's window installs one
// that keeps processing paint and timer events (not user input) meanwhile.
using BusyWait = std::function<void(int ms)>;

struct BusyRetrySettings {
    int pauseMs = 50;
    int limitMs = 30000; // from the first busy answer
    Clock* clock = &SystemClock();
    BusyWait wait;       // empty: clock->Sleep
};

// The settings in force (process-wide; set up by the program, replaced by tests).
BusyRetrySettings& BusyRetryConfig();
// Pauses ms with the configured wait.
void BusyPause(int ms);

// Calls method; while it answers 80 or 75 pauses and calls it again. The last result goes through
// CheckResult; a device still busy at the limit raises EDriverError with that result and a note.
void CallWithBusyRetry(vontel::Vontel& drv, vontel::MethodId method);

} // namespace pellingo
