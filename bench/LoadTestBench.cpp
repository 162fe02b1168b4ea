// The receipt generator of "Тестовые чеки" at volume: receipts of 10 items in shifts of 500, each
// shift closed with its Z report, against the in-process virtual register with its database on the
// disk (its documents grow with every receipt), then a shorter run against the emulator program over
// a pseudo-terminal. Reports receipts per second overall and for the first and the last thousand.
// Targets: at least 200 receipts per second in-process, and the last thousand no slower than the
// first, and no call in-process slower than 10 ms (the register commits each change before it
// answers; run it with 30000 receipts for the figure at that size), and the process's memory flat
// as the receipts go (under 100 bytes a receipt after the first thousand); one receipt of 2,000
// items on a register of its own, its last 100 items within twice its first 100; the size of its database
// after the last write; the receipts a second and the slowest call of 2 and 4 processes printing on
// one register at once (shown). Then PrintString calls to the emulator program, its memory before
// and after: it must stay flat (under 2 MB of growth). The exit status is 1 when a target is missed.
#include "BenchArgs.h"
#include "CPrintf.h"
#include "Link.h"
#include "EmulatorProcess.h"
#include "Journal.h"
#include "LoadTest.h"
#include "PortMap.h"
#include "ProcStatus.h"
#include "SharedPrinting.h"
#include "VirtualRegister.h"
#include "Vontel.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using bench::CPrintf;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultReceipts = 10000;
constexpr int kItems = 10;
constexpr int kShift = 500;
constexpr int kBlock = 1000;
constexpr double kTargetRate = 200;
constexpr int kPortNumber = 9;
constexpr int kDefaultPrints = 100000;
constexpr double kMaxPrintGrowthMB = 2;
constexpr double kMaxCallMs = 10;
constexpr double kMaxBytesPerReceipt = 100;
constexpr int kLongReceiptItems = 2000;
constexpr int kItemBlock = 100;
constexpr double kMaxLastItemsRatio = 2;

// The longest call: from the last property set for it (or the end of the call before) to its end.
class CallClock : public vontel::Journal {
public:
    void OnSet(vontel::PropertyId, const vontel::Value&) override { FSince = std::chrono::steady_clock::now(); }
    void OnCall(vontel::MethodId id, vontel::Integer) override
    {
        const auto now = std::chrono::steady_clock::now();
        if (FSince != std::chrono::steady_clock::time_point{} && now - FSince > FLongest) {
            FLongest = now - FSince;
            FLongestMethod = vontel::Name(id);
        }
        FSince = now;
    }
    double LongestMs() const { return std::chrono::duration<double, std::milli>(FLongest).count(); }
    std::string_view LongestMethod() const { return FLongestMethod; }

private:
    std::chrono::steady_clock::time_point FSince{};
    std::chrono::steady_clock::duration FLongest{};
    std::string_view FLongestMethod;
};

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct RunResult {
    double seconds = 0;
    std::vector<double> blockSeconds; // per kBlock receipts
    int receipts = 0;
    std::string error;
    // This process's resident memory after the first kBlock receipts and at the end.
    double firstBlockMb = 0;
    double endMb = 0;
};

