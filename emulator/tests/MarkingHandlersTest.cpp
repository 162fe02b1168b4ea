// The virtual register's marking codes through the driver: the kinds of code it recognises, the
// local and the scripted server check, accepting and declining, the work and exchange statuses,
// clearing, and the notification a receipt with an accepted code leaves when it closes.
#include "FNStorage.h"
#include "MarkingCodes.h"
#include "NotificationCrc.h"
#include "Registry.h"
#include "VirtualRegister.h"
#include "Vontel.h"
#include "VontelTesting.h"

#include <gtest/gtest.h>

using namespace vontel;

namespace {

// The ASCII group separator character, which joins the segments of the composite codes below.
const std::string kGS = "\x1D";
// The shared head of the composite codes below: digits after "01" and thirteen letters after "21".
// On its own it is also a case of its own, a code with no check segment.
const std::string kSerial = "0104600000000008" "21" "ABCDEFGHIJKLM";
// Differs from kCode44 only in the length of the "92" segment, 88 characters against 44.
// Recognition tells them apart by that length alone: MarkingTypeEx is 0 against 3 and MarkingType2
// is 2 against 4.
const std::string kCode88 = kSerial + kGS + "91" + "EE10" + kGS + "92" + std::string(88, 'k');
const std::string kCode44 = kSerial + kGS + "91" + "EE10" + kGS + "92" + std::string(44, 'k');
// A seven-letter serial and a four-character "93" segment, with no "91" segment. It is recognised
// with local error 1 and local result 0.
const std::string kTobacco = "0104600000000008" "21" "ABCDEFG" + kGS + "93" + "abcd";

// Each test gets a fresh driver object and the isolated state its base class sets up. It reaches
// the register behind the driver through device().
class Marking : public vontel::testing::IsolatedState {
protected:
    // Opens the register by the port name COM1. Script and the notification checks read and write
    // its state through the returned pointer.
    std::shared_ptr<emu::VirtualRegister> device() { return emu::OpenVirtualRegister("COM1"); }
    // Stores plan as the "km.server" value. Each following check takes the next
    // semicolon-separated entry, and once every entry is used the server answers from the local
    // result.
    void Script(const std::string& plan)
    {
        device()->Update([&](emu::DeviceState& s) { s.values["km.server"] = FromUtf8(plan); });
    }
    // Runs one check of code with an item status (1 unless given) and TLV records in hex (none
    // unless given), always in check mode 0. It returns only the driver's result code; the outcome
    // is read afterwards from the driver's properties.
    Integer CheckCode(const std::string& code, Integer status = 1, const std::string& tlvHex = "")
    {
        drv.setItemStatus(status);
        drv.setTLVDataHex(FromUtf8(tlvHex));
        drv.setCheckItemMode(0);
        drv.setBarCode(BytesToText(code));
        return drv.FNCheckItemBarcode();
    }
    // Registers one sale of a single item at 100 currency units, scaled by kCurrencyScale, with no
    // tax, in department 1. Check type 1 is set each time, so the helper works whatever the driver
    // was set to before.
    void SellOneItem()
    {
        drv.setCheckType(1);
        drv.setQuantity(1);
        drv.setPrice(100 * kCurrencyScale);
        drv.setSumm1(0);
        drv.setTax1(0);
        drv.setDepartment(1);
        drv.setStringForPrinting(FromUtf8("Товар"));
        ASSERT_EQ(drv.FNOperation(), 0);
    }
    Vontel drv;
};

// Tests recognition alone: every row must send with result 0, even "bad", and the row's properties
// then tell what kind of code was seen. The numbers are the driver's own codes and are only
// compared.
TEST_F(Marking, RecognisesTheKindsOfCode)
{
    struct Case {
        std::string code;
        int type, typeEx, type2, localError, localResult;
    };
    const Case cases[] = {
        {kCode88, 17485, 0, 2, 0, 3},
        {kCode44, 17485, 3, 4, 0, 3},
        {kTobacco, 17485, 2, 5, 1, 0},
        {kSerial, 17485, -1, 1, 1, 0},                                      // no check code
        {kSerial + kGS + "92" + std::string(10, 'k'), 17485, -1, 0, 3, 0}, // key id and check code wrong
        {"46000000", 17672, -1, 0, 1, 0},
        {"4600000000008", 17677, -1, 0, 1, 0},
        {"04600000000008", 18702, -1, 0, 1, 0},
        {"RU-123456-ABCDEF1234", 21062, -1, 0, 1, 0},
        {std::string(68, 'A'), 50452, -1, 0, 1, 0},
        {std::string(150, 'A'), 50462, -1, 0, 1, 0},
        {"bad", 0, -1, 0, 1, -1},
    };
    // One driver serves every row, so each row's values must come from its own sending and none
    // from the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        drv.setBarCode(BytesToText(c.code));
        ASSERT_EQ(drv.FNSendItemBarcode(), 0);
        EXPECT_EQ(drv.MarkingType(), c.type);
        EXPECT_EQ(drv.MarkingTypeEx(), c.typeEx);
        EXPECT_EQ(drv.MarkingType2(), c.type2);
        EXPECT_EQ(drv.CheckItemLocalError(), c.localError);
        EXPECT_EQ(drv.CheckItemLocalResult(), c.localResult);
        EXPECT_EQ(drv.KMServerErrorCode(), -1); // recognition asks no server
    }
}

