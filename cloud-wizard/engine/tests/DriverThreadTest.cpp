// The driver's calls on their own thread: in order, with their results and errors, the caller's
// window messages running while a call takes long, and a cancel that ends the wait at once.
#include "DriverThread.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace nimbar {
namespace {

// An object whose "Hang" call blocks until the test opens its gate; it notes the calls it got and
// the threads they ran on.
class GatedObject : public LateBoundObject {
public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        bool hanging = false;
        bool destroyed = false;
        std::vector<std::string> calls;
        std::vector<std::thread::id> threads;

        void Open()
        {
            std::lock_guard lock(mutex);
            open = true;
            changed.notify_all();
        }
        template <class Pred>
        bool WaitFor(Pred pred)
        {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, std::chrono::seconds(20), pred);
        }
    };

    explicit GatedObject(std::shared_ptr<Shared> shared) : fShared(std::move(shared)) {}
    ~GatedObject() override
    {
        std::lock_guard lock(fShared->mutex);
        fShared->destroyed = true;
        fShared->threads.push_back(std::this_thread::get_id());
        fShared->changed.notify_all();
    }
    void Set(std::string_view name, const QVariant& value) override
    {
        Note(std::string("set ") + std::string(name) + "=" + value.toString().toStdString());
        fValue = value;
    }
    QVariant Get(std::string_view name) override
    {
        if (name == "Unknown")
            throw std::invalid_argument("no member Unknown");
        Note("get " + std::string(name));
        return fValue;
    }
    QVariant Call(std::string_view name) override
    {
        Note("call " + std::string(name));
        if (name == "Hang") {
            std::unique_lock lock(fShared->mutex);
            fShared->hanging = true;
            fShared->changed.notify_all();
            fShared->changed.wait(lock, [this] { return fShared->open; });
            fShared->hanging = false;
            fShared->changed.notify_all();
        }
        return 0;
    }

private:
    void Note(std::string call)
    {
        std::lock_guard lock(fShared->mutex);
        fShared->calls.push_back(std::move(call));
        fShared->threads.push_back(std::this_thread::get_id());
    }
    std::shared_ptr<Shared> fShared;
    QVariant fValue;
};

class DriverThreadTest : public ::testing::Test {
protected:
    void TearDown() override { shared->Open(); }

    std::shared_ptr<GatedObject::Shared> shared = std::make_shared<GatedObject::Shared>();
    std::unique_ptr<DriverThread> driver = std::make_unique<DriverThread>(std::make_unique<GatedObject>(shared));
};

TEST_F(DriverThreadTest, CallsRunInOrderOnAnotherThreadWithTheirResultsAndErrors)
{
    driver->Set("Password", 30);
    EXPECT_EQ(driver->Get("Password").toInt(), 30);
    EXPECT_EQ(driver->Call("Connect").toInt(), 0);
    EXPECT_THROW(driver->Get("Unknown"), std::invalid_argument) << "the object's own error reaches the caller";
    driver.reset();
    EXPECT_TRUE(shared->destroyed);
    EXPECT_EQ(shared->calls, (std::vector<std::string>{"set Password=30", "get Password", "call Connect"}));
    ASSERT_FALSE(shared->threads.empty());
    for (std::thread::id id : shared->threads)
        EXPECT_EQ(id, shared->threads.front()) << "one thread, freeing included";
    EXPECT_NE(shared->threads.front(), std::this_thread::get_id());
}

// A register that does not answer: the caller's messages run while it waits, a cancel ends the
// wait, nothing queues behind the call, and the calls work again once it has returned.
TEST_F(DriverThreadTest, AStopEndsTheWaitForACallThatHangs)
{
    int ticksWhileHanging = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        std::lock_guard lock(shared->mutex);
        if (shared->hanging && ++ticksWhileHanging == 5)
            driver->StopWaiting();
    });
    heartbeat.start(10);
    EXPECT_THROW(driver->Call("Hang"), ECallAbandoned);
    EXPECT_GE(ticksWhileHanging, 5);
    heartbeat.stop();
    {
        std::lock_guard lock(shared->mutex);
        EXPECT_TRUE(shared->hanging) << "the call runs on, the caller no longer waits for it";
    }
    EXPECT_THROW(driver->Call("Disconnect"), ECallAbandoned) << "the step that ran unwinds";
    driver->Resume();
    EXPECT_THROW(driver->Set("Password", 1), ECallAbandoned) << "nothing queues behind the call";

    shared->Open();
    ASSERT_TRUE(shared->WaitFor([this] { return !shared->hanging; }));
    EXPECT_TRUE(QTest::qWaitFor([this] {
        try {
            return driver->Call("Disconnect").toInt() == 0;
        } catch (const ECallAbandoned&) {
            return false;
        }
    }));
    EXPECT_EQ(std::count(shared->calls.begin(), shared->calls.end(), "call Disconnect"), 1)
        << "the calls refused meanwhile never reached the object";
}

// What must reach the register after a cancel (the device's own settings) waits for the call given
// up on, window messages running, and is then made; a register that stays silent ends the wait at
// its bound.
TEST_F(DriverThreadTest, AWaitForTheCallGivenUpEndsWithItOrAtItsBound)
{
    QTimer::singleShot(0, [this] {
        shared->WaitFor([this] { return shared->hanging; });
        driver->StopWaiting();
    });
    EXPECT_THROW(driver->Call("Hang"), ECallAbandoned);
    driver->Resume();
    EXPECT_TRUE(driver->AbandonedCallRuns());
    EXPECT_FALSE(driver->WaitForAbandoned(std::chrono::milliseconds(100))) << "the register is still silent";

    int ticks = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        if (++ticks == 5)
            shared->Open();
    });
    heartbeat.start(10);
    EXPECT_TRUE(driver->WaitForAbandoned(std::chrono::seconds(20)));
    heartbeat.stop();
    EXPECT_GE(ticks, 5) << "the window took its messages meanwhile";
    EXPECT_FALSE(driver->AbandonedCallRuns());
    driver->Set("Password", 30);
    {
        std::lock_guard lock(shared->mutex);
        EXPECT_EQ(shared->calls.back(), "set Password=30");
    }
    EXPECT_TRUE(driver->WaitForAbandoned(std::chrono::milliseconds(0))) << "nothing to wait for";
}

TEST_F(DriverThreadTest, FreeingItNeverWaitsForACallGivenUpOn)
{
    QTimer::singleShot(0, [this] {
        shared->WaitFor([this] { return shared->hanging; });
        driver->StopWaiting();
    });
    EXPECT_THROW(driver->Call("Hang"), ECallAbandoned);
    driver.reset();
    EXPECT_FALSE(shared->destroyed) << "the object stays with its thread while the call runs";
    shared->Open();
    EXPECT_TRUE(shared->WaitFor([this] { return shared->destroyed; }));
}

} // namespace
} // namespace nimbar
