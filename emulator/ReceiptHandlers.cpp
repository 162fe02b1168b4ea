// Shifts, receipts, corrections, cash in and out and reports under the fiscal storage: the
// documents are numbered and signed, the cash in the drawer follows the payments.
#include "DeviceModel.h"
#include "FNReceipt.h"
#include "FNTagCoding.h"

namespace emu {

namespace {

using vontel::Currency;
using vontel::Integer;
namespace rc = vontel::rc;

// Only an operator password that resolves to this row gets through SysAdminCancelCheck.
constexpr int kSysAdminRow = 30;               // the system administrator's row of the operator table

// Appends straight to the printed lines without flushing delayed lines and without a
// printedFormats entry, so JournalOperation counts every such line as printed on the journal
// ribbon.
void Print(Call& c, std::string line) { c.device.transient().printed.push_back(std::move(line)); }

// A fiscal sign that depends on the device, the document and its sum (FNV-1a over them).
Integer Sign(const DeviceState& s, std::int64_t sum)
{
    // The hash is folded over the serial number, then the decimal text of the document number,
    // then the decimal text of the sum; a change in any of them gives a different sign.
    std::uint32_t h = 2166136261u;
    auto mix = [&h](const std::string& text) {
        for (unsigned char ch : text) {
            h ^= ch;
            h *= 16777619u;
        }
    };
    mix(s.serialNumber);
    mix(std::to_string(s.documentNumber));
    mix(std::to_string(sum));
    return static_cast<Integer>(h);
}

// The next fiscal document: numbered, signed, its number and sign in the answer.
void Document(Call& c, std::int64_t sum)
{
    // The number is advanced before Sign runs, so the sign covers the new document number, the
    // same one put in the answer.
    NextDocumentNumber(c.state);
    c.out.setDocumentNumber(c.state.documentNumber);
    c.out.setFiscalSign(Sign(c.state, sum));
    c.changed();
}

Integer FNOpenSession(Call& c)
{
    // A second open while a shift is already open is refused with NotInMode.
    if (c.state.sessionOpen)
        return rc::NotInMode;
    if (FNClosed(c.state))
        return 0x02; // the storage's fiscal mode is closed
    // Any nonzero code from RegistrationReportOpen is returned unchanged.
    if (const Integer open = RegistrationReportOpen(c))
        return open;
    // sessionNumber counts closed shifts, and an open shift would be numbered one above it, so no
    // shift may open once the counter reaches the maximum.
    if (c.state.sessionNumber >= kMaxSessionNumber)
        return kMemoryFull;
    c.state.sessionOpen = true;
    c.state.sessionOpenedAt = DeviceNow(c.state);
    // Document runs before RecordSessionDocument, so the document number and sign are already the
    // new ones when the shift opening is recorded.
    Document(c, 0);
    RecordSessionDocument(c, true);
    // The counter only rises at close, so the open shift is reported as sessionNumber + 1: after 5
    // closed shifts the opening reports 6, and closing it raises the counter to 6, which the close
    // then reports.
    c.out.setSessionNumber(c.state.sessionNumber + 1);
    Print(c, "ОТКРЫТИЕ СМЕНЫ " + std::to_string(c.state.sessionNumber + 1));
    return rc::Ok;
}

Integer FNCloseSession(Call& c)
{
    if (!c.state.sessionOpen)
        return rc::NotInMode;
    // A shift cannot close over a receipt that is still open.
    if (c.device.transient().receiptOpen)
        return kReceiptOpen;
    if (const Integer open = RegistrationReportOpen(c))
        return open;
    // A state file may hold a session open at the last number: it gets no number to close with.
    if (c.state.sessionNumber >= kMaxSessionNumber)
        return kMemoryFull;
    c.state.sessionOpen = false;
    // The counter is raised before the document and the printed line, so the close reports the
    // same number that the opening reported.
    ++c.state.sessionNumber;
    Document(c, 0);
    RecordSessionDocument(c, false);
    c.out.setSessionNumber(c.state.sessionNumber);
    Print(c, "ЗАКРЫТИЕ СМЕНЫ " + std::to_string(c.state.sessionNumber));
    return rc::Ok;
}

// The open codes: 0 sale, 1 purchase, 2 sale return, 3 purchase return.
int TypeOfOpenCode(Integer code)
{
    // Codes 0..3 map by position: code 1 gives types[1] = 3, code 2 gives 2. Any other code gives
    // 0, which is passed on to OpenFNReceipt.
    constexpr int types[] = {1, 3, 2, 4};
    return code >= 0 && code <= 3 ? types[code] : 0;
}

Integer FNOpenCheckCorrection(Call& c) { return OpenFNReceipt(c, TypeOfOpenCode(c.in.CheckType()), true); }

Integer FNOperation(Call& c)
{
    FNReceiptItem item;
    item.type = c.in.CheckType();
    item.price = c.in.Price();
    item.quantity = c.in.Quantity();
    // Older callers give the sum without enabling it.
    item.sumGiven = c.in.Summ1Enabled() || c.in.Summ1() != 0;
    item.sum = c.in.Summ1();
    // A zero tax, payment type sign or payment item sign counts as not given and takes a default:
    // tax 1, payment type sign 4, payment item sign 1.
    item.tax = c.in.Tax1() == 0 ? 1 : c.in.Tax1();
    item.department = c.in.Department();
    item.paymentTypeSign = c.in.PaymentTypeSign() == 0 ? 4 : c.in.PaymentTypeSign();
    item.paymentItemSign = c.in.PaymentItemSign() == 0 ? 1 : c.in.PaymentItemSign();
    item.name = vontel::TextToBytes(c.in.StringForPrinting());
    item.taxValueGiven = c.in.TaxValueEnabled();
    item.taxValue = c.in.TaxValue();
    item.measureUnit = c.in.MeasureUnit();
    item.divisional = c.in.DivisionalQuantity();
    item.numerator = vontel::ToUtf8(c.in.Numerator());
    item.denominator = vontel::ToUtf8(c.in.Denominator());
    return AddFNReceiptItem(c, item);
}

Integer FNCloseCheckEx(Call& c)
{
    using P = vontel::PropertyId;
    constexpr P sums[16] = {P::Summ1, P::Summ2,  P::Summ3,  P::Summ4,  P::Summ5,  P::Summ6,  P::Summ7,  P::Summ8,
                            P::Summ9, P::Summ10, P::Summ11, P::Summ12, P::Summ13, P::Summ14, P::Summ15, P::Summ16};
    constexpr P taxes[6] = {P::TaxValue1, P::TaxValue2, P::TaxValue3, P::TaxValue4, P::TaxValue5, P::TaxValue6};
    FNReceiptClose close;
    // The sixteen payment sums and six tax values are read by property id in order, so
    // close.sums[k] always comes from Summ(k+1).
    for (int k = 0; k < 16; ++k) close.sums[k] = vontel::ToCurrency(c.in.value(sums[k]));
    for (int k = 0; k < 6; ++k) close.taxes[k] = vontel::ToCurrency(c.in.value(taxes[k]));
    // Whole kopecks; the property carries them as whole units.
    const Currency rounding = c.in.RoundingSumm();
    // A rounding that is not a whole multiple of kCurrencyScale is refused. A whole one is divided
    // down and capped at 1000: 37 × kCurrencyScale gives 37, and 1500 × kCurrencyScale gives 1000.
    if (rounding % vontel::kCurrencyScale != 0) return rc::BadParameters;
    close.roundingKopecks = static_cast<int>(std::min<Currency>(rounding / vontel::kCurrencyScale, 1000));
    close.taxType = c.in.TaxType();
    close.text = vontel::TextToBytes(c.in.StringForPrinting());
    return CloseFNReceipt(c, close);
}

Integer CancelCheck(Call& c)
{
    // Cancelling with no receipt open is refused with NotInMode.
    if (!c.device.transient().receiptOpen)
        return rc::NotInMode;
    CancelFNReceipt(c);
    return rc::Ok;
}

// The system administrator may cancel a receipt that another operator opened.
Integer SysAdminCancelCheck(Call& c)
{
    // The password is resolved to an operator row. Because the handler is registered with
    // Access::Anyone, this comparison decides who may cancel. The same checks as CancelCheck then
    // apply.
    if (OperatorForPassword(c.state, static_cast<std::uint32_t>(c.in.SysAdminPassword())) != kSysAdminRow)
        return rc::WrongPassword;
    return CancelCheck(c);
}

// The tags sent for it (FNBeginCorrectionReceipt) go into the correction receipt.
Integer FNBeginCorrectionReceipt(Call& c)
{
    // A correction can only begin inside an open shift and outside an open receipt.
    if (Integer code = RequireOpenSession(c))
        return code;
    Transient& t = c.device.transient();
    if (t.receiptOpen)
        return kReceiptOpen;
    // Tags are cleared only on the first begin. A repeated begin keeps the tags gathered since
    // then, until BuildCorrection clears them and the flag.
    if (!t.correctionBegun)
        t.documentTags.clear();
    t.correctionBegun = true;
    return rc::Ok;
}

// The inputs that BuildCorrection checks and records. The two build handlers fill it from
// different property layouts.
struct Correction {
    Integer type = 0;      // 1173
    Integer sign = 0;      // 1054
    Integer taxType = 0;   // 1055, 0: none
    Currency total = 0;
    Currency payments[5]{}; // cash, electronic, advance, credit, other
    Currency taxes[6]{};
};

Integer BuildCorrection(Call& c, const Correction& k)
{
    if (Integer code = RequireOpenSession(c))
        return code;
    Transient& t = c.device.transient();
    if (t.receiptOpen)
        return kReceiptOpen;
    // The payments are summed through AmountSum, which throws CounterOverflow instead of wrapping.
    Currency paid = 0;
    for (Currency p : k.payments) {
        if (p < 0)
            return rc::BadParameters;
        paid = AmountSum({paid, p});
    }
    for (Currency tax : k.taxes) {
        if (tax < 0)
            return rc::BadParameters;
    }
    // The tax type must be a single bit from 1 to 32. For 4, 4 & 3 is 0, so it passes. For 6, 6 &
    // 5 is 4, so it fails. 64 fails the range.
    const bool oneBit = k.taxType > 0 && k.taxType <= 32 && (k.taxType & (k.taxType - 1)) == 0;
    // The sign must be 1..4, the type 0 or 1, and the total positive and equal to the paid sum. A
    // tax type of 0 means none and skips the bit test.
    if (k.sign < 1 || k.sign > 4 || (k.type != 0 && k.type != 1) || k.total <= 0 || paid != k.total
        || (k.taxType != 0 && !oneBit))
        return rc::BadParameters;
    const Currency cash = k.payments[0];
    // When money leaves the drawer, only the cash payment has to be covered. The other four
    // payments never touch the drawer.
    if (!CashComesIn(k.sign) && c.state.cashInDrawer < cash)
        return kNotEnoughCash;
    // The result is discarded, and AddFNTotal repeats the same addition once the document is
    // stored.
    AmountSum({FNTotal(c.state, k.sign, 1), k.total}); // refused before anything changes
    AddToDrawer(c.state, CashComesIn(k.sign) ? cash : -cash);
    FNDocument d = NextFNDocument(c, kFNCorrectionReceipt);
    d.fields["OperationType"] = k.sign;
    d.fields["Summ1"] = k.total;
    // Tag 1173 carries the correction type as one byte. Tag 1055 follows as one byte only when a
    // tax type was given.
    std::string tlv = TagRecord(1173, std::string(1, static_cast<char>(k.type)));
    if (k.taxType != 0)
        tlv += TagRecord(1055, std::string(1, static_cast<char>(k.taxType)));
    // Tags sent after FNBeginCorrectionReceipt go after 1173 and 1055 and before the payments.
    for (const std::string& tag : t.documentTags)
        tlv += tag;
    constexpr int paymentTags[5] = {1031, 1081, 1215, 1216, 1217};
    // All five payment tags are written, zero amounts included.
    for (int i = 0; i < 5; ++i)
        tlv += TagRecord(paymentTags[i], AmountVLN(k.payments[i]));
    // Unlike the payments, only nonzero taxes are written. Tax i goes to tag 1102 + i, so taxes[2]
    // becomes tag 1104.
    for (int i = 0; i < 6; ++i) {
        if (k.taxes[i] != 0)
            tlv += TagRecord(1102 + i, AmountVLN(k.taxes[i]));
    }
    d.fields["TLV"] = vontel::BytesToText(tlv);
    // The document is stored before the totals are raised and the collected tags are cleared, so a
    // failed build leaves the tags in place for a retry.
    StoreFNDocument(c.state, d);
    AddFNTotal(c.state, k.sign, 1, k.total);
    t.documentTags.clear();
    t.correctionBegun = false;
    c.out.setReceiptNumber(ReceiptsInSession(c.state));
    Print(c, "ЧЕК КОРРЕКЦИИ " + AmountText(k.total));
    Print(c, CalculationSignText(k.sign));
    return rc::Ok;
}

// The payments in Summ1..Summ5; the sign in CalculationSign, or in CheckType when that is not set.
Integer FNBuildCorrectionReceipt(Call& c)
{
    Correction k;
    k.type = c.in.CorrectionType();
    k.sign = c.in.CalculationSign() != 0 ? c.in.CalculationSign() : c.in.CheckType();
    k.taxType = c.in.TaxType();
    const Currency sums[5] = {c.in.Summ1(), c.in.Summ2(), c.in.Summ3(), c.in.Summ4(), c.in.Summ5()};
    for (int i = 0; i < 5; ++i)
        k.payments[i] = sums[i];
    // The total is the sum of the same five payments, so the paid-equals-total check always holds
    // here. An overflow throws in AmountSum first. The taxes stay zero, so no 1102..1107 tags are
    // written.
    k.total = AmountSum({sums[0], sums[1], sums[2], sums[3], sums[4]});
    if (c.in.Tax1() < 0 || c.in.Tax1() > 6)
        return rc::BadParameters;
    return BuildCorrection(c, k);
}

// Summ1 the total, Summ2..Summ6 its payments, Summ7..Summ12 its taxes.
Integer FNBuildCorrectionReceipt2(Call& c)
{
    using P = vontel::PropertyId;
    constexpr P sums[12] = {P::Summ1, P::Summ2, P::Summ3, P::Summ4,  P::Summ5,  P::Summ6,
                            P::Summ7, P::Summ8, P::Summ9, P::Summ10, P::Summ11, P::Summ12};
    Correction k;
    k.type = c.in.CorrectionType();
    k.sign = c.in.CalculationSign();
    k.taxType = c.in.TaxType();
    // The total is given apart from the payments, so BuildCorrection refuses a receipt whose five
    // payments do not add up to it.
    k.total = vontel::ToCurrency(c.in.value(sums[0]));
    for (int i = 0; i < 5; ++i)
        k.payments[i] = vontel::ToCurrency(c.in.value(sums[1 + i]));
    for (int i = 0; i < 6; ++i)
        k.taxes[i] = vontel::ToCurrency(c.in.value(sums[6 + i]));
    return BuildCorrection(c, k);
}

Integer CashMove(Call& c, bool in)
{
    if (Integer code = RequireOpenSession(c))
        return code;
    if (c.device.transient().receiptOpen)
        return kReceiptOpen;
    const Currency sum = c.in.Summ1();
    // Only a positive sum is accepted. A cash-out larger than the drawer holds is refused before
    // anything changes.
    if (sum <= 0)
        return rc::BadParameters;
    if (!in && c.state.cashInDrawer < sum)
        return kNotEnoughCash;
    AddToDrawer(c.state, in ? sum : -sum);
    // The cash document is numbered but not signed, unlike the documents built through Document.
    NextDocumentNumber(c.state);
    c.out.setDocumentNumber(c.state.documentNumber);
    c.changed();
    Print(c, std::string(in ? "ВНЕСЕНИЕ " : "ВЫПЛАТА ") + AmountText(sum));
    return rc::Ok;
}

Integer CashIncome(Call& c) { return CashMove(c, true); }

Integer CashOutcome(Call& c) { return CashMove(c, false); }

Integer PrintReportWithoutCleaning(Call& c)
{
    if (c.device.transient().receiptOpen)
        return kReceiptOpen;
    Print(c, "СУТОЧНЫЙ ОТЧЕТ БЕЗ ГАШЕНИЯ");
    Print(c, "НАЛИЧНОСТЬ В КАССЕ " + AmountText(c.state.cashInDrawer));
    return rc::Ok;
}

// Accepted and does nothing.
Integer OpenDrawer(Call&) { return rc::Ok; }

Integer RepeatDocument(Call& c)
{
    const Integer number = c.in.DocumentNumber();
    // Only numbers from 1 to the last document number are accepted. Only a header line is printed,
    // not the document itself.
    if (number < 1 || number > c.state.documentNumber)
        return rc::BadParameters;
    Print(c, "КОПИЯ ДОКУМЕНТА " + std::to_string(number));
    return rc::Ok;
}

Integer FNBuildCalculationStateReport(Call& c)
{
    if (c.device.transient().receiptOpen)
        return kReceiptOpen;
    // The report is signed over a zero sum.
    Document(c, 0);
    RecordCalculationReport(c);
    Print(c, "ОТЧЕТ О ТЕКУЩЕМ СОСТОЯНИИ РАСЧЕТОВ");
    return rc::Ok;
}

} // namespace

void RegisterReceiptHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::FNOpenSession, FNOpenSession);
    table.add(vontel::MethodId::FNCloseSession, FNCloseSession);
    // The older names of the same shift commands.
    table.add(vontel::MethodId::OpenSession, FNOpenSession);
    // The report with cleaning closes the shift.
    table.add(vontel::MethodId::PrintReportWithCleaning, FNCloseSession);
    table.add(vontel::MethodId::FNOpenCheckCorrection, FNOpenCheckCorrection);
    table.add(vontel::MethodId::FNOperation, FNOperation);
    table.add(vontel::MethodId::FNCloseCheckEx, FNCloseCheckEx);
    table.add(vontel::MethodId::CancelCheck, CancelCheck);
    // Registered with Access::Anyone because the system administrator's password is checked inside
    // the handler.
    table.add(vontel::MethodId::SysAdminCancelCheck, SysAdminCancelCheck, Access::Anyone);
    table.add(vontel::MethodId::FNBuildCorrectionReceipt, FNBuildCorrectionReceipt);
    table.add(vontel::MethodId::FNBeginCorrectionReceipt, FNBeginCorrectionReceipt);
    table.add(vontel::MethodId::FNBuildCorrectionReceipt2, FNBuildCorrectionReceipt2);
    table.add(vontel::MethodId::CashIncome, CashIncome);
    table.add(vontel::MethodId::CashOutcome, CashOutcome);
    table.add(vontel::MethodId::PrintReportWithoutCleaning, PrintReportWithoutCleaning);
    table.add(vontel::MethodId::OpenDrawer, OpenDrawer);
    table.add(vontel::MethodId::RepeatDocument, RepeatDocument);
    table.add(vontel::MethodId::FNBuildCalculationStateReport, FNBuildCalculationStateReport);
}

} // namespace emu
