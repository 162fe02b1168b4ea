#pragma once
// The counters of the connection page's repetition test. The worker adds each check; the GUI
// thread reads the figures on its timer, so every counter is atomic.
#include <QString>

#include <atomic>
#include <cstdint>

namespace quorbin {

class TRepetitionStats {
public:
    void Reset();
    // One check with its result code, elapsed milliseconds after the start. True when the loop
    // must end: the check failed and stopOnError is set (judged only once time has passed).
    bool Add(int resultCode, std::uint32_t elapsed, bool stopOnError);

    std::atomic<int> RepCount{0};
    std::atomic<int> ErrCount{0};
    std::atomic<int> Speed{0};        // checks per second
    std::atomic<double> ErrRate{0};   // per cent
    std::atomic<std::uint32_t> TimeLeft{0}; // milliseconds since the start
};

// What the page shows at a timer tick.
struct TRepetitionFigures {
    QString RepCount, ErrCount, Speed, CommandTime, ErrRate, TestTime;
};
TRepetitionFigures RepetitionFigures(int repCount, int errCount, int speed, double errRate, std::uint32_t timeLeft);

} // namespace quorbin
