#include "WaitCancel.h"

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <sys/eventfd.h>
#include <unistd.h>

namespace common {

WaitCancel::WaitCancel() : FFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (!FFd) throw std::system_error(errno, std::generic_category(), "eventfd");
}

void WaitCancel::Set()
{
    std::lock_guard lock(FMutex);
    if (FSet.load(std::memory_order_relaxed)) return;
    // The flag before the descriptor: a wait that the descriptor ends at once asks IsSet whether
    // it was cancelled, and must not find it clear because this thread was not yet scheduled again.
    FSet.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    // The counter cannot overflow at one: the write is never refused.
    [[maybe_unused]] const ssize_t n = ::write(FFd.Get(), &one, sizeof one);
}

void WaitCancel::Clear()
{
    std::lock_guard lock(FMutex);
    if (!FSet.load(std::memory_order_relaxed)) return;
    // The descriptor before the flag, for the same reason.
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(FFd.Get(), &count, sizeof count);
    FSet.store(false, std::memory_order_release);
}

} // namespace common
