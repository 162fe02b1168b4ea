/*
 * Generates the test-receipt load on a driver. Run checks the cycling choices, locks the port,
 * cancels an open receipt when the mode reads 8 and waits for printing, then calls Shift once per
 * day. Shift runs Receipt for each receipt; Receipt adds items through Item, sets the payment
 * through Payment and closes the receipt. Busy answers are retried through TBusyRetry, and any
 * other non-zero code ends the run by EAbort. Run sets FParams, FState and FDocumentNumber, which
 * the steps share, and every random choice draws from the one seeded FRandom.
 */
#include "LoadTest.h"

#include "EError.h"
#include "QtText.h"
#include "ResultCodes.h"

#include <QString>

#include <cmath>

namespace quorbin {

namespace {

constexpr std::size_t kNameLimit = 128;
// Bar codes are drawn below this number.
constexpr int kBarcodeBound = 0x499602D2;
// The register is still writing the previous close.
constexpr vontel::Integer kCloseBusy = 0x32;

} // namespace

int GetCycleValue(int i, int n)
{
    // Example: n = 3 gives 1, 2, 3, 1, 2 for i = 1..5, since i = 5 gives (4 % 3) + 1 = 2. n must
    // be at least 1, which CheckCycleChoices ensures for every cycled field.
    return ((i - 1) % n) + 1;
}

int CheckTypeToOldType(int receiptType)
{
    // Maps 2 to 2, 3 to 1 and 4 to 3; type 1 and any other value give 0.
    switch (receiptType) {
    case 2: return 2;
    case 3: return 1;
    case 4: return 3;
    default: return 0;
    }
}

std::u16string PositionText(int k, const std::u16string& name, bool addNumber)
{
    std::u16string text = name;
    if (addNumber) {
        const std::string number = std::to_string(k) + " ";
        // The number's digits are ASCII, so each byte widens to the same char16_t value.
        text = std::u16string(number.begin(), number.end()) + name;
    }
    // The cut counts UTF-16 code units and comes after the number is prefixed, so a long name
    // loses its tail, not its number.
    if (text.size() > kNameLimit) text.resize(kNameLimit);
    return text;
}

namespace {

// The list index + 1 of the selected tax system (the highest bit set), 0 when none is selected.
int TaxSystemCount(std::uint8_t sno)
{
    int count = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (sno & (1 << bit)) count = bit + 1;
    return count;
}

void RefuseEmptyCycle(const char* field)
{
    throw common::EError(
        common::GetResQ("Перебор невозможен: в поле \"%1\" нет значений").arg(common::GetResQ(field)).toStdString());
}

} // namespace

int CycleTaxSystem(int r, std::uint8_t sno)
{
    // With sno = 0b100 the count is 3, so receipts 1, 2, 3, 4 get the masks 1, 2, 4, 1.
    return 1 << (GetCycleValue(r, TaxSystemCount(sno)) - 1);
}

void CheckCycleChoices(const TTestReceiptParams& p)
{
    // Each cycled field uses its own value as the cycle length, so a zero or negative value, or an
    // empty SNO mask, would leave nothing to step through. The check runs before any port or
    // driver call.
    if (p.DepartmentApplyType == atCycle && p.Department <= 0) RefuseEmptyCycle("Отдел:");
    if (p.SNOApplyType == atCycle && TaxSystemCount(p.SNO) == 0) RefuseEmptyCycle("СНО:");
    if (p.ReceiptTypeApplyType == atCycle && p.ReceiptType <= 0) RefuseEmptyCycle("Тип чека:");
    if (p.PaymentApplyType == atCycle && p.PaymentType <= 0) RefuseEmptyCycle("Тип оплаты:");
    if (p.TaxApplyType == atCycle && p.Tax <= 0) RefuseEmptyCycle("НДС:");
}

TLoadTestEnabled LoadTestEnabling(const TLoadTestChoices& c)
{
    // A control is enabled unless its value is random. The day count also needs CloseDay, and the
    // unlimited box depends on CloseDay alone.
    TLoadTestEnabled e;
    e.ReceiptType = c.ReceiptTypeApplyType != atRandom;
    e.Department = c.DepartmentApplyType != atRandom;
    e.SNO = c.SNOApplyType != atRandom;
    e.PaymentType = c.PaymentApplyType != atRandom;
    e.Tax = c.TaxApplyType != atRandom;
    e.Quantity = !c.RandomQuantity;
    e.Price = !c.RandomPrice;
    e.OperationCount = !c.RandomOperationCount;
    e.ReceiptCount = !c.RandomReceiptCount;
    e.DayCount = c.CloseDay && !c.UnlimitedDayCount;
    e.UnlimitedDayCount = c.CloseDay;
    return e;
}

TLoadTest::TLoadTest(vontel::Vontel& drv, std::uint32_t seed, Hooks hooks)
    : FDrv(drv)
    , FRandom(seed)
    , FHooks(std::move(hooks))
{
}

int TLoadTest::Random(int n)
{
    // n must be at least 1, because the range is 0..n - 1.
    return std::uniform_int_distribution<int>(0, n - 1)(FRandom);
}

double TLoadTest::RandomReal()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(FRandom);
}