TEST_F(Marking, CodeGivenInHexIsTheSameCode)
{
    // The expected type is the one the "46000000" row of the table expects, since the hex form
    // must give the same code.
    drv.setBarcodeHex(FromUtf8("34 36 30 30 30 30 30 30"));
    ASSERT_EQ(drv.FNSendItemBarcode(), 0);
    EXPECT_EQ(drv.MarkingType(), 17672);
}

TEST_F(Marking, ServerAnswersAsScriptedThenFromTheLocalCheck)
{
    // Three entries in order. "32 5" gives server error 32 and status 5; "255" gives error 255
    // with the status the local check found; "answer 7" gives error 0 and status 7.
    Script("32 5;255;answer 7");
    ASSERT_EQ(CheckCode(kCode88), 0);
    EXPECT_EQ(drv.KMServerErrorCode(), 32);
    EXPECT_EQ(drv.KMServerCheckingStatus(), 5);
    ASSERT_EQ(CheckCode(kCode88), 0);
    EXPECT_EQ(drv.KMServerErrorCode(), 255);
    EXPECT_EQ(drv.KMServerCheckingStatus(), 3); // what the storage found itself
    ASSERT_EQ(CheckCode(kCode88), 0);
    EXPECT_EQ(drv.KMServerErrorCode(), 0);
    EXPECT_EQ(drv.KMServerCheckingStatus(), 7);
    ASSERT_EQ(CheckCode(kCode88), 0); // the script is used up
    EXPECT_EQ(drv.KMServerErrorCode(), 0);
    // With no entry left the status is 15, and the TLV data the driver returns holds the records
    // compared next.
    EXPECT_EQ(drv.KMServerCheckingStatus(), 15);
    EXPECT_EQ(ToUtf8(drv.TLVDataHex()), "39 08 01 00 00 3A 08 01 00 0F");
    ASSERT_EQ(CheckCode("bad"), 0);
    EXPECT_EQ(drv.KMServerCheckingStatus(), 5); // checked, the key check and the status negative
}

TEST_F(Marking, MeasuredItemsComeWithTheirMeasureAndQuantity)
{
    const std::string measure = "3C 08 01 00 00";
    const std::string quantity = "FF 03 02 00 00 01";
    // Item status 2 is refused with 51, both with no TLV data and with only the measure record.
    // Status 4 passes once the measure and the quantity records are both given.
    EXPECT_EQ(CheckCode(kCode88, 2), 51);
    EXPECT_EQ(CheckCode(kCode88, 2, measure), 51);
    EXPECT_EQ(CheckCode(kCode88, 4, measure + " " + quantity), 0);
    EXPECT_EQ(CheckCode(kCode88, 2, measure + " FF 03 09 00"), 51); // a record cut short
    EXPECT_EQ(CheckCode(kCode88, 1), 0);
    EXPECT_EQ(CheckCode(kCode88, 5), 51);
    // Mode 1 runs with the inputs the last CheckCode left, item status 5 among them, and must also
    // give 51.
    drv.setCheckItemMode(1);
    EXPECT_EQ(drv.FNCheckItemBarcode(), 51);
}

