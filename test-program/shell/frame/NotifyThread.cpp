#include "NotifyThread.h"

namespace quorbin {

TNotifyThread::TNotifyThread(TThreadEvent AOnExecute, QObject* parent)
    : QThread(parent)
    , FOnExecute(std::move(AOnExecute))
{
}

void TNotifyThread::run()
{
    // An exception must not leave a thread; it is kept for the owner to report.
    try {
        if (FOnExecute) FOnExecute(this);
    } catch (...) {
        FFatalException = std::current_exception();
    }
}

} // namespace quorbin

#include "moc_NotifyThread.cpp"
