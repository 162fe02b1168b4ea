#include "PortHold.h"

#include "ResultCodes.h"

#include <algorithm>
#include <thread>

namespace vontel {

namespace {

// Short at first, for a holder that only finishes a document; never so long that a port let go
// stays unseen for long.
constexpr auto kFirstPause = std::chrono::milliseconds(1);
constexpr auto kLongestPause = std::chrono::milliseconds(10);

} // namespace

PortHold::PortHold(Vontel& driver, std::chrono::milliseconds wait, const common::TLogger& log,
                   std::string_view method)
    : FDriver(driver)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool waited = false;
    for (auto pause = kFirstPause;; pause = std::min(pause * 2, kLongestPause)) {
        FCode = FDriver.LockPort();
        if (FCode != rc::PortLocked)
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            log.Error(std::string(method) + ": " + ToUtf8(FDriver.ResultCodeDescription()));
            return;
        }
        if (!waited)
            log.Info(method, ": порт занят, ожидание: ", FDriver.ResultCodeDescription());
        waited = true;
        std::this_thread::sleep_for(pause);
    }
    if (waited)
        log.Info(method, ": ожидание порта закончено, код ", FCode);
}

PortHold::~PortHold()
{
    if (FCode != rc::Ok)
        return;
    try {
        FDriver.UnlockPort();
    } catch (...) {
        // Nothing to report from here: the next document's lock tells.
    }
}

} // namespace vontel
