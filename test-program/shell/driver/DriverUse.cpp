/*
 * Keeps one registry, shared across threads, of who holds the driver object. Each TDriverUse adds
 * an entry when built and removes it when destroyed, and the static queries read the list under
 * the same mutex. WorkerOtherThan returns the first Worker entry from another holder, and
 * AnyHolder the earliest entry still alive.
 */
#include "DriverUse.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace quorbin {

namespace {

struct Use {
    const TDriverUse* use;
    const void* holder;
    std::string caption;
    TDriverUse::Kind kind;
};

// Read from worker threads too (FreeDriver may be called anywhere), so guarded.
std::mutex gMutex;
std::vector<Use> gUses;

} // namespace

TDriverUse::TDriverUse(const void* holder, std::string caption, Kind kind)
{
    std::lock_guard lock(gMutex);
    gUses.push_back({this, holder, std::move(caption), kind});
}

TDriverUse::~TDriverUse()
{
    std::lock_guard lock(gMutex);
    // Matches on the object itself, so two uses from one holder stay separate entries.
    std::erase_if(gUses, [this](const Use& u) { return u.use == this; });
}

bool TDriverUse::InUse()
{
    std::lock_guard lock(gMutex);
    return !gUses.empty();
}

std::optional<std::string> TDriverUse::WorkerOtherThan(const void* holder)
{
    std::lock_guard lock(gMutex);
    const auto it = std::find_if(gUses.begin(), gUses.end(),
                                 [holder](const Use& u) { return u.kind == Kind::Worker && u.holder != holder; });
    if (it == gUses.end()) return std::nullopt;
    return it->caption;
}

std::optional<std::string> TDriverUse::AnyHolder()
{
    std::lock_guard lock(gMutex);
    if (gUses.empty()) return std::nullopt;
    // The front entry is the earliest one registered that still exists.
    return gUses.front().caption;
}

} // namespace quorbin
