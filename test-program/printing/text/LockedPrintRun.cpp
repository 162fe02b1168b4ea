/*
 * Runs the locked print test: Run repeats Cycle until Stop is set or stopOnError agrees to end
 * after an error, counting cycles and errors. Cycle takes the port lock, prints, unlocks, and then
 * waits through Wait, which calls FPump repeatedly until FClock shows that the time has passed.
 * The clock and pump are injected and default to SystemTicks and EventLoopTurn. Stop is only seen
 * between cycles, so it must be set by an event handled during a pump.
 */
#include "LockedPrintRun.h"

#include "QtText.h"
#include "untDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <exception>

namespace quorbin {

namespace {

constexpr qint64 kRefusedWait = 100;
constexpr qint64 kUnlockedWait = 500;
constexpr int kLinesPerCycle = 10;

} // namespace

TLockedPrintRun::TLockedPrintRun(TDriver& driver, qint64 processId, Clock clock, Pump pump)
    : FDriver(driver)
    , FProcessId(processId)
    , FClock(std::move(clock))
    , FPump(std::move(pump))
{
}

qint64 TLockedPrintRun::SystemTicks()
{
    // A function-local static, started on the first call; all ticks count from that call.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void TLockedPrintRun::EventLoopTurn(qint64 waitMs)
{
    // A zero wait only handles pending events and never blocks, as in Run's pump between cycles.
    if (waitMs <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    // The timer's event ends the wait when nothing else comes.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(static_cast<int>(waitMs));
    // Blocks until some event arrives, at the latest the timer's; the timer dies on return, so it
    // never fires later.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TLockedPrintRun::Wait(qint64 ms)
{
    const qint64 start = FClock();
    // Ends only once more than ms has passed, and each pump waits the remainder plus one. For ms =
    // 100, the first pump waits 101, and a clock reading 101 ends the loop.
    for (qint64 passed = 0; passed <= ms; passed = FClock() - start)
        FPump(ms - passed + 1);
}

int TLockedPrintRun::Cycle()
{
    int result = 0;
    try {
        result = FDriver.LockPort();
    } catch (const std::exception&) {
        // Without the lock nothing may be printed: taken as a refusal.
        result = -1;
    }
    // A refusal returns 0, so Run counts no error for it.
    if (result != 0) {
        Wait(kRefusedWait);
        return 0;
    }
    try {
        // A separator of 31 dashes; its print result is not checked.
        FDriver.setStringForPrinting(QString(31, u'-').toStdU16String());
        FDriver.PrintString();
        FDriver.WaitForPrinting();
        for (int i = 1; i <= kLinesPerCycle; ++i) {
            const QString line = QString::asprintf(common::GetRes("%d: Строка для печати(ID:%d)").c_str(), i,
                                                   static_cast<int>(FProcessId));
            FDriver.setStringForPrinting(line.toStdU16String());
            // The first failed line ends the loop, but the feed and cut still run.
            result = FDriver.PrintString();
            FDriver.WaitForPrinting();
            if (result != 0)
                break;
        }
        FDriver.setCutType(true);
        FDriver.FeedDocument();
        FDriver.CutCheck();
    } catch (...) {
        FDriver.UnlockPort();
        Wait(kUnlockedWait);
        throw;
    }
    FDriver.UnlockPort();
    Wait(kUnlockedWait);
    return result;
}

void TLockedPrintRun::Run(const std::function<bool()>& stopOnError)
{
    FStop = false;
    FCycles = 0;
    FErrors = 0;
    const qint64 start = FClock();
    try {
        do {
            ++FCycles;
            const int result = Cycle();
            if (result != 0)
                ++FErrors;
            const qint64 ms = FClock() - start;
            // Skips the statistics, pump and stopOnError while no time has passed; continue still
            // tests FStop.
            if (ms == 0)
                continue;
            if (const auto stats = LockTestStats(FCycles, FErrors, ms); stats && OnStats)
                OnStats(*stats);
            FPump(0);
            // stopOnError is only asked after a failed cycle.
            if (result != 0 && stopOnError())
                break;
        } while (!FStop);
    } catch (...) {
        FDriver.Disconnect();
        throw;
    }
    FDriver.Disconnect();
}

} // namespace quorbin
