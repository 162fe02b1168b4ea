#pragma once
// The notifications on sold marked goods read from the fiscal storage, in reading order. The list
// owns its items; an item moves between lists through SetOwner.
#include <cstdint>
#include <string>
#include <vector>

namespace quorbin {

class TNotifications;

class TNotification {
public:
    explicit TNotification(TNotifications* AOwner = nullptr);
    virtual ~TNotification();
    TNotification(const TNotification&) = delete;
    TNotification& operator=(const TNotification&) = delete;

    std::int32_t Number = 0;
    // The whole notification as the fiscal storage delivered it, 8-bit bytes.
    std::string Data;

    // Computed on every read: over the bytes without the stored CRC at offsets 2 and 3.
    std::uint16_t CRC() const;
    // The CRC the notification carries (offsets 2 and 3, little-endian; 0 under 4 bytes).
    std::uint16_t StoredCRC() const;

    TNotifications* Owner() const { return FOwner; }
    void SetOwner(TNotifications* AOwner);

private:
    friend class TNotifications;
    TNotifications* FOwner = nullptr;
};

class TNotifications {
public:
    TNotifications() = default;
    virtual ~TNotifications();
    TNotifications(const TNotifications&) = delete;
    TNotifications& operator=(const TNotifications&) = delete;

    int Count() const { return static_cast<int>(FList.size()); }
    TNotification* Items(int Index) const { return FList.at(static_cast<std::size_t>(Index)); }
    // Frees every item.
    void Clear();

private:
    friend class TNotification;
    void InsertItem(TNotification* AItem);
    void RemoveItem(TNotification* AItem);

    std::vector<TNotification*> FList;
};

} // namespace quorbin
