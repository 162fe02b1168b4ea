/*
 * Computes a notification's CRC over every byte but offsets 2 and 3 with UpdateCRCCITT16, and
 * reads the stored CRC back from those two bytes so the two can be compared.
 */
#include "NotificationCrc.h"

#include "RegistrationNumber.h"

namespace common {

namespace {
constexpr std::uint16_t kPoly = 0x1021;
constexpr std::uint16_t kInit = 0xFFFF;
} // namespace

std::uint16_t NotificationCRC(std::string_view data)
{
    std::uint16_t crc = kInit;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // These bytes are skipped rather than zeroed, so the stored CRC never affects its own
        // check.
        if (i == 2 || i == 3) continue;
        crc = UpdateCRCCITT16(crc, static_cast<std::uint8_t>(data[i]), kPoly);
    }
    return crc;
}

std::uint16_t StoredNotificationCRC(std::string_view data)
{
    if (data.size() < 4) return 0;
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(data[2]) | static_cast<std::uint8_t>(data[3]) << 8);
}

} // namespace common
