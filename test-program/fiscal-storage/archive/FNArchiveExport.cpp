/*
 * Runs the archive and notification exports against TDriver and reports through TExportSteps.
 * Every driver result passes TPage::Check. ExportArchive resets the device, begins an archive
 * reading and reads each document of the range; only then does it set the file name, type and
 * marking flag and save. ReadNotification joins blocks, ReadNotifications gathers them into the
 * archive, and ConfirmNotifications sends each number and checksum back.
 */
#include "FNArchiveExport.h"

#include "Cp1251.h"
#include "DateText.h"
#include "EError.h"
#include "LangUtils.h"
#include "NumberKeys.h"
#include "Page.h"
#include "QtText.h"
#include "SafeFileName.h"
#include "untFNNotificationArchive.h"
#include "untVInfo.h"

namespace quorbin {

namespace {

constexpr vontel::Integer kNoMoreData = 8;

// Unlike ExportArchive's common::EAbort, a stop in the notification loops surfaces as an error
// carrying this text.
void Stopped() { throw common::EError(common::GetRes("Прервано пользователем")); }

} // namespace

QString PercentText(std::int64_t position, std::int64_t maximum)
{
    // Example: 1 of 8 is 12.5, the doubled remainder equals the maximum and 12 is even, giving
    // 12%. 3 of 8 is 37.5 and 37 is odd, giving 38%.
    if (maximum <= 0) return QStringLiteral("0%");
    const std::int64_t scaled = position * 100;
    std::int64_t q = scaled / maximum;
    const std::int64_t twice = (scaled % maximum) * 2;
    if (twice > maximum || (twice == maximum && q % 2 != 0)) ++q;
    return QString::number(q) + QLatin1Char('%');
}

QString GetDefaultFileName(const QString& serial, std::int32_t first, std::int32_t last)
{
    const std::int64_t number = Int64OfText(serial.trimmed());
    // The serial is zero-padded to 16 digits and each number to at least 2: serial 123 with
    // documents 1 to 5 gives Arc_0000000000000123_01_05.
    return common::SafeBaseName(QString::asprintf("Arc_%.16lld_%.2d_%.2d", static_cast<long long>(number), first, last));
}

QString NotificationFileName(const QString& fnSerial, const QDate& date)
{
    return common::SafeBaseName(fnSerial + QLatin1Char('_') + DateToText(date)) + QStringLiteral(".report");
}

std::uint8_t GetFFDVersion(TDriver& drv)
{
    vontel::Integer value = 0;
    if (drv.GetModelID() == 19)
        value = drv.ReadTableInt(10, 1, 4);
    else if (drv.IsModelType2())
        value = drv.ReadTableInt(10, 1, 29);
    else
        value = drv.ReadTableInt(17, 1, 17);
    // Only the low byte is kept: a read value of 0x0104 gives 4.
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::string NotificationProgName()
{
    const common::TFileVersion v = common::GetFileVersionInfo();
    const QString version = QString::asprintf("%d.%d.%d.%d", v.Major, v.Minor, v.Release, v.Build);
    return "LORVIK: Vontel " + version.toStdString();
}

void ExportArchive(TDriver& drv, TExportSteps& steps, const TArchiveRange& range)
{
    if (range.last < range.first)
        throw common::EError(common::GetRes("Номер последнего документа не может быть меньше номера первого документа"));
    // Counted in 64 bits because last - first + 1 can exceed int32. The loop counter is 64-bit as
    // well, so n <= last ends even when last is the largest int32.
    const std::int64_t total = std::int64_t{range.last} - range.first + 1;
    steps.Start(static_cast<int>(std::min<std::int64_t>(total, std::numeric_limits<int>::max())));
    TPage::Check(drv.ResetECR());
    TPage::Check(drv.FNBeginReadArchive());
    for (std::int64_t n = range.first; n <= range.last; ++n) {
        if (steps.Stopped()) throw common::EAbort();
        drv.setDocumentNumber(static_cast<vontel::Integer>(n));
        TPage::Check(drv.FNReadArchiveItem());
        steps.Advance();
        steps.Turn();
    }
    drv.setFileName(range.fileName.toStdU16String());
    drv.setFNArchiveType(range.type);
    drv.setMarkingOnly(range.markingOnly);
    TPage::Check(drv.FNSaveArchive());
}

bool ReadNotification(TDriver& drv, std::int32_t& number, std::string& data)
{
    data.clear();
    std::size_t expected = 0;
    vontel::Integer result = 0;
    do {
        result = drv.FNReadNotificationBlock();
        if (result == kNoMoreData) break;
        TPage::Check(result);
        if (data.empty() && drv.DataOffset() != 0) return false;
        // The size is read again with each block, and a negative one counts as 0. A 300-byte
        // notification in blocks of 256 and 44 ends when the second block brings the joined size
        // to 300.
        expected = static_cast<std::size_t>(std::max<vontel::Integer>(drv.NotificationSize(), 0));
        number = drv.NotificationNumber();
        data += vontel::TextToBytes(drv.DataBlock());
        // Blocks past the announced size would run into the next notification.
        if (data.size() > expected)
            throw common::EError(
                common::GetResQ("Уведомление %1: блоки больше объявленного размера").arg(number).toStdString());
    } while (data.size() != expected);
    return result != kNoMoreData;
}

void ReadNotifications(TDriver& drv, TExportSteps& steps, TFNNotificationArchive& archive, std::int32_t first,
                       std::int32_t count, bool all)
{
    steps.Start(0);
    TPage::Check(drv.FNBeginReadNotifications());
    std::int64_t wanted = all ? drv.NotificationCount() : count;
    // Notifications below the first unread one cannot be read: first 5, count 10 and first unread
    // 8 leave 7 wanted.
    if (!all && drv.NotificationNumber() > first) wanted -= std::int64_t{drv.NotificationNumber()} - first;
    // Nothing asked for lies among the unread ones.
    if (wanted <= 0) return;
    // Twice wanted leaves room for ConfirmNotifications, which advances once per notification
    // without a Start of its own.
    steps.Start(static_cast<int>(std::min<std::int64_t>(wanted * 2, std::numeric_limits<int>::max())));
    std::int32_t number = 0;
    std::string data;
    while (ReadNotification(drv, number, data)) {
        // Skipped ones take no step and no stop check. The moved-from data is cleared by the next
        // ReadNotification before it is used again.
        if (!all && number < first) continue;
        archive.Add(number, std::move(data));
        steps.Advance();
        // The count comes before the stop check, so the last wanted notification ends the loop
        // even after stop was pressed.
        if (archive.Notifications().Count() >= wanted) break;
        if (steps.Stopped()) Stopped();
        steps.Turn();
    }
}

void ConfirmNotifications(TDriver& drv, TExportSteps& steps, const TFNNotificationArchive& archive)
{
    const TNotifications& list = archive.Notifications();
    for (int i = 0; i < list.Count(); ++i) {
        drv.setNotificationNumber(list.Items(i)->Number);
        drv.setCheckSum(list.Items(i)->CRC());
        // The call confirms with the number and checksum set just before it. A stop ends the loop
        // only after the current notification is confirmed.
        TPage::Check(drv.FNConfirmNotificationRead());
        steps.Advance();
        if (steps.Stopped()) Stopped();
        steps.Turn();
    }
}

} // namespace quorbin