void TLoadTest::CheckStop()
{
    // Called per day, per shift and per item, so a stop is seen between driver calls, not inside
    // them.
    if (FHooks.Stopped && FHooks.Stopped()) throw common::EAbort();
}

void TLoadTest::Check(vontel::Integer code)
{
    // Every non-zero answer ends the run as silently as a stop; busy codes are already absorbed by
    // Retry.
    if (code != 0) throw common::EAbort();
}

vontel::Integer TLoadTest::Retry(const char* method, vontel::Integer busy, vontel::Integer (vontel::Vontel::*call)())
{
    // The member pointer is bound to FDrv inside a lambda, so TBusyRetry can call it without
    // knowing the driver type.
    return TBusyRetry::Run(method, busy, [this, call] { return (FDrv.*call)(); }, FHooks.Pause, FHooks.RetryLimit);
}

void TLoadTest::Run(const TTestReceiptParams& params)
{
    CheckCycleChoices(params);
    FParams = params;
    FState = {};
    // Without CloseDay the run is exactly one shift, and the day-count settings are ignored.
    int limit = 1;
    bool unlimited = false;
    if (FParams.CloseDay) {
        limit = FParams.DayCount;
        unlimited = FParams.UnlimitedDayCount;
    }
    struct Unlock {
        vontel::Vontel& drv;
        ~Unlock() { drv.UnlockPort(); }
    };
    // The guard is built right after LockPort and before its result is checked, so UnlockPort runs
    // on every exit, even when LockPort itself failed.
    const vontel::Integer locked = FDrv.LockPort();
    const Unlock unlock{FDrv};
    Check(locked);
    Check(FDrv.GetECRStatus());
    if (FDrv.ECRMode() == 8) Check(FDrv.SysAdminCancelCheck());
    Check(FDrv.WaitForPrinting());
    if (FParams.RequestDocumentStatus) {
        Check(FDrv.FNGetStatus());
        // Seeds the counter that each close then advances by one.
        FDocumentNumber = FDrv.DocumentNumber();
    }
    // The unlimited loop ends only by an exception, such as a stop or a failed answer.
    while (unlimited || FState.DayCount < limit) {
        CheckStop();
        Shift();
        ++FState.DayCount;
    }
}

void TLoadTest::Shift()
{
    CheckStop();
    // A random count gives 1 to 100 receipts per shift.
    const int count = FParams.RandomReceiptCount ? 1 + Random(100) : FParams.ReceiptCount;
    for (int r = 1; r <= count; ++r) {
        // Cycling uses the receipt index: with ReceiptType 3, receipts 1 to 4 get types 1, 2, 3,
        // 1.
        int type = FParams.ReceiptType;
        if (FParams.ReceiptTypeApplyType == atRandom)
            type = RandomReceiptType();
        else if (FParams.ReceiptTypeApplyType == atCycle)
            type = GetCycleValue(r, FParams.ReceiptType);
        Receipt(r, type);
        ++FState.RecCount;
        if (FHooks.Progress) FHooks.Progress(FState);
    }
    if (FParams.CloseDay) {
        // The day report is retried while the previous document still prints, and it advances the
        // document counter as well.
        Check(Retry("PrintReportWithCleaning", vontel::rc::PrintingPrevious, &vontel::Vontel::PrintReportWithCleaning));
        ++FDocumentNumber;
    }
    Check(FDrv.WaitForPrinting());
}

