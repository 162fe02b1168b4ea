#pragma once
// The check of a fiscal storage's notification on sold marked goods: CRC-16/CCITT-FALSE over its
// bytes without the two at offsets 2 and 3, which hold the stored CRC (little-endian).
#include <cstdint>
#include <string_view>

namespace common {

std::uint16_t NotificationCRC(std::string_view data);
// The CRC the notification carries; 0 when it is shorter than 4 bytes.
std::uint16_t StoredNotificationCRC(std::string_view data);

} // namespace common
