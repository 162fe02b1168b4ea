#pragma once
// The driver's side of the marking-code pages: the code set from the memo, item code data sent,
// the check sequence with the measure and quantity of the item as TLV, and the results read back.
#include "MarkingLines.h"
#include "untDriver.h"

#include <QString>

namespace quorbin {

// The memo's code into the driver: hex into BarcodeHex as it is; plain text into BarCode with
// every "<0x1D>" as the byte.
void SetMarkingCode(TDriver& drv, const QString& memoText, bool hex);

// MarkingType, then for a GS1 code SerialNumber (in hex mode the bytes of the hex) and GTIN, for
// the others BarcodeHex or BarCode; then FNSendItemCodeData, whose result is the caller's.
vontel::Integer SendItemCodeData(TDriver& drv, int markingType, const QString& memoText, bool hex, const QString& gtin);

// What the check is told about the item.
struct TMarkingCheckInput {
    int itemStatus = 1;  // 1..4
    int measureUnit = 0; // tag 2108
    bool divisional = false;
    QString quantity, numerator, denominator;
};
// Statuses 2 and 4 carry the measure and the quantity (1 and the fraction 1291 when divisional).
bool CarriesQuantity(int itemStatus);
// The check: ItemStatus, TLVDataHex built from the tags, CheckItemMode 0, the code, then
// FNCheckItemBarcode, each checked call ending the page operation on a non-zero result.
void CheckMarkingCode(TDriver& drv, const TMarkingCheckInput& input, const QString& memoText, bool hex);

TMarkingCheck MarkingCheckOf(TDriver& drv);

} // namespace quorbin
