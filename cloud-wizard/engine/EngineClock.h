#pragma once
// Time and the message loop as the device engine sees them, behind one seam so that tests run the
// engine's waits on a virtual clock.
#include <QDateTime>
#include <QtGlobal>

namespace nimbar {

class EngineClock {
public:
    virtual ~EngineClock() = default;
    // Milliseconds on a monotonic clock.
    virtual qint64 TickCount() = 0;
    // Waits; the real clock keeps the window's messages flowing meanwhile.
    virtual void Sleep(int milliseconds) = 0;
    // Lets pending window messages run (the cancel button among them).
    virtual void ProcessMessages() = 0;
    virtual QDateTime Now() = 0;
};

// The system's clock and the application's message loop.
class SystemClock : public EngineClock {
public:
    SystemClock();
    qint64 TickCount() override;
    void Sleep(int milliseconds) override;
    void ProcessMessages() override;
    QDateTime Now() override;

private:
    qint64 fStart;
};

} // namespace nimbar
