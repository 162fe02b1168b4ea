/*
 * Add counts each check and derives speed and error rate from the elapsed time; RepetitionFigures
 * turns counter values read by the caller into the page's texts.
 */
#include "RepetitionStats.h"

#include <QLocale>

namespace quorbin {

void TRepetitionStats::Reset()
{
    RepCount = 0;
    ErrCount = 0;
    Speed = 0;
    ErrRate = 0;
    TimeLeft = 0;
}

bool TRepetitionStats::Add(int resultCode, std::uint32_t elapsed, bool stopOnError)
{
    const int reps = ++RepCount;
    const int errors = resultCode != 0 ? ++ErrCount : ErrCount.load();
    TimeLeft = elapsed;
    // At zero elapsed time, speed and rate keep their old values and the loop never stops, even on
    // an error.
    if (elapsed == 0) return false;
    // The product is 64-bit so large counts cannot overflow: 250 checks at 500 ms give 500 per
    // second.
    Speed = static_cast<int>(static_cast<std::int64_t>(reps) * 1000 / elapsed);
    // For example, 3 errors in 12 checks give 25.0.
    ErrRate = errors * 100.0 / reps;
    return resultCode != 0 && stopOnError;
}

TRepetitionFigures RepetitionFigures(int repCount, int errCount, int speed, double errRate, std::uint32_t timeLeft)
{
    TRepetitionFigures f;
    f.RepCount = QString::number(repCount);
    f.ErrCount = QString::number(errCount);
    f.Speed = QString::number(speed);
    // A tick can come before the first check has been counted.
    f.CommandTime = QString::number(repCount > 0 ? timeLeft / static_cast<std::uint32_t>(repCount) : 0);
    f.ErrRate = QLocale().toString(errRate, 'f', 2); // user-locale: a figure of the page
    f.TestTime = QString::number(timeLeft / 1000);
    return f;
}

} // namespace quorbin
