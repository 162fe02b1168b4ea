// Shifts, receipts, corrections, cash in and out and reports under the fiscal storage: the
// documents are numbered and signed, the cash in the drawer follows the payments.
#include "DeviceModel.h"
#include "FNStorage.h"
#include "Handlers.h"
#include "MarkingCodes.h"
#include "VirtualRegister.h"

namespace emu {

namespace {

using vontel::Currency;
using vontel::Integer;
namespace rc = vontel::rc;

// Device codes of this group.
constexpr Integer kPaymentBelowTotal = 0x45;   // payments less than the receipt total
constexpr Integer kNotEnoughCash = 0x46;       // the drawer holds less cash than asked for
constexpr Integer kSessionOver24h = 0x4E;      // the session is open for more than 24 hours
constexpr Integer kReceiptOpen = 0x4A;         // a receipt is open, the command is not allowed
constexpr int kSysAdminRow = 30;               // the system administrator's row of the operator table

std::string Amount(Currency value)
{
    const Currency whole = value / vontel::kCurrencyScale;
    const Currency cents = (value < 0 ? -value : value) % vontel::kCurrencyScale / 100;
    std::string text = std::to_string(whole) + "." + (cents < 10 ? "0" : "") + std::to_string(cents);
    return value < 0 && whole == 0 ? "-" + text : text;
}

void Print(Call& c, std::string line) { c.device.transient().printed.push_back(std::move(line)); }

// A fiscal sign that depends on the device, the document and its sum (FNV-1a over them).
Integer Sign(const DeviceState& s, std::int64_t sum)
{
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
    NextDocumentNumber(c.state);
    c.out.setDocumentNumber(c.state.documentNumber);
    c.out.setFiscalSign(Sign(c.state, sum));
    c.changed();
}

// 0 when a session is open and under 24 hours.
Integer RequireOpenSession(const Call& c)
{
    switch (EcrMode(c.state)) {
    case 2: return rc::Ok;
    case 3: return kSessionOver24h;
    default: return rc::NotInMode;
    }
}

Integer FNOpenSession(Call& c)
{
    if (c.state.sessionOpen)
        return rc::NotInMode;
    if (FNClosed(c.state))
        return 0x02; // the storage's fiscal mode is closed
    c.state.sessionOpen = true;
    c.state.sessionOpenedAt = DeviceNow(c.state);
    Document(c, 0);
    RecordSessionDocument(c, true);
    c.out.setSessionNumber(c.state.sessionNumber + 1);
    Print(c, "ОТКРЫТИЕ СМЕНЫ " + std::to_string(c.state.sessionNumber + 1));
    return rc::Ok;
}

Integer FNCloseSession(Call& c)
{
    if (!c.state.sessionOpen)
        return rc::NotInMode;
    if (c.device.transient().receiptOpen)
        return kReceiptOpen;
    c.state.sessionOpen = false;
    ++c.state.sessionNumber;
    Document(c, 0);
    RecordSessionDocument(c, false);
    c.out.setSessionNumber(c.state.sessionNumber);
    Print(c, "ЗАКРЫТИЕ СМЕНЫ " + std::to_string(c.state.sessionNumber));
    return rc::Ok;
}

Integer FNOperation(Call& c)
{
    if (Integer code = RequireOpenSession(c))
        return code;
    Transient& t = c.device.transient();
    const Integer type = c.in.CheckType();
    const double quantity = c.in.Quantity();
    const Currency price = c.in.Price();
    Currency sum = c.in.Summ1();
    if (type < 1 || type > 4 || (t.receiptOpen && type != t.receiptType))
        return rc::BadParameters;
    if (!(quantity > 0) || quantity > 1e6 || price < 0 || sum < 0 || c.in.Tax1() < 0 || c.in.Tax1() > 6
        || c.in.Department() < 1 || c.in.Department() > 16)
        return rc::BadParameters;
    if (sum == 0)
        sum = vontel::CurrencyFromDouble(vontel::CurrencyToDouble(price) * quantity);
    t.receiptOpen = true;
    t.receiptType = type;
    t.receiptTotal += sum;
    Print(c, vontel::ToUtf8(c.in.StringForPrinting()));
    Print(c, "  " + Amount(price) + " * " + vontel::ToUtf8(vontel::ToText(vontel::Value(quantity))) + " = " + Amount(sum));
    return rc::Ok;
}

// Sale and purchase return bring cash in; sale return and purchase take it out.
bool CashComesIn(int receiptType) { return receiptType == 1 || receiptType == 4; }

Integer FNCloseCheckEx(Call& c)
{
    Transient& t = c.device.transient();
    if (!t.receiptOpen)
        return rc::NotInMode;
    const Currency cash = c.in.Summ1();
    const Currency other = c.in.Summ2() + c.in.Summ3() + c.in.Summ4() + c.in.Summ5();
    if (cash < 0 || c.in.Summ2() < 0 || c.in.Summ3() < 0 || c.in.Summ4() < 0 || c.in.Summ5() < 0)
        return rc::BadParameters;
    if (cash + other < t.receiptTotal)
        return kPaymentBelowTotal;
    if (other > t.receiptTotal)
        return rc::BadParameters; // change is given in cash only
    const Currency change = cash + other - t.receiptTotal;
    const Currency cashMoved = cash - change;
    if (!CashComesIn(t.receiptType) && c.state.cashInDrawer < cashMoved)
        return kNotEnoughCash;
    AddToDrawer(c.state, CashComesIn(t.receiptType) ? cashMoved : -cashMoved);
    Document(c, t.receiptTotal);
    MarkedGoodsSold(c);
    c.out.setChange(change);
    Print(c, "ИТОГ " + Amount(t.receiptTotal));
    if (change > 0)
        Print(c, "СДАЧА " + Amount(change));
    t.receiptOpen = false;
    t.receiptType = 0;
    t.receiptTotal = 0;
    t.documentTags.clear();
    t.operationTags.clear();
    return rc::Ok;
}

Integer CancelCheck(Call& c)
{
    Transient& t = c.device.transient();
    if (!t.receiptOpen)
        return rc::NotInMode;
    t.receiptOpen = false;
    t.receiptType = 0;
    t.receiptTotal = 0;
    t.documentTags.clear();
    t.operationTags.clear();
    MarkedGoodsCancelled(c);
    Print(c, "ЧЕК АННУЛИРОВАН");
    return rc::Ok;
}

// The system administrator may cancel a receipt that another operator opened.
Integer SysAdminCancelCheck(Call& c)
{
    if (OperatorForPassword(c.state, static_cast<std::uint32_t>(c.in.SysAdminPassword())) != kSysAdminRow)
        return rc::WrongPassword;
    return CancelCheck(c);
}

Integer FNBuildCorrectionReceipt(Call& c)
{
    if (Integer code = RequireOpenSession(c))
        return code;
    if (c.device.transient().receiptOpen)
        return kReceiptOpen;
    const Integer sign = c.in.CalculationSign();
    const Integer type = c.in.CorrectionType();
    const Currency total = c.in.Summ1() + c.in.Summ2() + c.in.Summ3() + c.in.Summ4() + c.in.Summ5();
    if (sign < 1 || sign > 4 || (type != 0 && type != 1) || total <= 0 || c.in.Tax1() < 0 || c.in.Tax1() > 6)
        return rc::BadParameters;
    AddToDrawer(c.state, CashComesIn(sign) ? c.in.Summ1() : -c.in.Summ1());
    Document(c, total);
    Print(c, "ЧЕК КОРРЕКЦИИ " + Amount(total));
    return rc::Ok;
}

Integer CashMove(Call& c, bool in)
{
    if (Integer code = RequireOpenSession(c))
        return code;
    if (c.device.transient().receiptOpen)
        return kReceiptOpen;
    const Currency sum = c.in.Summ1();
    if (sum <= 0)
        return rc::BadParameters;
    if (!in && c.state.cashInDrawer < sum)
        return kNotEnoughCash;
    AddToDrawer(c.state, in ? sum : -sum);
    NextDocumentNumber(c.state);
    c.out.setDocumentNumber(c.state.documentNumber);
    c.changed();
    Print(c, std::string(in ? "ВНЕСЕНИЕ " : "ВЫПЛАТА ") + Amount(sum));
    return rc::Ok;
}

Integer CashIncome(Call& c) { return CashMove(c, true); }

Integer CashOutcome(Call& c) { return CashMove(c, false); }

Integer PrintReportWithoutCleaning(Call& c)
{
    if (c.device.transient().receiptOpen)
        return kReceiptOpen;
    Print(c, "СУТОЧНЫЙ ОТЧЕТ БЕЗ ГАШЕНИЯ");
    Print(c, "НАЛИЧНОСТЬ В КАССЕ " + Amount(c.state.cashInDrawer));
    return rc::Ok;
}

Integer OpenDrawer(Call&) { return rc::Ok; }

Integer RepeatDocument(Call& c)
{
    const Integer number = c.in.DocumentNumber();
    if (number < 1 || number > c.state.documentNumber)
        return rc::BadParameters;
    Print(c, "КОПИЯ ДОКУМЕНТА " + std::to_string(number));
    return rc::Ok;
}

Integer FNBuildCalculationStateReport(Call& c)
{
    if (c.device.transient().receiptOpen)
        return kReceiptOpen;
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
    table.add(vontel::MethodId::PrintReportWithCleaning, FNCloseSession);
    table.add(vontel::MethodId::FNOperation, FNOperation);
    table.add(vontel::MethodId::FNCloseCheckEx, FNCloseCheckEx);
    table.add(vontel::MethodId::CancelCheck, CancelCheck);
    table.add(vontel::MethodId::SysAdminCancelCheck, SysAdminCancelCheck, Access::Anyone);
    table.add(vontel::MethodId::FNBuildCorrectionReceipt, FNBuildCorrectionReceipt);
    table.add(vontel::MethodId::CashIncome, CashIncome);
    table.add(vontel::MethodId::CashOutcome, CashOutcome);
    table.add(vontel::MethodId::PrintReportWithoutCleaning, PrintReportWithoutCleaning);
    table.add(vontel::MethodId::OpenDrawer, OpenDrawer);
    table.add(vontel::MethodId::RepeatDocument, RepeatDocument);
    table.add(vontel::MethodId::FNBuildCalculationStateReport, FNBuildCalculationStateReport);
}

} // namespace emu
