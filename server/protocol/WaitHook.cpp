/*
 * Keeps one pending callback per thread and hands it out at most once.
 */
#include "WaitHook.h"

#include <utility>

namespace halvex {

namespace {

thread_local std::function<void()> tBeforeWait;

} // namespace

void SetBeforeWait(std::function<void()> work)
{
    tBeforeWait = std::move(work);
}

void RunBeforeWait()
{
    if (!tBeforeWait)
        return;
    // Cleared before the call, so work that sets a new hook keeps it.
    const std::function<void()> work = std::move(tBeforeWait);
    tBeforeWait = nullptr;
    work();
}

} // namespace halvex