RunResult Run(vontel::Vontel& drv, int receipts)
{
    quorbin::TTestReceiptParams params;
    params.Department = 1;
    params.OperationCount = kItems;
    params.ReceiptCount = std::min(receipts, kShift);
    params.CloseDay = true;
    params.DayCount = std::max(1, receipts / kShift);
    RunResult result;
    Clock::time_point blockStart = Clock::now();
    quorbin::TLoadTest::Hooks hooks;
    hooks.Progress = [&](const quorbin::TReceiptTestState& state) {
        if (state.RecCount % kBlock != 0) return;
        const Clock::time_point now = Clock::now();
        result.blockSeconds.push_back(Seconds(now - blockStart));
        if (state.RecCount == kBlock) result.firstBlockMb = bench::ProcStatusMb("self", "VmRSS");
        blockStart = now;
    };
    quorbin::TLoadTest test(drv, 26, hooks);
    const Clock::time_point start = Clock::now();
    try {
        test.Run(params);
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    if (result.error.empty() && drv.ResultCode() != 0) result.error = vontel::ToUtf8(drv.ResultCodeDescription());
    result.seconds = Seconds(Clock::now() - start);
    result.receipts = test.State().RecCount;
    result.endMb = bench::ProcStatusMb("self", "VmRSS");
    return result;
}

bool Report(const char* where, const RunResult& r, bool checkTargets)
{
    bool ok = r.error.empty();
    const double rate = r.receipts / r.seconds;
    CPrintf("%-22s %6d receipts of %d items in %7.2f s  %8.1f receipts/s", where, r.receipts, kItems, r.seconds,
            rate);
    if (checkTargets) {
        ok &= rate >= kTargetRate;
        CPrintf("  target >= %.0f  %s", kTargetRate, rate >= kTargetRate ? "ok" : "MISSED");
    }
    CPrintf("\n");
    if (r.blockSeconds.size() >= 2) {
        const double first = kBlock / r.blockSeconds.front();
        const double last = kBlock / r.blockSeconds.back();
        // A tenth of slack for the machine's noise.
        const bool kept = last >= first * 0.9;
        CPrintf("%-22s first thousand %8.1f receipts/s, last thousand %8.1f receipts/s  %s\n", "", first, last,
                checkTargets ? (kept ? "ok" : "SLOWER") : "");
        if (checkTargets) ok &= kept;
    }
    if (!r.error.empty()) CPrintf("%-22s ended by: %s\n", "", r.error.c_str());
    return ok;
}

// Lines printed one call each; the emulator's memory after a tenth of them and at the end.
bool PrintRun(vontel::Vontel& drv, pid_t emulator, int prints)
{
    const int settle = std::max(1, prints / 10);
    double before = 0;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < prints; ++i) {
        if (i == settle) before = bench::ProcStatusMb(std::to_string(emulator), "VmRSS");
        drv.setStringForPrinting(u"СТРОКА ПЕЧАТИ " + vontel::FromUtf8(std::to_string(i)));
        if (drv.PrintString() != 0) {
            CPrintf("%-22s PrintString failed: %s\n", "printing", vontel::ToUtf8(drv.ResultCodeDescription()).c_str());
            return false;
        }
    }
    const double seconds = Seconds(Clock::now() - start);
    const double after = bench::ProcStatusMb(std::to_string(emulator), "VmRSS");
    const bool flat = after - before < kMaxPrintGrowthMB;
    CPrintf("%-22s %6d lines in %7.2f s; emulator memory %.1f MB after %d lines, %.1f MB at the end"
            "  target growth < %.0f MB  %s\n",
            "printing", prints, seconds, before, settle, after, kMaxPrintGrowthMB, flat ? "ok" : "MISSED");
    return flat;
}

