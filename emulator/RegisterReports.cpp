/*
 * Passes messages about the state file to one process-wide reporter, or to stderr when none is
 * set, and keeps the size limit for that file. A thread may hold its messages: they queue in that
 * thread until its outermost release, then go out in the order they came.
 */
#include "RegisterReports.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace emu {

namespace {

std::mutex gReporterMutex;
StateFileReporter gReporter;
std::atomic<std::uintmax_t> gMaxBytes{kMaxStateFileBytes};

thread_local int tHolds = 0;
thread_local std::vector<std::string> tHeld;

void Deliver(const std::string& message)
{
    std::lock_guard lock(gReporterMutex);
    if (gReporter)
        gReporter(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

} // namespace

void SetStateFileReporter(StateFileReporter reporter)
{
    std::lock_guard lock(gReporterMutex);
    gReporter = std::move(reporter);
}

void ReportStateFile(const std::string& message)
{
    if (tHolds > 0)
        tHeld.push_back(message);
    else
        Deliver(message);
}

void HoldStateFileReports()
{
    ++tHolds;
}

void ReleaseStateFileReports()
{
    // Holds nest: only the release matching the first hold delivers.
    if (--tHolds > 0)
        return;
    std::vector<std::string> held = std::move(tHeld);
    tHeld.clear();
    for (const std::string& message : held)
        Deliver(message);
}

std::uintmax_t MaxStateFileBytes()
{
    return gMaxBytes.load();
}

void SetMaxStateFileBytes(std::uintmax_t bytes)
{
    // Zero brings back the default, kMaxStateFileBytes.
    gMaxBytes = bytes ? bytes : kMaxStateFileBytes;
}

} // namespace emu
