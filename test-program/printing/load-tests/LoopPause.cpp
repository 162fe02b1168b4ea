/*
 * Builds a pause that sleeps, then turns the page loop; a destroyed loop ends the retries by
 * ELoopAbort.
 */
#include "LoopPause.h"

#include "PageLoop.h"

#include <QPointer>
#include <QThread>

namespace quorbin {

TBusyRetry::Pause LoopPause(TPageLoop* loop)
{
    return [guard = QPointer<TPageLoop>(loop)](int ms) {
        QThread::msleep(static_cast<unsigned long>(ms));
        if (!guard) throw ELoopAbort(QString());
        guard->Step();
    };
}

} // namespace quorbin
