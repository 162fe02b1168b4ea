#pragma once
// The notification archive file: a fixed header (title, program name, registration number, the
// fiscal storage's serial, format version, first and last number, count, checksum 0) and then
// every notification's bytes in reading order. Integers little-endian, texts 8-bit and
// space-padded to their fields.
#include "Notifications.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

namespace quorbin {

class TFNNotificationArchive {
public:
    // Texts 8-bit in Windows-1251; only the low byte of the version reaches the file.
    TFNNotificationArchive(std::string AProgName, std::string ARNM, std::string AFNSerial, std::uint32_t AFFDVersion);
    virtual ~TFNNotificationArchive();

    const TNotifications& Notifications() const { return *FNotifications; }

    // Appends the notification, then checks its CRC: "Notification N: Invalid CRC" (common::EError)
    // when it differs from the stored one; the notification stays in the list.
    void Add(std::int32_t ANumber, std::string AData);
    // The file's bytes; "Нет ни одного уведомления" with an empty list.
    std::string FileBytes() const;
    // Written under a temporary name and renamed, so a failure leaves no partial file.
    void SaveToFile(const QString& AFileName) const;

private:
    std::uint32_t GetCRC() const { return 0; }

    std::string FProgName;
    std::string FRNM;
    std::string FFNSerial;
    std::uint32_t FFFDVersion;
    std::unique_ptr<TNotifications> FNotifications;
};

// The first width bytes of s, or s padded with spaces to width.
std::string AddFinalSpaces(std::string s, std::size_t width);

} // namespace quorbin