// One receipt of kLongReceiptItems items on a new register of the disk: its last kItemBlock items
// take no more than kMaxLastItemsRatio times its first (each item costs the same, whatever came before).
bool LongReceipt(const std::string& database)
{
    vontel::Vontel drv;
    drv.setLink(std::make_shared<vontel::DirectLink>(std::make_shared<emu::VirtualRegister>(database)));
    bool ok = drv.FNOpenSession() == 0;
    drv.setCheckType(1);
    drv.setQuantity(1);
    drv.setPrice(10 * vontel::kCurrencyScale);
    drv.setSumm1(0);
    drv.setDepartment(1);
    drv.setStringForPrinting(u"Товар");
    std::vector<double> blocks; // seconds of each kItemBlock items
    Clock::time_point start = Clock::now();
    for (int item = 1; ok && item <= kLongReceiptItems; ++item) {
        ok = drv.FNOperation() == 0;
        if (item % kItemBlock == 0) {
            const Clock::time_point now = Clock::now();
            blocks.push_back(Seconds(now - start));
            start = now;
        }
    }
    drv.setSumm1(vontel::Currency{10 * vontel::kCurrencyScale} * kLongReceiptItems);
    start = Clock::now();
    ok = ok && drv.FNCloseCheckEx() == 0;
    const double closeMs = Seconds(Clock::now() - start) * 1000;
    if (!ok) {
        CPrintf("%-22s a receipt of %d items failed: %s\n", "", kLongReceiptItems,
                vontel::ToUtf8(drv.ResultCodeDescription()).c_str());
        return false;
    }
    const double first = blocks.front() * 1000, last = blocks.back() * 1000;
    const bool met = last <= first * kMaxLastItemsRatio;
    CPrintf("%-22s a receipt of %d items: items 1-%d %.1f ms, %d-%d %.1f ms (x%.2f), closed in %.1f ms"
            "  target last <= %.0fx first  %s\n",
            "", kLongReceiptItems, kItemBlock, first, kLongReceiptItems - kItemBlock + 1, kLongReceiptItems, last,
            last / first, closeMs, kMaxLastItemsRatio, met ? "ok" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string usage = "load-test-bench [receipts]\n"
                              "  receipts  how many receipts the in-process run makes (default " +
                              std::to_string(kDefaultReceipts) + "; a whole\n            number of shifts of " +
                              std::to_string(kShift) + "); the run over a pseudo-terminal makes a tenth\n"
                              "  --prints  PrintString calls to the emulator program (default " +
                              std::to_string(kDefaultPrints) + "); its memory must grow\n"
                              "            by less than 2 MB\n"
                              "Targets in-process: at least 200 receipts/s, the last thousand no slower than the\n"
                              "first, no call slower than 10 ms (30000 receipts give the figure at that size),\n"
                              "memory growing by less than 100 bytes a receipt; a receipt of 2000 items whose\n"
                              "last 100 take at most twice its first 100.\n"
                              "Prints the database's size after the last write, and the slowest call of 2 and 4\n"
                              "processes printing on one register at once. Exits with 1 when a target\n"
                              "is missed";
    bench::Args args(argc, argv, usage.c_str());
    const int receipts = static_cast<int>(args.Number(0, kDefaultReceipts, 1, 10000000));
    const int prints = static_cast<int>(args.OptionNumber("prints", kDefaultPrints, 10, 100000000));
    args.Done();

    std::string folder = (std::filesystem::temp_directory_path() / "load-test-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    bool ok = true;
    {
        auto device = std::make_shared<emu::VirtualRegister>(folder + "/bench.db");
        vontel::Vontel drv;
        drv.setLink(std::make_shared<vontel::DirectLink>(device));
        auto clock = std::make_shared<CallClock>();
        drv.setJournal(clock);
        const RunResult run = Run(drv, receipts);
        ok &= Report("in-process register", run, true);
        const bool fast = clock->LongestMs() < kMaxCallMs;
        CPrintf("%-22s slowest call %.1f ms (%.*s)  target < %.0f ms  %s\n", "", clock->LongestMs(),
                static_cast<int>(clock->LongestMethod().size()), clock->LongestMethod().data(), kMaxCallMs,
                fast ? "ok" : "MISSED");
        ok &= fast;
        if (run.receipts > kBlock) {
            const double perReceipt = (run.endMb - run.firstBlockMb) * 1024 * 1024 / (run.receipts - kBlock);
            const bool flat = perReceipt < kMaxBytesPerReceipt;
            CPrintf("%-22s memory %.1f MB after the first thousand, %.1f MB at the end: %.0f bytes a receipt"
                    "  target < %.0f  %s\n",
                    "", run.firstBlockMb, run.endMb, perReceipt, kMaxBytesPerReceipt, flat ? "ok" : "MISSED");
            ok &= flat;
        }
    }
    ok = LongReceipt(folder + "/long.db") && ok;
    // The register is gone: its last change is committed.
    const auto bytes = [](const std::string& file) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        return ec ? 0.0 : static_cast<double>(size);
    };
    const double database = bytes(folder + "/bench.db") + bytes(folder + "/bench.db-wal");
    CPrintf("%-22s database %.1f MB after the last write, its log included\n", "", database / 1e6);
    // Processes printing on one register at once, each receipt under the port lock.
    for (int processes : {2, 4}) {
        const bench::SharedPrintingResult shared = bench::SharedPrinting(folder + "/shared.db", processes, 5);
        CPrintf("%-22s %d processes printing at once: %8.1f receipts/s, slowest call %.1f ms%s\n", "", processes,
                shared.receipts / shared.seconds, shared.slowestMs, shared.ok ? "" : "  (calls failed)");
        ok = ok && shared.ok;
    }
    try {
        emu::EmulatorProcess emulator({"--state-dir", folder + "/emulator"});
        common::PortMap().SetTarget(kPortNumber, emulator.SlavePath());
        vontel::Vontel drv;
        drv.setComNumber(kPortNumber);
        drv.setTimeout(2000);
        ok &= Report("pseudo-terminal", Run(drv, std::max(1, receipts / 10)), false);
        ok &= PrintRun(drv, emulator.Pid(), prints);
    } catch (const std::exception& e) {
        CPrintf("pseudo-terminal: %s\n", e.what());
        ok = false;
    }
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
