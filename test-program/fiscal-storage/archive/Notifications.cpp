/*
 * Keeps each notification in at most one owning list. SetOwner takes an item out of its old list
 * and puts it into the new one, and the list's friend methods keep the back pointer in step.
 * Destroying an item unlinks it, and destroying a list frees its items.
 */
#include "Notifications.h"

#include "NotificationCrc.h"

#include <algorithm>

namespace quorbin {

TNotification::TNotification(TNotifications* AOwner) { SetOwner(AOwner); }

TNotification::~TNotification() { SetOwner(nullptr); }

std::uint16_t TNotification::CRC() const { return common::NotificationCRC(Data); }

std::uint16_t TNotification::StoredCRC() const { return common::StoredNotificationCRC(Data); }

void TNotification::SetOwner(TNotifications* AOwner)
{
    // With the same owner nothing moves, so an item is never listed twice.
    if (AOwner == FOwner) return;
    if (FOwner) FOwner->RemoveItem(this);
    if (AOwner) AOwner->InsertItem(this);
}

TNotifications::~TNotifications() { Clear(); }

void TNotifications::Clear()
{
    // Freeing an item takes it out of the list.
    while (!FList.empty()) delete FList.front();
}

void TNotifications::InsertItem(TNotification* AItem)
{
    FList.push_back(AItem);
    AItem->FOwner = this;
}

void TNotifications::RemoveItem(TNotification* AItem)
{
    AItem->FOwner = nullptr;
    FList.erase(std::remove(FList.begin(), FList.end(), AItem), FList.end());
}

} // namespace quorbin
