#pragma once
// Processes printing on one virtual register at once: receipts of one item under the port lock as a
// cashier's program prints them (a receipt left open is cancelled first), or cash put in without the
// port lock, one-command documents, as programs that write whenever they like. The documents a
// second of all of them, the slowest call any one made (a lock refused because another holds it is
// not a call waited for), the calls answered "busy" and sent again (the register refuses a change
// whole while a reader holds its log past a bound), and the size of the register's log (-wal) while
// they run and once they have ended. The processes are children of this one, made before it opens
// the register: no connection to the database crosses a fork. Each closes its register before it
// ends, so the last to close empties the log.
#include "DatabasePlace.h"
#include "Link.h"
#include "ResultCodes.h"
#include "VirtualRegister.h"
#include "Vontel.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

enum class PrintingKind {
    Receipts, // one-item receipts under the port lock
    CashIn,   // CashIncome of 1.00, no port lock
};

// What one or more printers did.
struct Printed {
    int documents = 0;
    double slowestMs = 0;
    int retries = 0; // calls answered busy and sent again
    bool ok = true;  // no call failed
};

struct SharedPrintingResult {
    int receipts = 0; // documents of all processes
    double seconds = 0;
    double slowestMs = 0;
    int retries = 0;
    bool ok = true;
    std::int64_t largestLog = 0; // the log file's largest size seen while they ran
    std::int64_t endLog = 0;     // its size once all had ended
};

namespace detail {
constexpr vontel::Integer kReceiptMode = 8;
} // namespace detail

// The size of the register's log file; 0 when there is none.
inline std::int64_t LogFileBytes(const std::string& database)
{
    struct stat st {};
    return ::stat(emu::DatabaseWal(database).c_str(), &st) == 0 ? st.st_size : 0;
}

using Method = vontel::Integer (vontel::Vontel::*)();

