#pragma once
// The receipt generator of "Тестовые чеки": shifts of receipts of fiscal-storage item operations
// with exact, random or cycling parameters, under the port lock for the whole run. It drives any
// driver object (the page's, a benchmark's over the in-process register) with a seeded random
// source; the page gives it the event-loop turn and the stop ("Прервать") through the hooks.
#include "BusyRetry.h"
#include "Vontel.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace quorbin {

enum TApplyType : int { atExact = 0, atRandom = 1, atCycle = 2 };

struct TTestReceiptParams {
    int ReceiptType = 1;   // 1 приход, 2 возврат прихода, 3 расход, 4 возврат расхода
    int Department = 0;    // 0..15
    int DepartmentApplyType = atExact;
    double Quantity = 1;
    bool RandomQuantity = false;
    vontel::Currency Price = 100 * vontel::kCurrencyScale;
    bool RandomPrice = false;
    int OperationCount = 1;
    bool RandomOperationCount = false;
    int ReceiptCount = 1;
    bool RandomReceiptCount = false;
    bool CloseDay = false;
    int DayCount = 1;
    bool UnlimitedDayCount = false;
    int PaymentApplyType = atExact;
    int PaymentType = 1;   // 1..16
    std::uint8_t SNO = 0;  // 1 << list index of the selected tax system; 0 when none is selected
    int SNOApplyType = atExact;
    std::u16string PositionName = u"Товар";
    bool PositionAddNumber = true;
    int Tax = 1;           // 1..6
    int TaxApplyType = atExact;
    int ReceiptTypeApplyType = atExact;
    // Not a field of the device's receipt: "Запрашивать док. и статус обмена".
    bool RequestDocumentStatus = false;
};

struct TReceiptTestState {
    int DayCount = 0; // shifts completed
    int RecCount = 0; // receipts completed
};

// Step i (1-based) of a sequence cycling through 1..n.
int GetCycleValue(int i, int n);
// A receipt type (1..4) as the older receipt-type code that opens a receipt.
int CheckTypeToOldType(int receiptType);
// The item's text: "<k> <name>" with the number, the name alone without; cut to 128 characters.
std::u16string PositionText(int k, const std::u16string& name, bool addNumber);
// The tax-system mask a cycling run gives receipt r when the list's selection is sno (a mask).
int CycleTaxSystem(int r, std::uint8_t sno);

// EError naming the field when a cycling parameter has nothing to cycle over.
void CheckCycleChoices(const TTestReceiptParams& params);

// Which controls of the page are enabled, from the apply types and boxes.
struct TLoadTestChoices {
    int ReceiptTypeApplyType = atExact, DepartmentApplyType = atExact, SNOApplyType = atExact,
        PaymentApplyType = atExact, TaxApplyType = atExact;
    bool RandomQuantity = false, RandomPrice = false, RandomOperationCount = false, RandomReceiptCount = false;
    bool CloseDay = false, UnlimitedDayCount = false;
};
struct TLoadTestEnabled {
    bool ReceiptType = true, Department = true, SNO = true, PaymentType = true, Tax = true;
    bool Quantity = true, Price = true, OperationCount = true, ReceiptCount = true;
    bool DayCount = false, UnlimitedDayCount = false;
    friend bool operator==(const TLoadTestEnabled&, const TLoadTestEnabled&) = default;
};
TLoadTestEnabled LoadTestEnabling(const TLoadTestChoices& choices);

class TLoadTest {
public:
    struct Hooks {
        // After each item operation: one event-loop turn; throws to end the run (a stop).
        std::function<void()> Step;
        // Whether "Прервать" was pressed; the run then ends silently (EAbort).
        std::function<bool()> Stopped;
        // After each receipt.
        std::function<void(const TReceiptTestState&)> Progress;
        // The retries while the register is busy.
        TBusyRetry::Pause Pause;
        int RetryLimit = TBusyRetry::kDefaultLimit;
        // The exact payment type, read for each receipt (the page's list as it stands then); the
        // parameters' one when unset.
        std::function<int()> ExactPaymentType;
    };

    TLoadTest(vontel::Vontel& drv, std::uint32_t seed, Hooks hooks);

    // The whole run (see the page); UnlockPort in every case once LockPort was called. A non-zero
    // result ends it by EAbort, a stop by EAbort too (or what Step throws), a busy register that
    // stays busy by EError.
    void Run(const TTestReceiptParams& params);

    const TReceiptTestState& State() const { return FState; }
    // A random number from 0 to n - 1; a real number from 0 to 1.
    int Random(int n);
    double RandomReal();
    // One draw of each random choice, as a run makes it.
    int RandomReceiptType() { return 1 + Random(3); }
    int RandomTaxSystem() { return 1 << Random(5); }

private:
    void Shift();
    void Receipt(int r, int type);
    void Item(int k, int r, int type);
    void Payment(int r, vontel::Currency total);
    void CheckStop();
    void Check(vontel::Integer code);
    vontel::Integer Retry(const char* method, vontel::Integer busy, vontel::Integer (vontel::Vontel::*call)());

    vontel::Vontel& FDrv;
    std::mt19937 FRandom;
    Hooks FHooks;
    TTestReceiptParams FParams;
    TReceiptTestState FState;
    std::int32_t FDocumentNumber = 0;
};

} // namespace quorbin
