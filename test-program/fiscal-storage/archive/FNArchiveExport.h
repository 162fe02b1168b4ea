#pragma once
// The exports of "Архив ФН" as plain functions over the driver: a range of archive documents saved
// by the driver into a ".crpt" or ".txt" file; the notifications on sold marked goods read block
// by block, checked, kept in a notification archive and confirmed after the file is written.
#include "TDriver.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <string>

namespace quorbin {

class TFNNotificationArchive;

// The page's progress bar, percentage and stop button as the loops see them.
class TExportSteps {
public:
    virtual ~TExportSteps() = default;
    // Position 0 of maximum, "0%".
    virtual void Start(int maximum) = 0;
    // One step further, the percentage after it.
    virtual void Advance() = 0;
    virtual bool Stopped() const = 0;
    // One turn of the event loop.
    virtual void Turn() = 0;
};

// position × 100 / maximum rounded, halves to the even neighbour, and "%"; "0%" for no maximum.
QString PercentText(std::int64_t position, std::int64_t maximum);
// "Arc_%.16d_%.2d_%.2d" of the serial (a decimal integer, else vontel::ConversionError) and the
// two document numbers, as a safe base name.
QString GetDefaultFileName(const QString& serial, std::int32_t first, std::int32_t last);
// The fiscal storage's serial, "_" and the date in the locale's short format, as a safe base name,
// with ".report": the dots of a date would otherwise read as the file's extension.
QString NotificationFileName(const QString& fnSerial, const QDate& date);
// The format version of fiscal documents from the tables the model keeps it in.
std::uint8_t GetFFDVersion(TDriver& drv);
// "LORVIK: Vontel " and the program's file version, in Windows-1251.
std::string NotificationProgName();

struct TArchiveRange {
    std::int32_t first = 1;
    std::int32_t last = 1;
    QString fileName; // as chosen, the extension still to come
    int type = 0;
    bool markingOnly = false;
};
// Checks the range, reads every document into the driver's archive and saves it. A stop ends it
// silently (common::EAbort) without a file.
void ExportArchive(TDriver& drv, TExportSteps& steps, const TArchiveRange& range);

// One notification's blocks joined; false at the end of the notifications (code 8, a first block
// with a non-zero offset). Blocks that overrun the announced size end it with common::EError.
bool ReadNotification(TDriver& drv, std::int32_t& number, std::string& data);
// Begins a notification reading and collects the notifications asked for into the archive: from
// first, count of them, or all that are unread. None when the range lies wholly below the first
// unread one.
void ReadNotifications(TDriver& drv, TExportSteps& steps, TFNNotificationArchive& archive, std::int32_t first,
                       std::int32_t count, bool all);
// Confirms every notification of the archive in order ("Прервано пользователем" on a stop).
void ConfirmNotifications(TDriver& drv, TExportSteps& steps, const TFNNotificationArchive& archive);

} // namespace quorbin
