// The log's own work on a line: once its rooms have grown to the lines of the process, writing a
// line, masked and converted, allocates nothing (the add-in writes two of them on every call).
// This program counts the allocations of the thread that asks for them.
#include "LogTestSupport.h"
#include "Logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};

void* Allocate(std::size_t size)
{
    if (tCounting)
        ++gAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The allocations that body makes on this thread.
template <class Body>
long AllocationsOf(const Body& body)
{
    gAllocations = 0;
    tCounting = true;
    body();
    tCounting = false;
    return gAllocations;
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace common::testing {
namespace {

TEST(LogAllocationTest, ALoggedLineAllocatesNothingOnceTheLogsRoomHasGrown)
{
    LogFolder folder;
    TLogFile log; // the process's own clock and thread id, as in a host
    log.SetFileName(folder / "test.log");
    log.SetEnabled(true);
    TLogger logger("TExtention30", log);
    const std::u16string device = u"Касса 1";
    const auto call = [&] {
        logger.Debug("GetCurrentStatus ParamCount = 3");
        logger.Debug("GetCurrentStatus", " ParamCount = ", 3L);
        logger.Debug("GetCurrentStatus ", device);
        log.Debug("TDriver30 SetParameter: Password = 30");
    };
    call(); // the file opens, the rooms grow
    EXPECT_EQ(AllocationsOf([&] {
                  for (int i = 0; i < 100; ++i)
                      call();
              }),
              0);
    EXPECT_EQ(ReadLines(folder / "test.log").size(), 404u);
}

} // namespace
} // namespace common::testing
