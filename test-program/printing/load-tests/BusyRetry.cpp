/*
 * Repeats a driver call while it returns the busy code. Between tries it pauses through the given
 * hook, or with a plain sleep when no hook is set. It throws EError once the number of tries
 * reaches the limit.
 */
#include "BusyRetry.h"

#include "EError.h"
#include "QtText.h"

#include <chrono>
#include <thread>

namespace quorbin {

vontel::Integer TBusyRetry::Run(const char* method, vontel::Integer busy, const std::function<vontel::Integer()>& call,
                                const Pause& pause, int limit)
{
    for (int tries = 1;; ++tries) {
        const vontel::Integer code = call();
        if (code != busy) return code;
        // With limit 3 the third busy answer throws; a limit of 1 or less throws after the first
        // busy answer.
        if (tries >= limit)
            throw common::EError(common::GetResQ("ККТ занята: %1 отвечает %2 после %3 попыток")
                                     .arg(QString::fromLatin1(method))
                                     .arg(busy)
                                     .arg(tries)
                                     .toStdString());
        if (pause)
            pause(kPauseMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    }
}

} // namespace quorbin
