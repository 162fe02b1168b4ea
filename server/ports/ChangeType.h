#pragma once
// Change events of the server's lists (ports, clients). A handler receives the item's number and
// the kind of change, never the item itself: it runs on whatever thread made the change, and the
// window only queues it (ChangeQueue.h).
#include <cstdint>
#include <functional>

namespace halvex {

enum class TChangeType {
    ctInsert, // the item entered the list
    ctRemove, // the item is about to leave the list
    ctChange, // the item's state changed (a port locked or unlocked)
};

using TListEvent = std::function<void(std::int32_t id, TChangeType changeType)>;

} // namespace halvex
