/*
 * Sends the receipt attribute tags through the driver. Structured tags open with BeginSTLVTag,
 * collect one Add call per enabled field, and close with SendSTLVTag under the same tag number.
 * The item-bound texts instead go one by one with SendTagStrOperation.
 */
#include "FNAttributeSends.h"

#include "EError.h"
#include "NumberKeys.h"
#include "QtText.h"

namespace quorbin {

namespace {

vontel::Text Text(const QString& s) { return s.toStdU16String(); }

} // namespace

vontel::Date DriverDate(QDate date)
{
    return vontel::DateFromParts(date.year(), date.month(), date.day());
}

vontel::Date DriverDateTime(QDate date, QTime time)
{
    return vontel::DateFromParts(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

void SendStructuredTexts(TDriver& drv, int tag, std::span<const TTagText> fields)
{
    drv.BeginSTLVTag(tag);
    for (const TTagText& f : fields) {
        // A disabled field is skipped, but the structure is still begun and sent even when every
        // field is disabled.
        if (f.enabled) drv.AddTagStr(f.tag, Text(f.value));
    }
    drv.SendSTLVTag(tag);
}

void SendTextsOperation(TDriver& drv, std::span<const TTagText> fields)
{
    for (const TTagText& f : fields) {
        if (f.enabled) drv.SendTagStrOperation(f.tag, Text(f.value));
    }
}

void SendOperationRequisite(TDriver& drv, const TOperationRequisite& r)
{
    // This stays 0 and goes unused when the identifier is disabled.
    std::uint8_t id = 0;
    if (r.idEnabled) {
        // The identifier is one byte: a larger number would go out cut to its low byte.
        const std::int32_t value = IntOfText(r.id);
        // The check runs before BeginSTLVTag, so "256" or "-1" throws with nothing sent.
        if (value < 0 || value > 255)
            throw common::EError(common::GetRes("Некорректное значение в поле") + " \"" + common::GetRes("Ид. операции") + "\"");
        id = static_cast<std::uint8_t>(value);
    }
    drv.BeginSTLVTag(1270);
    // The children go in the order 1271, 1272, 1273, each only if its box is enabled.
    if (r.idEnabled) drv.AddTagByte(1271, id);
    if (r.dataEnabled) drv.AddTagStr(1272, Text(r.data));
    if (r.dateTimeEnabled) drv.AddTagUnixTime(1273, DriverDateTime(r.dateTime.date(), r.dateTime.time()));
    drv.SendSTLVTag(1270);
}

void SendCorrectionData(TDriver& drv, int correctionType, const QString& reason, const QString& docNumber, QDate date)
{
    // The correction type goes as an integer tag of type 0 through FNSendTag, and its result is
    // checked before the three string and date tags follow.
    drv.setTagNumber(1173);
    drv.setTagType(0);
    drv.setTagValueInt(correctionType);
    TDriver::Check(drv.FNSendTag());
    drv.SendTagStr(1177, Text(reason));
    drv.SendTagStr(1179, Text(docNumber));
    drv.SendTagUnixTime(1178, DriverDate(date));
}

} // namespace quorbin
