#pragma once
// "Печать с блокировкой" of "Тесты": cycles of a separator and ten numbered lines, each cycle under
// the port lock, until stopped, so that several programs printing on one shared register can be
// told apart on paper. Not a page operation: it runs on the GUI thread, letting the event loop run
// while it waits, and reads its time from a clock that tests replace.
//
// Each cycle counts; a refused lock (or a LockPort that raised) waits 100 ms and counts no error;
// a granted lock prints, unlocks and waits 500 ms, and a failed line counts an error (and ends the
// run when stopOnError says so). After each cycle the statistics are reported. At the end, in every
// case, the driver disconnects.
#include "PrintTextTables.h"

#include <QtGlobal>

#include <functional>

namespace quorbin {

class TDriver;

class TLockedPrintRun {
public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;
    // Lets the event loop run once, waiting at most the given milliseconds for an event.
    using Pump = std::function<void(qint64 waitMs)>;

    TLockedPrintRun(TDriver& driver, qint64 processId, Clock clock = SystemTicks, Pump pump = EventLoopTurn);

    // Reported after each cycle that did not end within the start tick.
    std::function<void(const TLockTestStats&)> OnStats;

    void Run(const std::function<bool()>& stopOnError);
    void Stop() { FStop = true; }
    // Lets the event loop run until more than ms milliseconds have passed.
    void Wait(qint64 ms);

    qint64 Cycles() const { return FCycles; }
    qint64 Errors() const { return FErrors; }

    static qint64 SystemTicks();
    static void EventLoopTurn(qint64 waitMs);

private:
    // One cycle; the result of the last line printed (0 when the lock was refused).
    int Cycle();

    TDriver& FDriver;
    qint64 FProcessId;
    Clock FClock;
    Pump FPump;
    bool FStop = false;
    qint64 FCycles = 0;
    qint64 FErrors = 0;
};

} // namespace quorbin
