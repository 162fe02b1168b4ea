#pragma once
// Processes printing receipts on one virtual register at once, each receipt of one item under the
// port lock as a cashier's program prints it (a receipt left open is cancelled first): the receipts
// a second of all of them, and the slowest call any one made (a lock refused because another holds
// it is not a call waited for). The processes are children of this one, made before it opens the
// register: no connection to the database crosses a fork.
#include "Link.h"
#include "VirtualRegister.h"
#include "Vontel.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace bench {

struct SharedPrintingResult {
    int receipts = 0;
    double seconds = 0;
    double slowestMs = 0;
    bool ok = true;
};

namespace detail {

constexpr vontel::Integer kPortLocked = -18;
constexpr vontel::Integer kReceiptMode = 8;

// One child's loop: receipts until the time is up; false when a call failed.
inline bool PrintUntil(const std::string& database, std::chrono::steady_clock::time_point until, int& receipts,
                       double& slowestMs)
{
    vontel::Vontel drv;
    drv.setLink(std::make_shared<vontel::DirectLink>(std::make_shared<emu::VirtualRegister>(database)));
    auto timed = [&](vontel::Integer (vontel::Vontel::*method)()) {
        const auto start = std::chrono::steady_clock::now();
        const vontel::Integer code = (drv.*method)();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (code != kPortLocked && ms > slowestMs)
            slowestMs = ms;
        return code;
    };
    while (std::chrono::steady_clock::now() < until) {
        vontel::Integer code = 0;
        while ((code = timed(&vontel::Vontel::LockPort)) == kPortLocked)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (code != 0 || timed(&vontel::Vontel::GetShortECRStatus) != 0)
            return false;
        if (drv.ECRMode() == kReceiptMode && timed(&vontel::Vontel::CancelCheck) != 0)
            return false;
        drv.setCheckType(1);
        drv.setPrice(10 * vontel::kCurrencyScale);
        drv.setQuantity(1);
        drv.setSumm1(0);
        drv.setStringForPrinting(u"Товар");
        if (timed(&vontel::Vontel::FNOperation) != 0)
            return false;
        drv.setSumm1(10 * vontel::kCurrencyScale);
        if (timed(&vontel::Vontel::FNCloseCheckEx) != 0 || timed(&vontel::Vontel::UnlockPort) != 0)
            return false;
        ++receipts;
    }
    return true;
}

} // namespace detail

// processes children printing on the register of database for seconds; the register's session is
// opened first.
inline SharedPrintingResult SharedPrinting(const std::string& database, int processes, double seconds)
{
    {
        vontel::Vontel drv;
        drv.setLink(std::make_shared<vontel::DirectLink>(std::make_shared<emu::VirtualRegister>(database)));
        if (drv.GetShortECRStatus() == 0 && drv.ECRMode() == detail::kReceiptMode)
            drv.CancelCheck();
        drv.FNOpenSession(); // already open is as good
    }
    struct Child {
        pid_t pid;
        int out;
    };
    std::vector<Child> children;
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    for (int i = 0; i < processes; ++i) {
        int out[2];
        if (::pipe(out) != 0)
            return {0, 0, 0, false};
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(out[0]);
            int receipts = 0;
            double slowest = 0;
            const bool ok = detail::PrintUntil(database, until, receipts, slowest);
            char line[64];
            const int n = std::snprintf(line, sizeof line, "%d %lld %d\n", receipts, static_cast<long long>(slowest * 1000), ok);
            if (::write(out[1], line, static_cast<std::size_t>(n)) != n)
                ::_exit(2);
            ::_exit(0);
        }
        ::close(out[1]);
        children.push_back({pid, out[0]});
    }
    SharedPrintingResult result;
    for (const Child& child : children) {
        char line[64] = {};
        const ssize_t n = ::read(child.out, line, sizeof line - 1);
        ::close(child.out);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        int receipts = 0, ok = 0;
        long long slowestUs = 0;
        if (n <= 0 || std::sscanf(line, "%d %lld %d", &receipts, &slowestUs, &ok) != 3 || !ok)
            result.ok = false;
        result.receipts += receipts;
        result.slowestMs = std::max(result.slowestMs, static_cast<double>(slowestUs) / 1000);
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

} // namespace bench
