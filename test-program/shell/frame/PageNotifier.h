#pragma once
// The start/stop notifier of page operations: a page reports ctStart when it disables its buttons
// and ctStop when it enables them again; the main window, its one subscriber, empties and fills the
// result panel.
#include <functional>

namespace quorbin {

enum TChangeType { ctStart, ctStop };

class TPageNotifier;
using TPageNotifyEvent = std::function<void(TPageNotifier* Sender, TChangeType ChangeType)>;

class TPageNotifier {
public:
    const TPageNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TPageNotifyEvent value) { FOnChange = std::move(value); }
    // Calls OnChange when it is assigned.
    void DoChange(TChangeType ChangeType);

private:
    TPageNotifyEvent FOnChange;
};

// The process-wide notifier, made on first use and freed at program end.
TPageNotifier& PageNotifier();

} // namespace quorbin