TEST_F(Marking, AcceptOrDeclineEndTheCheck)
{
    // With no code checked, accepting and declining both return 115, and MCCheckStatus then reads
    // 1.
    EXPECT_EQ(drv.FNAcceptMakringCode(), 115);
    EXPECT_EQ(drv.FNDeclineMarkingCode(), 115);
    ASSERT_EQ(drv.FNGetMarkingCodeWorkStatus(), 0);
    EXPECT_EQ(drv.MCCheckStatus(), 1);
    drv.setBarCode(BytesToText(kCode88));
    // Sending a code without the server check moves MCCheckStatus from 1 to 2. A full check below
    // moves it to 4.
    ASSERT_EQ(drv.FNSendItemBarcode(), 0);
    ASSERT_EQ(drv.FNGetMarkingCodeWorkStatus(), 0);
    EXPECT_EQ(drv.MCCheckStatus(), 2);

    Script("answer 13");
    ASSERT_EQ(CheckCode(kCode88), 0);
    ASSERT_EQ(drv.FNGetMarkingCodeWorkStatus(), 0);
    EXPECT_EQ(drv.MCCheckStatus(), 4);
    EXPECT_EQ(drv.MCCommandFlags(), 7);
    // Declining ends the check but leaves the server's answer readable. Afterwards nothing is left
    // to accept, so accepting returns 115 again.
    ASSERT_EQ(drv.FNDeclineMarkingCode(), 0);
    EXPECT_EQ(drv.KMServerCheckingStatus(), 13);
    EXPECT_EQ(drv.FNAcceptMakringCode(), 115);

    ASSERT_EQ(CheckCode(kCode88), 0);
    // Two codes are accepted in a row, through FNAcceptMakringCode and then FNAcceptMarkingCode,
    // and each must return 0. Both results are saved, so the saved count becomes 2 and the
    // notification status 1.
    ASSERT_EQ(drv.FNAcceptMakringCode(), 0);
    EXPECT_EQ(drv.KMServerCheckingStatus(), 15);
    ASSERT_EQ(CheckCode(kCode44), 0);
    ASSERT_EQ(drv.FNAcceptMarkingCode(), 0);
    ASSERT_EQ(drv.FNGetMarkingCodeWorkStatus(), 0);
    EXPECT_EQ(drv.MCCheckStatus(), 1);
    EXPECT_EQ(drv.MCCheckResultSavedCount(), 2);
    EXPECT_EQ(drv.MCNotificationStatus(), 1);
    EXPECT_EQ(drv.MCRealizationCount(), 0); // no receipt yet

    // Clearing outside a receipt returns 0, drops both saved results and resets the notification
    // status to 0. Inside an open receipt it is refused with 0x4A.
    ASSERT_EQ(drv.FNMarkingClearBuffer(), 0);
    ASSERT_EQ(drv.FNGetMarkingCodeWorkStatus(), 0);
    EXPECT_EQ(drv.MCCheckResultSavedCount(), 0);
    EXPECT_EQ(drv.MCNotificationStatus(), 0);
}

