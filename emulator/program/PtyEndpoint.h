#pragma once
// The emulator's pseudo-terminal: the master it serves, and its own slave end, kept open in raw
// mode at the device's rate so that the line keeps its settings between the host's sessions and
// the master never sees a hang-up when the host closes its end.
#include "UniqueFd.h"

#include <string>
#include <termios.h>

namespace emu {

class PtyEndpoint {
public:
    // Opens a new pseudo-terminal at the baud-rate index (0..9). Raises std::runtime_error.
    explicit PtyEndpoint(int baudIndex);

    int Master() const { return master_.Get(); }
    const std::string& SlavePath() const { return slavePath_; }
    // The device's own rate, as an index; the line keeps whatever the host set.
    void SetBaudIndex(int baudIndex);
    int BaudIndex() const { return baudIndex_; }
    // The rate the line is set to now (by the host, or as opened) is the device's own.
    bool RateMatches() const;
    // Drops what the host has not read (it went away and the line filled up).
    void DropUnread() const;

private:
    halvex::UniqueFd master_;
    halvex::UniqueFd slave_;
    std::string slavePath_;
    int baudIndex_ = 0;
    speed_t speed_ = B0;
};

} // namespace emu
