#include "DriverThread.h"

#include "QtText.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nimbar {

namespace {

// Property calls end within microseconds: no window messages run for them.
constexpr std::chrono::milliseconds kQuietWait{50};

// The threads of driver objects freed while a call given up on still ran; joined as the program
// ends, after its window has gone.
class Leftovers {
public:
    static Leftovers& Instance()
    {
        static Leftovers leftovers;
        return leftovers;
    }
    void Add(std::thread thread)
    {
        std::lock_guard lock(fMutex);
        fThreads.push_back(std::move(thread));
    }
    ~Leftovers()
    {
        for (std::thread& t : fThreads)
            t.join();
    }

private:
    std::mutex fMutex;
    std::vector<std::thread> fThreads;
};

} // namespace

ECallAbandoned::ECallAbandoned() : std::runtime_error(common::GetRes("Ожидание ответа кассы прервано")) {}

struct DriverThread::Job {
    std::function<QVariant(LateBoundObject&)> work;
    QVariant result;
    std::exception_ptr error;
    bool done = false;
    bool abandoned = false;
};

// Shared by the caller and the thread; every field under mutex, but the object, which only the
// thread touches once it runs.
struct DriverThread::State {
    std::mutex mutex;
    std::condition_variable toThread; // a job came, or the end
    std::condition_variable toCaller; // a job is done
    std::deque<std::shared_ptr<Job>> queue;
    std::unique_ptr<LateBoundObject> object;
    std::thread thread;
    bool running = false; // a job is in the object
    bool quit = false;
    int abandonedLeft = 0; // jobs given up on that have not ended
    // The caller's message loop while it waits there (loops nest); woken whenever a job ends.
    QAbstractEventDispatcher* waker = nullptr;
    int loopsWaiting = 0;

    // Under mutex.
    void JobEnded()
    {
        if (waker)
            waker->wakeUp();
        toCaller.notify_all();
    }

    void Serve()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex);
                toThread.wait(lock, [this] { return quit || !queue.empty(); });
                if (quit)
                    break;
                job = std::move(queue.front());
                queue.pop_front();
                if (job->abandoned) {
                    // Given up on before it started: it never reaches the register.
                    --abandonedLeft;
                    JobEnded();
                    continue;
                }
                running = true;
            }
            QVariant result;
            std::exception_ptr error;
            try {
                result = job->work(*object);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(mutex);
            running = false;
            job->result = std::move(result);
            job->error = error;
            job->done = true;
            if (job->abandoned)
                --abandonedLeft;
            JobEnded();
        }
        // On this thread, as every call before.
        object.reset();
    }
};

DriverThread::DriverThread(std::unique_ptr<LateBoundObject> object) : fState(std::make_shared<State>())
{
    fState->object = std::move(object);
    // The thread keeps the state, and with it the object, alive as long as it runs.
    fState->thread = std::thread([state = fState] { state->Serve(); });
}

DriverThread::~DriverThread()
{
    std::unique_lock lock(fState->mutex);
    fState->quit = true;
    const bool busy = fState->running;
    std::thread thread = std::move(fState->thread);
    lock.unlock();
    fState->toThread.notify_all();
    if (busy)
        Leftovers::Instance().Add(std::move(thread));
    else
        thread.join();
}

void DriverThread::Set(std::string_view name, const QVariant& value)
{
    Run([name = std::string(name), value](LateBoundObject& object) {
        object.Set(name, value);
        return QVariant();
    });
}

QVariant DriverThread::Get(std::string_view name)
{
    return Run([name = std::string(name)](LateBoundObject& object) { return object.Get(name); });
}

QVariant DriverThread::Call(std::string_view name)
{
    return Run([name = std::string(name)](LateBoundObject& object) { return object.Call(name); });
}

void DriverThread::StopWaiting()
{
    ++fStopCount;
    fStopped = true;
}

QVariant DriverThread::Run(std::function<QVariant(LateBoundObject&)> work)
{
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    if (fStopped)
        throw ECallAbandoned();
    {
        std::lock_guard lock(fState->mutex);
        if (fState->abandonedLeft > 0)
            throw ECallAbandoned();
        fState->queue.push_back(job);
    }
    fState->toThread.notify_all();
    if (!Wait(job))
        throw ECallAbandoned();
    // Done: the thread no longer touches the job.
    if (job->error)
        std::rethrow_exception(job->error);
    return std::move(job->result);
}

bool DriverThread::AbandonedCallRuns() const
{
    std::lock_guard lock(fState->mutex);
    return fState->abandonedLeft > 0;
}

bool DriverThread::WaitForAbandoned(std::chrono::milliseconds bound)
{
    std::unique_lock lock(fState->mutex);
    return WaitUntil(lock, [this] { return fState->abandonedLeft == 0; }, Clock::now() + bound);
}

bool DriverThread::Wait(const std::shared_ptr<Job>& job)
{
    std::unique_lock lock(fState->mutex);
    if (WaitUntil(lock, [&job] { return job->done; }, Clock::time_point::max()))
        return true;
    job->abandoned = true;
    ++fState->abandonedLeft;
    return false;
}

bool DriverThread::WaitUntil(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done,
                             Clock::time_point deadline)
{
    const bool bounded = deadline != Clock::time_point::max();
    if (fState->toCaller.wait_until(lock, std::min(deadline, Clock::now() + kQuietWait), done))
        return true;
    QCoreApplication* app = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!app || QThread::currentThread() != app->thread() || !dispatcher) {
        if (!bounded) {
            fState->toCaller.wait(lock, done);
            return true;
        }
        return fState->toCaller.wait_until(lock, deadline, done);
    }
    // The window's messages run meanwhile, its cancel button among them.
    const unsigned stopCount = fStopCount;
    // Wakes the loop at the deadline; started again for what is left, as it may fire early.
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    ++fState->loopsWaiting;
    fState->waker = dispatcher;
    while (!done() && fStopCount == stopCount) {
        const Clock::time_point now = Clock::now();
        if (bounded) {
            if (now >= deadline)
                break;
            bound.start(std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
        }
        lock.unlock();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        lock.lock();
    }
    if (--fState->loopsWaiting == 0)
        fState->waker = nullptr;
    return done();
}

} // namespace nimbar
