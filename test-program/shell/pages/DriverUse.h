#pragma once
// Worker threads that call the driver object hold a use of it for as long as they run; the object
// must not be freed meanwhile (the print-server page refuses "Удалить драйвер"). Taken and released
// on the GUI thread, before the worker starts and after its end has been handled.
namespace quorbin {

class TDriverUse {
public:
    TDriverUse();
    ~TDriverUse();
    TDriverUse(const TDriverUse&) = delete;
    TDriverUse& operator=(const TDriverUse&) = delete;

    // A worker holds the object.
    static bool InUse();
};

} // namespace quorbin
