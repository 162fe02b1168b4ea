#pragma once
// The pause of a busy retry on the GUI thread: a short sleep, then a turn of the event loop in which
// the page's "Прервать" is seen (its stop ends the retries by ELoopAbort).
#include "BusyRetry.h"

namespace quorbin {

class TPageLoop;

TBusyRetry::Pause LoopPause(TPageLoop* loop);

} // namespace quorbin
