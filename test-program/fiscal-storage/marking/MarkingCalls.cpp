/*
 * Moves marking-code input from the page into driver properties and reads the results back. The
 * code text always has its line breaks removed first. For a GS1 code it is split into the serial
 * number and the GTIN. The check builds its TLV hex one tag at a time, each converted by the
 * driver, and MarkingCheckOf then gathers the result properties into one TMarkingCheck.
 */
#include "MarkingCalls.h"

#include "BinUtils.h"
#include "FNTagEditor.h"
#include "FieldNumbers.h"
#include "NumberKeys.h"
#include "Page.h"

namespace quorbin {

namespace {

vontel::Text TextOf(const QString& text) { return text.toStdU16String(); }

// The tag set up so far taken as TLV, as hex.
QString TagAsTLV(TDriver& drv)
{
    // GetTagAsTLV turns the current TagNumber, TagType and value into TLV, which is then read from
    // TLVDataHex.
    TPage::Check(drv.GetTagAsTLV());
    return QString::fromStdU16String(drv.TLVDataHex());
}

} // namespace

void SetMarkingCode(TDriver& drv, const QString& memoText, bool hex)
{
    const QString code = CodeOfMemo(memoText);
    // In hex mode the text goes through unchanged, so any markers in it are not turned into bytes.
    if (hex) drv.setBarcodeHex(TextOf(code));
    else drv.setBarCode(TextOf(MarkersToGroupSeparators(code)));
}

vontel::Integer SendItemCodeData(TDriver& drv, int markingType, const QString& memoText, bool hex, const QString& gtin)
{
    const QString code = CodeOfMemo(memoText);
    drv.setMarkingType(markingType);
    if (markingType == kMarkingTypeGS1) {
        // In hex mode the hex text is turned into bytes before it becomes SerialNumber; only the
        // GS1 branch sets a GTIN.
        drv.setSerialNumber(hex ? vontel::BytesToText(common::HexToStr(code.toStdString())) : TextOf(code));
        drv.setGTIN(TextOf(gtin));
    } else if (hex) {
        drv.setBarcodeHex(TextOf(code));
    } else {
        drv.setBarCode(TextOf(code));
    }
    return drv.FNSendItemCodeData();
}

bool CarriesQuantity(int itemStatus) { return itemStatus == 2 || itemStatus == 4; }

void CheckMarkingCode(TDriver& drv, const TMarkingCheckInput& input, const QString& memoText, bool hex)
{
    drv.setItemStatus(input.itemStatus);
    // TagAsTLV overwrites TLVDataHex, so the tags are collected locally. Clearing it first means
    // statuses 1 and 3 send no TLV left from an earlier call.
    drv.setTLVDataHex({});
    if (CarriesQuantity(input.itemStatus)) {
        QString data;
        drv.setTagNumber(2108);
        drv.setTagType(0);
        drv.setTagValueInt(input.measureUnit);
        data += TagAsTLV(drv);
        drv.setTagNumber(1023);
        drv.setTagType(11);
        // A divisional item always reports quantity 1.0 and carries the fraction in tag 1291;
        // otherwise the quantity field is parsed under its label.
        drv.setTagValueFVLND(input.divisional ? 1.0 : FloatOfField(input.quantity, common::GetRes("Количество")));
        data += TagAsTLV(drv);
        if (input.divisional) {
            drv.setTagNumber(1291);
            drv.setTagType(8);
            drv.FNBeginSTLVTag();
            drv.setTagNumber(1293);
            drv.setTagType(3);
            drv.setTagValueVLN(TextOf(input.numerator));
            drv.FNAddTag();
            drv.setTagNumber(1294);
            drv.setTagType(3);
            drv.setTagValueVLN(TextOf(input.denominator));
            drv.FNAddTag();
            // TagNumber and TagType are set back to the composite tag after the inner ones, so
            // TagAsTLV takes the whole 1291 with 1293 and 1294 inside it.
            drv.setTagNumber(1291);
            drv.setTagType(8);
            data += TagAsTLV(drv);
        }
        // Replaces whatever TLVDataHex the tag conversions left with the collected hex of all the
        // tags.
        drv.setTLVDataHex(TextOf(data));
    }
    drv.setCheckItemMode(0);
    SetMarkingCode(drv, memoText, hex);
    TPage::Check(drv.FNCheckItemBarcode());
}

TMarkingCheck MarkingCheckOf(TDriver& drv)
{
    return {drv.CheckItemLocalResult(), drv.CheckItemLocalError(), drv.MarkingType2(), drv.KMServerErrorCode(),
            drv.KMServerCheckingStatus(), QString::fromStdU16String(drv.TLVDataHex())};
}

} // namespace quorbin
