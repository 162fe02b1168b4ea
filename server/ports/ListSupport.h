#pragma once
// What the server's process-wide lists share: the instance that lives while any link holds it,
// and the change event that any thread may raise.
#include "ChangeType.h"

#include <memory>
#include <mutex>

namespace halvex {

// The one instance of T while any holder keeps it: the first Acquire creates it, the last holder
// frees it.
template <class T>
class TSharedInstance {
public:
    static std::shared_ptr<T> Instance()
    {
        std::lock_guard lock(Mutex());
        return Weak().lock();
    }
    template <class Make>
    static std::shared_ptr<T> Acquire(Make make)
    {
        std::lock_guard lock(Mutex());
        std::shared_ptr<T> instance = Weak().lock();
        if (!instance) {
            instance = make();
            Weak() = instance;
        }
        return instance;
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::weak_ptr<T>& Weak()
    {
        static std::weak_ptr<T> w;
        return w;
    }
};

// A list's change event: set by the window, raised by whatever thread made the change.
class TChangeEvent {
public:
    void Set(TListEvent handler)
    {
        std::lock_guard lock(FCS);
        FHandler = std::move(handler);
    }
    void Raise(std::int32_t id, TChangeType type) const
    {
        TListEvent handler;
        {
            std::lock_guard lock(FCS);
            handler = FHandler;
        }
        if (handler)
            handler(id, type);
    }

private:
    mutable std::mutex FCS; // leaf: guards the handler only
    TListEvent FHandler;
};

} // namespace halvex
