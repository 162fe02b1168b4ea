/*
 * Builds the test slip through the driver, one step at a time. Each step sets the driver's
 * properties, calls one slip method and passes its result to TDriver::Check. It then moves the
 * first line of the next block and waits for printing before the next step starts. AdvanceBlock
 * adds to the value the driver currently holds, so the moves build on one another in call order.
 */
#include "SlipDocument.h"

#include "QtText.h"

namespace quorbin {

namespace {

void WaitForPrinting(TDriver& drv)
{
    TDriver::Check(drv.WaitForPrinting());
}

void NoTaxes(TDriver& drv)
{
    drv.setTax1(0);
    drv.setTax2(0);
    drv.setTax3(0);
    drv.setTax4(0);
}

// Roubles and kopecks as the driver's amount.
constexpr vontel::Currency Amount(long long roubles, int kopecks)
{
    // The kopecks total is scaled by a hundredth of kCurrencyScale. For example, with a scale of
    // 10000, Amount(14, 50) gives 1450 × 100 = 145000.
    return (roubles * 100 + kopecks) * (vontel::kCurrencyScale / 100);
}

// 14.50 off or on, the block moved by the lines the step took.
void DiscountOrCharge(TDriver& drv, vontel::Integer (vontel::Vontel::*step)())
{
    drv.setSumm1(Amount(14, 50));
    NoTaxes(drv);
    drv.setStringForPrinting({});
    // The step is a pointer to member, so this one body serves both the discount and the charge.
    // The block moves by StringQuantityInOperation, which is read only after the step's result has
    // gone through Check.
    TDriver::Check((drv.*step)());
    AdvanceBlock(drv, drv.StringQuantityInOperation());
    WaitForPrinting(drv);
}

} // namespace

void AdvanceBlock(TDriver& drv, vontel::Integer lines)
{
    drv.setOperationBlockFirstString(drv.OperationBlockFirstString() + lines);
}

void PrintTestSlip(TDriver& drv)
{
    WaitForPrinting(drv);
    TDriver::Check(drv.ClearSlipDocumentBuffer());
    // The slip's texts are the same in every language: the device prints them as they are.
    for (int line = 1; line <= 2; ++line) {
        drv.setStringNumber(line);
        drv.setStringForPrinting(QString::fromUtf8("Строка %1").arg(line).toStdU16String());
        drv.FillSlipDocumentWithUnfiscalInfo(); // the buffer's lines are not the point of the test
    }
    drv.setCheckType(0);
    drv.setCopyType(0);
    drv.setNumberOfCopies(0);
    drv.setCopyOffset1(0);
    drv.setCopyOffset2(0);
    drv.setCopyOffset3(0);
    drv.setCopyOffset4(0);
    drv.setCopyOffset5(0);
    TDriver::Check(drv.OpenStandardFiscalSlipDocument());
    // After the open, the first line moves on from where the driver holds it by a value read from
    // the device's table, plus 3.
    drv.setOperationBlockFirstString(drv.ReadTableDef(12, 1, 6, 6) + drv.OperationBlockFirstString() + 3);
    WaitForPrinting(drv);

    drv.setQuantity(1.25);
    drv.setPrice(Amount(127, 34));
    drv.setDepartment(1);
    NoTaxes(drv);
    drv.setStringForPrinting(QString::fromUtf8("Строка для печати").toStdU16String());
    TDriver::Check(drv.StandardRegistrationOnSlipDocument());
    // The registration block moves by a value read from another table field, with nothing added.
    drv.setOperationBlockFirstString(drv.ReadTableDef(13, 1, 2, 3) + drv.OperationBlockFirstString());
    WaitForPrinting(drv);

    DiscountOrCharge(drv, &TDriver::StandardDiscountOnSlipDocument);
    DiscountOrCharge(drv, &TDriver::StandardChargeOnSlipDocument);

    drv.setSumm1(Amount(1235, 0));
    drv.setSumm2(0);
    drv.setSumm3(0);
    drv.setSumm4(0);
    drv.setDiscountOnCheck(2.35);
    NoTaxes(drv);
    drv.setStringForPrinting({});
    TDriver::Check(drv.StandardCloseCheckOnSlipDocument());
    WaitForPrinting(drv);

    drv.setIsClearUnfiscalInfo(true);
    drv.setInfoType(2);
    TDriver::Check(drv.PrintSlipDocument());
    WaitForPrinting(drv);
}

} // namespace quorbin
