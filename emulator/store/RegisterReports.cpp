/*
 * Reports go to one process-wide reporter, set and called under one mutex, or to standard error
 * when none is set. While a HeldStateFileReports lives on a thread, reports made there are queued
 * in the outermost holder and delivered when it is destroyed. The byte bound is kept in an atomic,
 * read and set without the mutex.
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

// Plain data: a thread of a host leaves nothing behind that would keep the add-in from unloading.
thread_local HeldStateFileReports* tHold = nullptr;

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
    if (tHold)
        tHold->held_.push_back(message);
    else
        Deliver(message);
}

// Only the outermost holder claims the thread; nested holders leave tHold pointing at it, so their
// reports join its list and their destructors return early.
HeldStateFileReports::HeldStateFileReports() : outermost_(tHold == nullptr)
{
    if (outermost_)
        tHold = this;
}

HeldStateFileReports::~HeldStateFileReports()
{
    if (!outermost_)
        return;
    // Cleared before delivering, so a report made by the reporter itself goes straight out instead
    // of into held_ while the loop walks it.
    tHold = nullptr;
    for (const std::string& message : held_)
        Deliver(message);
}

std::uintmax_t MaxStateFileBytes()
{
    return gMaxBytes.load();
}

void SetMaxStateFileBytes(std::uintmax_t bytes)
{
    gMaxBytes = bytes ? bytes : kMaxStateFileBytes;
}

} // namespace emu
