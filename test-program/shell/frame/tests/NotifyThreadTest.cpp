// The worker thread.
#include "NotifyThread.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using namespace quorbin;

// The callable given to TNotifyThread runs on the started thread and receives the thread object
// itself as its argument.
TEST(NotifyThread, RunsItsEventWithItselfOnceStarted)
{
    // Atomics, because the worker writes these values and the test thread reads them after wait.
    std::atomic<TNotifyThread*> argument{nullptr};
    std::atomic<QThread*> ranOn{nullptr};
    TNotifyThread thread([&](TNotifyThread* self) {
        argument = self;
        ranOn = QThread::currentThread();
    });
    EXPECT_FALSE(thread.isRunning()) << "made without starting";
    EXPECT_EQ(argument.load(), nullptr);
    thread.start();
    // The ten-second deadline makes a hung thread fail the test instead of blocking it.
    ASSERT_TRUE(thread.wait(QDeadlineTimer(10000)));
    EXPECT_EQ(argument.load(), &thread);
    // The current thread seen inside the callable is the TNotifyThread object itself.
    EXPECT_EQ(ranOn.load(), &thread);
    EXPECT_FALSE(thread.FatalException());
}

TEST(NotifyThread, AnErrorOfTheEventIsKeptForTheOwner)
{
    // An exception escaping the callable is kept as an exception_ptr for the owner instead of
    // ending the process.
    TNotifyThread thread([](TNotifyThread*) { throw std::runtime_error("port closed"); });
    thread.start();
    ASSERT_TRUE(thread.wait(QDeadlineTimer(10000)));
    ASSERT_TRUE(thread.FatalException());
    EXPECT_THROW(std::rethrow_exception(thread.FatalException()), std::runtime_error);

    // A thread made with a null callable still starts and finishes.
    TNotifyThread empty(nullptr);
    empty.start();
    EXPECT_TRUE(empty.wait(QDeadlineTimer(10000)));
}