// Sends a call until the register takes it: a change it refuses as busy (while its log is past its
// bound) is refused whole, so it is sent again 1 ms later, until giveUp; retries counts the sends
// again, and answered(code, ms) sees each answer with the time it took.
template <class Answered>
vontel::Integer SendTaken(vontel::Vontel& drv, Method method, int& retries, std::chrono::steady_clock::time_point giveUp,
                          Answered answered)
{
    for (;;) {
        const auto start = std::chrono::steady_clock::now();
        const vontel::Integer code = (drv.*method)();
        const auto end = std::chrono::steady_clock::now();
        answered(code, std::chrono::duration<double, std::milli>(end - start).count());
        if (code != vontel::rc::PortBusy || end > giveUp)
            return code;
        ++retries;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

inline vontel::Integer SendTaken(vontel::Vontel& drv, Method method, int& retries)
{
    // As long as the driver waits for an answer.
    return SendTaken(drv, method, retries, std::chrono::steady_clock::now() + std::chrono::seconds(10),
                     [](vontel::Integer, double) {});
}

// One printer's loop on its driver object: documents until the time is up or count are made.
inline Printed Print(vontel::Vontel& drv, PrintingKind kind, std::chrono::steady_clock::time_point until,
                     int count = INT_MAX)
{
    Printed printed;
    auto timed = [&](Method method) {
        return SendTaken(drv, method, printed.retries, until + std::chrono::seconds(10), [&](vontel::Integer code, double ms) {
            if (code != vontel::rc::PortLocked && ms > printed.slowestMs)
                printed.slowestMs = ms;
        });
    };
    auto receipt = [&] {
        vontel::Integer code = 0;
        while ((code = timed(&vontel::Vontel::LockPort)) == vontel::rc::PortLocked)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (code != 0 || timed(&vontel::Vontel::GetShortECRStatus) != 0)
            return false;
        if (drv.ECRMode() == detail::kReceiptMode && timed(&vontel::Vontel::CancelCheck) != 0)
            return false;
        drv.setCheckType(1);
        drv.setPrice(10 * vontel::kCurrencyScale);
        drv.setQuantity(1);
        drv.setSumm1(0);
        drv.setStringForPrinting(u"Товар");
        if (timed(&vontel::Vontel::FNOperation) != 0)
            return false;
        drv.setSumm1(10 * vontel::kCurrencyScale);
        return timed(&vontel::Vontel::FNCloseCheckEx) == 0 && timed(&vontel::Vontel::UnlockPort) == 0;
    };
    auto cashIn = [&] {
        drv.setSumm1(vontel::kCurrencyScale);
        return timed(&vontel::Vontel::CashIncome) == 0;
    };
    while (printed.documents < count && std::chrono::steady_clock::now() < until) {
        if (!(kind == PrintingKind::Receipts ? receipt() : cashIn())) {
            printed.ok = false;
            break;
        }
        ++printed.documents;
    }
    return printed;
}

// The register's session opened (already open is as good), no receipt left open; the register closed again.
inline void OpenSession(const std::string& database)
{
    vontel::Vontel drv;
    drv.setLink(std::make_shared<vontel::DirectLink>(std::make_shared<emu::VirtualRegister>(database)));
    if (drv.GetShortECRStatus() == 0 && drv.ECRMode() == detail::kReceiptMode)
        drv.CancelCheck();
    drv.FNOpenSession();
}

// processes children printing on the register of database for seconds, started at once; the
// register's session is opened first.
class SharedPrinters {
public:
    SharedPrinters(const std::string& database, int processes, double seconds, PrintingKind kind = PrintingKind::Receipts)
        : FDatabase(database)
    {
        OpenSession(database);
        FStart = std::chrono::steady_clock::now();
        const auto until = FStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(seconds));
        for (int i = 0; i < processes; ++i) {
            int out[2];
            if (::pipe(out) != 0) {
                FStarted = false;
                return;
            }
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(out[0]);
                Printed printed;
                {
                    vontel::Vontel drv;
                    drv.setLink(std::make_shared<vontel::DirectLink>(std::make_shared<emu::VirtualRegister>(database)));
                    printed = Print(drv, kind, until);
                } // closed before the process ends
                char line[96];
                const int n = std::snprintf(line, sizeof line, "%d %lld %d %d\n", printed.documents,
                                            static_cast<long long>(printed.slowestMs * 1000), printed.retries, printed.ok);
                ::_exit(::write(out[1], line, static_cast<std::size_t>(n)) == n ? 0 : 2);
            }
            ::close(out[1]);
            if (pid < 0) {
                ::close(out[0]);
                FStarted = false;
                return;
            }
            FChildren.push_back({pid, out[0]});
        }
    }
    SharedPrinters(const SharedPrinters&) = delete;
    SharedPrinters& operator=(const SharedPrinters&) = delete;
    ~SharedPrinters() { Wait(); }

    // Waits for every child to end, looking at the log's size every 20 ms; meanwhile is called at each
    // look with the seconds since the start.
    SharedPrintingResult Wait(const std::function<void(double seconds)>& meanwhile = {})
    {
        SharedPrintingResult result;
        result.ok = FStarted;
        std::vector<bool> ended(FChildren.size()), good(FChildren.size());
        for (std::size_t left = FChildren.size(); left > 0;) {
            result.largestLog = std::max(result.largestLog, LogFileBytes(FDatabase));
            if (meanwhile)
                meanwhile(std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (std::size_t i = 0; i < FChildren.size(); ++i) {
                int status = 0;
                const pid_t pid = ended[i] ? 0 : ::waitpid(FChildren[i].pid, &status, WNOHANG);
                if (pid == 0)
                    continue;
                ended[i] = true;
                good[i] = pid == FChildren[i].pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
                --left;
            }
        }
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
        result.endLog = LogFileBytes(FDatabase);
        for (std::size_t i = 0; i < FChildren.size(); ++i) {
            char line[96] = {};
            const ssize_t n = ::read(FChildren[i].out, line, sizeof line - 1);
            ::close(FChildren[i].out);
            int documents = 0, retries = 0, ok = 0;
            long long slowestUs = 0;
            if (n <= 0 || std::sscanf(line, "%d %lld %d %d", &documents, &slowestUs, &retries, &ok) != 4 || !ok ||
                !good[i])
                result.ok = false;
            result.receipts += documents;
            result.retries += retries;
            result.slowestMs = std::max(result.slowestMs, static_cast<double>(slowestUs) / 1000);
        }
        FChildren.clear();
        return result;
    }

private:
    struct Child {
        pid_t pid;
        int out;
    };
    const std::string FDatabase;
    std::chrono::steady_clock::time_point FStart;
    std::vector<Child> FChildren;
    bool FStarted = true;
};

inline SharedPrintingResult SharedPrinting(const std::string& database, int processes, double seconds,
                                           PrintingKind kind = PrintingKind::Receipts)
{
    return SharedPrinters(database, processes, seconds, kind).Wait();
}

} // namespace bench
