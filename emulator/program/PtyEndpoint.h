#pragma once
// The emulator's pseudo-terminal: the master it serves, and its own slave end, kept open in raw
// mode at the device's rate so that the line keeps its settings between the host's sessions and
// the master never sees a hang-up when the host closes its end.
#include "UniqueFd.h"

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <termios.h>

namespace emu {

class PtyEndpoint {
public:
    // Opens a new pseudo-terminal at the baud-rate index (0..9). Raises std::runtime_error.
    explicit PtyEndpoint(int baudIndex);

    int Master() const { return master_.Get(); }
    const std::string& SlavePath() const { return slavePath_; }
    // Reads what the host wrote: the count of its bytes in buffer, 0 when the read brought only a
    // notice of the line's state (the host changed its settings, or a flush), -1 on error.
    ssize_t Read(char* buffer, std::size_t size);
    // The device's own rate, as an index; the line keeps whatever the host set.
    void SetBaudIndex(int baudIndex);
    int BaudIndex() const { return baudIndex_; }
    // The rate the line is set to now (by the host, or as opened) is the device's own. The line's
    // settings are read again only when they may have changed.
    bool RateMatches();
    // Drops what the host has not read (it went away and the line filled up).
    void DropUnread() const;

private:
    common::UniqueFd master_;
    common::UniqueFd slave_;
    std::string slavePath_;
    int baudIndex_ = 0;
    speed_t speed_ = B0;
    // The master reads in packet mode, and the line carries EXTPROC: the kernel then tells the
    // master of every change of the line's settings, so they need not be read per chunk. A host
    // that writes settings without EXTPROC is no longer told about: then they are read per chunk.
    bool packetMode_ = false;
    bool settingsKnown_ = false;
    bool rateMatches_ = false;
};

} // namespace emu
