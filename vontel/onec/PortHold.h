#pragma once
// The register's port lock held for one document of the 1C class, from its first command to its
// last: another program that takes the lock too (another 1C session, the test program's receipts)
// never sends its commands in between.
#include "Logger.h"
#include "Vontel.h"

#include <chrono>
#include <string_view>

namespace vontel {

class PortHold {
public:
    // Takes the lock, waiting while another client holds it, at most wait. Code() is 0 once it is
    // held, else the driver's result, whose description names the holder; the log tells a wait
    // and how it ended.
    PortHold(Vontel& driver, std::chrono::milliseconds wait, const common::TLogger& log, std::string_view method);
    ~PortHold();
    PortHold(const PortHold&) = delete;
    PortHold& operator=(const PortHold&) = delete;

    Integer Code() const { return FCode; }

private:
    Vontel& FDriver;
    Integer FCode = 0;
};

} // namespace vontel
