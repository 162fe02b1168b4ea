/*
 * Passes each start or stop report to the single subscriber, if one is set, through one
 * process-wide notifier.
 */
#include "PageNotifier.h"

namespace quorbin {

void TPageNotifier::DoChange(TChangeType ChangeType)
{
    if (FOnChange) FOnChange(this, ChangeType);
}

TPageNotifier& PageNotifier()
{
    static TPageNotifier notifier;
    return notifier;
}

} // namespace quorbin
