#pragma once
// The sends of "Атрибуты чека" without the window: the structured tags of the customer, the
// operation and the industry requisite, the industry requisite bound to the item, and the
// correction data. A field whose box is cleared is left out.
#include "TDriver.h"

#include <QDateTime>
#include <QString>

#include <span>

namespace quorbin {

struct TTagText {
    int tag;
    bool enabled;
    QString value;
};

// BeginSTLVTag(tag), one string tag per enabled field, SendSTLVTag(tag).
void SendStructuredTexts(TDriver& drv, int tag, std::span<const TTagText> fields);
// Each enabled field alone as a string tag of the current item.
void SendTextsOperation(TDriver& drv, std::span<const TTagText> fields);

struct TOperationRequisite {
    bool idEnabled = true;
    QString id;
    bool dataEnabled = true;
    QString data;
    bool dateTimeEnabled = true;
    QDateTime dateTime;
};
// 1270 with 1271 (a byte), 1272 and 1273 (Unix time). The identifier is read and checked first: a
// text that is no integer raises vontel::ConversionError, one above 255 common::EError naming the
// field, before anything is sent.
void SendOperationRequisite(TDriver& drv, const TOperationRequisite& requisite);

// 1173 the correction type, 1177 the reason, 1179 the document's number, 1178 its date at midnight.
void SendCorrectionData(TDriver& drv, int correctionType, const QString& reason, const QString& docNumber, QDate date);

// The driver's date of a day at 00:00:00 and of a day and a time (milliseconds dropped).
vontel::Date DriverDate(QDate date);
vontel::Date DriverDateTime(QDate date, QTime time);

} // namespace quorbin
