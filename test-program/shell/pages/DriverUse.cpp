/*
 * Counts live TDriverUse objects in one atomic counter; InUse reports whether any remain.
 */
#include "DriverUse.h"

#include <atomic>

namespace quorbin {

namespace {
std::atomic<int> gUses{0};
}

TDriverUse::TDriverUse()
{
    ++gUses;
}

TDriverUse::~TDriverUse()
{
    --gUses;
}

bool TDriverUse::InUse()
{
    return gUses.load() > 0;
}

} // namespace quorbin
