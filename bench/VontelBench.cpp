// Calls per second of a status read through DirectLink to the virtual register, with and without
// the journal, and the heap in use before and after a million calls (it must not grow). Targets:
// 400,000 short status reads a second, 200,000 full ones; the exit status is 1 when one is missed.
#include "BenchArgs.h"
#include "CPrintf.h"
#include "Journal.h"
#include "StateDirectory.h"
#include "Vontel.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using bench::CPrintf;

namespace {

constexpr int kCalls = 1000000;
constexpr double kShortTargetPerSecond = 400000;
constexpr double kFullTargetPerSecond = 200000;

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

struct Result {
    double perSecond;
    long long heapGrowth;
    int failures;
};

Result Run(vontel::Vontel& drv, vontel::Integer (vontel::Vontel::*method)())
{
    for (int i = 0; i < 1000; ++i) // the link, the register and the buffers settle first
        (drv.*method)();
    std::size_t before = HeapInUse();
    int failures = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i)
        failures += (drv.*method)() != 0;
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long long growth = static_cast<long long>(HeapInUse()) - static_cast<long long>(before);
    return {kCalls / seconds, growth, failures};
}

} // namespace

int main(int argc, char** argv)
{
    bench::Args(argc, argv,
                "vontel-bench\n  calls per second of a status read through the in-process register, with and\n"
                "  without the journal, and the heap before and after a million calls.\n"
                "  Targets: 400000 short and 200000 full status reads a second, no heap growth;\n"
                "  exits with 1 when one is missed")
        .Done();
    // The virtual register keeps its state in a folder of its own, away from the user's.
    std::string folder = (std::filesystem::temp_directory_path() / "vontel-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    emu::SetStateDirectory(folder);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1); // COM1 -> the virtual register

    struct Case {
        const char* name;
        vontel::Integer (vontel::Vontel::*method)();
        bool journal;
        double target;
    } cases[] = {
        {"GetShortECRStatus", &vontel::Vontel::GetShortECRStatus, false, kShortTargetPerSecond},
        {"GetShortECRStatus + journal", &vontel::Vontel::GetShortECRStatus, true, kShortTargetPerSecond},
        {"GetECRStatus", &vontel::Vontel::GetECRStatus, false, kFullTargetPerSecond},
        {"GetECRStatus + journal", &vontel::Vontel::GetECRStatus, true, kFullTargetPerSecond},
    };
    bool ok = true;
    CPrintf("%-30s %14s %10s %16s\n", "status read via DirectLink", "calls/s", "target", "heap growth, B");
    for (const Case& c : cases) {
        vontel::Vontel drv;
        if (c.journal)
            drv.setJournal(std::make_shared<vontel::MemoryJournal>(1024)); // bounded: a test's journal
        Result r = Run(drv, c.method);
        const bool met = r.failures == 0 && r.perSecond >= c.target && r.heapGrowth < 64 * 1024;
        CPrintf("%-30s %14.0f %10.0f %16lld  %s%s\n", c.name, r.perSecond, c.target, r.heapGrowth,
                met ? "ok" : "MISSED", r.failures ? "  (calls failed)" : "");
        ok = ok && met;
    }
    CPrintf("targets: the calls/s above, no heap growth over %d calls: %s\n", kCalls, ok ? "met" : "NOT met");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return ok ? 0 : 1;
}