TEST_F(Marking, ClosedReceiptWithAnAcceptedCodeLeavesOneNotification)
{
    // Before anything is sold, the exchange status shows no message state, no count and a zero
    // date and time.
    ASSERT_EQ(drv.FNOpenSession(), 0);
    ASSERT_EQ(drv.FNGetKMServerExchangeStatus(), 0);
    EXPECT_EQ(drv.MessageState(), 0);
    EXPECT_EQ(drv.MessageCount(), 0);
    EXPECT_EQ(drv.Date().value + drv.Time().value, 0.0);

    ASSERT_EQ(CheckCode(kCode88), 0);
    ASSERT_EQ(drv.FNAcceptMakringCode(), 0);
    // The sale uses the accepted code: the realization count becomes 1, and bit 4 of the command
    // flags is clear while the receipt is open.
    SellOneItem();
    ASSERT_EQ(drv.FNGetMarkingCodeWorkStatus(), 0);
    EXPECT_EQ(drv.MCRealizationCount(), 1);
    EXPECT_EQ(drv.MCCommandFlags() & 4, 0);
    EXPECT_EQ(drv.FNMarkingClearBuffer(), 0x4A); // not while the receipt is open
    // The first sum pays the full 100 units and the others none, so the receipt closes exactly.
    drv.setSumm1(100 * kCurrencyScale);
    drv.setSumm2(0);
    drv.setSumm3(0);
    drv.setSumm4(0);
    drv.setSumm5(0);
    ASSERT_EQ(drv.FNCloseCheckEx(), 0);
    // Kept for comparison with the notification's byte at offset 8, which must equal this number's
    // low byte.
    const Integer receipt = drv.DocumentNumber();

    ASSERT_EQ(drv.FNGetKMServerExchangeStatus(), 0);
    // Closing left one notification numbered 1 with a nonzero date, and FreeMemorySize is expected
    // to read 1.
    EXPECT_EQ(drv.MessageState(), 2);
    EXPECT_EQ(drv.MessageCount(), 1);
    EXPECT_EQ(drv.MessageNumber(), 1);
    EXPECT_GT(drv.Date().value, 0.0);
    EXPECT_EQ(drv.FreeMemorySize(), 1);
    ASSERT_EQ(drv.FNGetMarkingCodeWorkStatus(), 0);
    // The closed receipt used up the saved results, while the message count stays 1.
    EXPECT_EQ(drv.MCCheckResultSavedCount(), 0);
    EXPECT_EQ(drv.MessageCount(), 1);

    // Reads notification 1 straight from a snapshot of the register's state. Its stored CRC must
    // match one computed over it, and the full text of kCode88 must appear inside.
    const auto notice = emu::FNNotification(device()->Snapshot(), 1);
    ASSERT_TRUE(notice);
    EXPECT_EQ(common::StoredNotificationCRC(*notice), common::NotificationCRC(*notice));
    EXPECT_EQ(static_cast<unsigned char>((*notice)[8]), receipt & 0xFF);
    EXPECT_NE(notice->find(kCode88), std::string::npos);

    // A receipt cancelled sells nothing; one closed without codes leaves no notification either.
    ASSERT_EQ(CheckCode(kCode44), 0);
    ASSERT_EQ(drv.FNAcceptMakringCode(), 0);
    SellOneItem();
    ASSERT_EQ(drv.CancelCheck(), 0);
    SellOneItem();
    drv.setSumm1(100 * kCurrencyScale);
    // Summ2 to Summ5 keep the zeros set for the first receipt, so only Summ1 needs setting.
    ASSERT_EQ(drv.FNCloseCheckEx(), 0);
    // After both later receipts, the register still holds exactly one notification.
    EXPECT_EQ(emu::FNNotificationCount(device()->Snapshot()), 1);

    // Starting to read notifications moves the message state from 2 to 1.
    ASSERT_EQ(drv.FNBeginReadNotifications(), 0);
    ASSERT_EQ(drv.FNGetKMServerExchangeStatus(), 0);
    EXPECT_EQ(drv.MessageState(), 1);
    drv.setNotificationNumber(1);
    // Confirming takes the notification's number and the CRC computed over its bytes. Once
    // confirmed, the state and the current number both return to 0.
    drv.setCheckSum(common::NotificationCRC(*notice));
    ASSERT_EQ(drv.FNConfirmNotificationRead(), 0);
    ASSERT_EQ(drv.FNGetKMServerExchangeStatus(), 0);
    EXPECT_EQ(drv.MessageState(), 0);
    EXPECT_EQ(drv.MessageNumber(), 0);
}

// Code data is given in parts rather than as a scanned code, and each type returns 0 or 51. Type
// 17485 needs a 14-digit GTIN and a non-empty serial; 17672 takes 8 characters but not 7; type 0
// takes 30 characters but not 31; the unlisted type 12345 is refused.
TEST_F(Marking, ItemCodeDataByType)
{
    struct Case {
        int type;
        std::string code, gtin, serial;
        Integer result;
    };
    const Case cases[] = {
        {17485, "", "04600000000008", "ABC", 0},
        {17485, "", "4600000000008", "ABC", 51}, // GTIN of 13 digits
        {17485, "", "04600000000008", "", 51},
        {17672, "46000000", "", "", 0},
        {17672, "4600000", "", "", 51},
        {17677, "4600000000008", "", "", 0},
        {18702, "04600000000008", "", "", 0},
        {21062, "RU-123456-ABCDEF1234", "", "", 0},
        {21062, "RU-12345-ABCDEF12345", "", "", 51},
        {50452, std::string(23, 'A'), "", "", 0},
        {50462, std::string(14, 'A'), "", "", 0},
        {0, std::string(30, 'x'), "", "", 0},
        {0, std::string(31, 'x'), "", "", 51},
        {12345, "46000000", "", "", 51},
    };
    // Every row sets all four inputs, so a GTIN or serial from an earlier row cannot carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        drv.setMarkingType(c.type);
        drv.setBarCode(BytesToText(c.code));
        drv.setGTIN(FromUtf8(c.gtin));
        drv.setSerialNumber(BytesToText(c.serial));
        EXPECT_EQ(drv.FNSendItemCodeData(), c.result);
    }
}

} // namespace