void TLoadTest::Receipt(int r, int type)
{
    // Opens with the older type code; Item later sets the newer type on each operation.
    FDrv.setCheckType(CheckTypeToOldType(type));
    Check(FDrv.OpenCheck());
    const int count = FParams.RandomOperationCount ? 1 + Random(20) : FParams.OperationCount;
    for (int k = 1; k <= count; ++k) {
        CheckStop();
        Item(k, r, type);
    }
    const QString title = QString::asprintf("%s #%d ", common::GetResQ("Чек").toUtf8().constData(), r);
    FDrv.setStringForPrinting(title.toStdU16String());
    Check(Retry("CheckSubTotal", vontel::rc::PrintingPrevious, &vontel::Vontel::CheckSubTotal));
    // The subtotal read back as Summ1 becomes the whole payment of one type, so the receipt is
    // paid exactly.
    Payment(r, FDrv.Summ1());
    // Clearing these after Payment keeps values set by Item, such as Tax1, out of the close.
    FDrv.setTax1(0);
    FDrv.setTax2(0);
    FDrv.setTax3(0);
    FDrv.setTax4(0);
    FDrv.setRoundingSumm(0);
    FDrv.setTaxValue1(0);
    FDrv.setTaxValue2(0);
    FDrv.setTaxValue3(0);
    FDrv.setTaxValue4(0);
    FDrv.setTaxValue5(0);
    FDrv.setTaxValue6(0);
    FDrv.setDiscountOnCheck(0);
    // A random draw picks one of the masks 1, 2, 4, 8 or 16.
    int taxType = FParams.SNO;
    if (FParams.SNOApplyType == atRandom)
        taxType = RandomTaxSystem();
    else if (FParams.SNOApplyType == atCycle)
        taxType = CycleTaxSystem(r, FParams.SNO);
    FDrv.setTaxType(taxType);
    // The close is retried on its own busy code, which the register gives while the previous close
    // is still being written.
    Check(Retry("FNCloseCheckEx", kCloseBusy, &vontel::Vontel::FNCloseCheckEx));
    // The closed receipt is looked up by the counted number, and then the exchange status is read.
    if (FParams.RequestDocumentStatus) {
        ++FDocumentNumber;
        FDrv.setDocumentNumber(FDocumentNumber);
        Check(FDrv.FNFindDocument());
        Check(FDrv.FNGetInfoExchangeStatus());
    }
    Check(FDrv.WaitForPrinting());
}

void TLoadTest::Payment(int r, vontel::Currency total)
{
    // By name: calls through an array of member pointers trip the bounds check of the sanitizer build.
    for (int k = 1; k <= 16; ++k) FDrv.set("Summ" + std::to_string(k), vontel::Currency{0});
    // When ExactPaymentType is set, it is read again for each receipt, so a change on the page
    // takes effect during the run. A random draw gives 1 to 16.
    int p = FParams.PaymentType;
    if (FParams.PaymentApplyType == atExact && FHooks.ExactPaymentType)
        p = FHooks.ExactPaymentType();
    else if (FParams.PaymentApplyType == atRandom)
        p = 1 + Random(16);
    else if (FParams.PaymentApplyType == atCycle)
        p = GetCycleValue(r, FParams.PaymentType);
    // A type outside 1..16 leaves every sum at zero after the reset above.
    if (p >= 1 && p <= 16) FDrv.set("Summ" + std::to_string(p), total);
}

void TLoadTest::Item(int k, int r, int type)
{
    vontel::Currency price = FParams.Price;
    // A random price falls in [1, 1001) and is rounded to four decimals: a draw of 0.12345678
    // gives 124.45678, then 124.4568.
    if (FParams.RandomPrice) price = vontel::CurrencyFromDouble(std::round((RandomReal() * 1000 + 1) * 10000) / 10000);
    // A random quantity falls in [1, 11).
    const double quantity = FParams.RandomQuantity ? RandomReal() * 10 + 1 : FParams.Quantity;
    FDrv.setPrice(price);
    FDrv.setQuantity(quantity);
    int department = FParams.Department;
    if (FParams.DepartmentApplyType == atRandom)
        department = Random(16);
    else if (FParams.DepartmentApplyType == atCycle)
        department = GetCycleValue(r, FParams.Department);
    FDrv.setDepartment(department);
    int tax = FParams.Tax;
    if (FParams.TaxApplyType == atRandom)
        tax = 1 + Random(6);
    else if (FParams.TaxApplyType == atCycle)
        tax = GetCycleValue(r, FParams.Tax);
    FDrv.setTax1(tax);
    FDrv.setTax2(0);
    FDrv.setTax3(0);
    FDrv.setTax4(0);
    FDrv.setSumm1(0);
    FDrv.setSumm2(0);
    // Each item gets a new random bar code drawn below kBarcodeBound.
    const std::string barcode = std::to_string(Random(kBarcodeBound));
    FDrv.setBarCode(std::u16string(barcode.begin(), barcode.end()));
    FDrv.setSumm1Enabled(false);
    FDrv.setTaxValueEnabled(false);
    FDrv.setCheckType(type);
    FDrv.setStringForPrinting(PositionText(k, FParams.PositionName, FParams.PositionAddNumber));
    FDrv.setPaymentTypeSign(1);
    FDrv.setPaymentItemSign(4);
    // Step runs only after a successful operation and may throw to end the run.
    Check(Retry("FNOperation", vontel::rc::PrintingPrevious, &vontel::Vontel::FNOperation));
    if (FHooks.Step) FHooks.Step();
}

} // namespace quorbin
