#pragma once
// Who holds the test program's driver object beyond one call. A page's worker thread shares the
// object with the GUI thread, so while it runs no other page starts an operation; a page's loop on
// the GUI thread lets the event loop run between its calls. Either way the object must not be freed
// or re-created meanwhile (FreeDriver refuses). Taken and released on the GUI thread.
#include <optional>
#include <string>

namespace quorbin {

class TDriverUse {
public:
    enum class Kind {
        Worker, // a worker thread calls the object
        Loop,   // a loop on the GUI thread, between its calls
    };

    // holder identifies the page; caption names it in messages (UTF-8).
    TDriverUse(const void* holder, std::string caption, Kind kind);
    ~TDriverUse();
    TDriverUse(const TDriverUse&) = delete;
    TDriverUse& operator=(const TDriverUse&) = delete;

    // Some page holds the object.
    static bool InUse();
    // The caption of a page other than holder whose worker holds the object; nullopt when none.
    static std::optional<std::string> WorkerOtherThan(const void* holder);
    // The caption of some holder; nullopt when none.
    static std::optional<std::string> AnyHolder();
};

} // namespace quorbin
