// The older receipt commands: a receipt opened by its first sale (or OpenCheck) in the older type
// codes, sales, purchases, returns, storno, discounts and charges, the subtotal, the four closes with
// change (the KPK line, the sixteen payment sums, the Belarusian discounts), the excise operation,
// annulments and the beep. They share the receipt under way with the fiscal-storage commands
// (Transient::receiptOpen, receiptType 1..4, receiptTotal), so an open receipt is mode 8 for both;
// a closed receipt is kept as a fiscal-storage document like the others.
//
// The busy answers of a real register (80 while it prints, 50 while a close is still being
// written) come from fault injection: InjectFault(MethodId::Sale, 80, 2), or a .faults file.
#include "DeviceModel.h"
#include "FNReceipt.h"
#include "FNStorage.h"
#include "Handlers.h"
#include "VirtualRegister.h"

#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace emu {

namespace {

using vontel::Currency;
using vontel::Integer;
namespace rc = vontel::rc;

constexpr Integer kBelowZero = 0x4B;         // the receipt's total would fall below zero

// The older codes (0 sale, 1 purchase, 2 sale return, 3 purchase return) as the receipt types of
// the fiscal storage (1 sale, 2 sale return, 3 purchase, 4 purchase return); 0 for no such code.
int ReceiptTypeOfOldCode(Integer code)
{
    switch (code) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 2;
    case 3: return 4;
    default: return 0;
    }
}

void Print(Call& c, std::string line) { c.device.transient().printed.push_back(std::move(line)); }

// An older register opens the session with the first receipt of the day.
Integer EnsureSession(Call& c)
{
    switch (EcrMode(c.state)) {
    case 2: return rc::Ok;
    case 3: return kSessionOver24h;
    default: break;
    }
    if (FNClosed(c.state))
        return 0x02; // the storage's fiscal mode is closed
    if (const Integer open = RegistrationReportOpen(c))
        return open;
    if (c.state.sessionNumber >= kMaxSessionNumber)
        return kMemoryFull;
    c.state.sessionOpen = true;
    c.state.sessionOpenedAt = DeviceNow(c.state);
    NextDocumentNumber(c.state);
    RecordSessionDocument(c, true);
    Print(c, "ОТКРЫТИЕ СМЕНЫ " + std::to_string(c.state.sessionNumber + 1));
    return rc::Ok;
}

// The receipt of type (1..4) under way: opened here when none is, refused when another type is.
Integer Begin(Call& c, int type)
{
    Transient& t = c.device.transient();
    if (t.receiptOpen)
        return t.receiptType == type ? rc::Ok : kReceiptOpen;
    if (Integer code = EnsureSession(c))
        return code;
    BeginFNReceipt(c, type, false);
    return rc::Ok;
}

bool TaxesValid(const Call& c)
{
    for (Integer tax : {c.in.Tax1(), c.in.Tax2(), c.in.Tax3(), c.in.Tax4()}) {
        if (tax < 0 || tax > 6)
            return false;
    }
    return true;
}

// The item's quantity in thousandths and its sum, price times quantity in whole kopecks; nothing
// when the item is out of range (a sum past an amount raises, as ItemSumOf does).
struct ItemAmounts {
    Quantity quantity;
    Currency sum = 0;
};

std::optional<ItemAmounts> ItemOf(const Call& c)
{
    const std::optional<Quantity> quantity = QuantityOf(c.in.Quantity(), kLegacyQuantityPlaces);
    const Currency price = c.in.Price();
    if (!quantity || price < 0 || c.in.Department() < 0 || c.in.Department() > 16 || !TaxesValid(c))
        return std::nullopt;
    return ItemAmounts{*quantity, ItemSumOf(price, *quantity)};
}

Integer Item(Call& c, int type, const char* title)
{
    const std::optional<ItemAmounts> item = ItemOf(c);
    Transient& t = c.device.transient();
    if (!item)
        return rc::BadParameters;
    if (item->sum > std::numeric_limits<Currency>::max() - (t.receiptOpen ? t.receiptTotal : 0))
        return rc::MoneyOverflow;
    if (Integer code = Begin(c, type))
        return code;
    t.receiptTotal += item->sum;
    Print(c, title + std::string(" ") + vontel::ToUtf8(c.in.StringForPrinting()));
    Print(c, "  " + AmountText(c.in.Price()) + " * " + QuantityText(item->quantity) + " = " + AmountText(item->sum));
    return rc::Ok;
}

Integer Sale(Call& c) { return Item(c, 1, "ПРОДАЖА"); }
Integer Buy(Call& c) { return Item(c, 3, "ПОКУПКА"); }
Integer ReturnSale(Call& c) { return Item(c, 2, "ВОЗВРАТ ПРОДАЖИ"); }
Integer ReturnBuy(Call& c) { return Item(c, 4, "ВОЗВРАТ ПОКУПКИ"); }

// Takes an amount back out of the open receipt.
Integer Reduce(Call& c, Currency sum, const char* title)
{
    Transient& t = c.device.transient();
    if (!t.receiptOpen)
        return rc::NotInMode;
    if (sum > t.receiptTotal)
        return kBelowZero;
    t.receiptTotal -= sum;
    Print(c, title + std::string(" ") + vontel::ToUtf8(c.in.StringForPrinting()) + " -" + AmountText(sum));
    return rc::Ok;
}

Integer Storno(Call& c)
{
    const std::optional<ItemAmounts> item = ItemOf(c);
    if (!item)
        return rc::BadParameters;
    return Reduce(c, item->sum, "СТОРНО");
}

Integer Adjust(Call& c, bool discount, bool storno)
{
    const Currency sum = c.in.Summ1();
    if (sum <= 0 || !TaxesValid(c))
        return rc::BadParameters;
    Transient& t = c.device.transient();
    if (!t.receiptOpen)
        return rc::NotInMode;
    // A discount and a cancelled charge lower the total; a charge and a cancelled discount raise it.
    if (discount != storno)
        return Reduce(c, sum, discount ? "СКИДКА" : "СТОРНО НАДБАВКИ");
    t.receiptTotal += sum;
    Print(c, std::string(discount ? "СТОРНО СКИДКИ " : "НАДБАВКА ") + vontel::ToUtf8(c.in.StringForPrinting()) + " +"
                 + AmountText(sum));
    return rc::Ok;
}

Integer Discount(Call& c) { return Adjust(c, true, false); }
Integer StornoDiscount(Call& c) { return Adjust(c, true, true); }
Integer Charge(Call& c) { return Adjust(c, false, false); }
Integer StornoCharge(Call& c) { return Adjust(c, false, true); }

Integer OpenCheck(Call& c)
{
    const int type = ReceiptTypeOfOldCode(c.in.CheckType());
    if (type == 0)
        return rc::BadParameters;
    if (c.device.transient().receiptOpen)
        return kReceiptOpen;
    return Begin(c, type);
}

Integer CheckSubTotal(Call& c)
{
    const Transient& t = c.device.view();
    c.out.setSumm1(t.receiptOpen ? t.receiptTotal : 0);
    return rc::Ok;
}

// What a close is paid with and what it takes off the total.
struct ClosePayment {
    Currency cash = 0;
    Currency other = 0;
    Currency absoluteDiscount = 0; // minus a charge
};

// Closes the open receipt: the percentage off first, then the absolute amounts; change in cash.
Integer Close(Call& c, const ClosePayment& pay, bool withKPK)
{
    Transient& t = c.device.transient();
    if (!t.receiptOpen)
        return rc::NotInMode;
    const std::optional<Currency> off = PercentOf(t.receiptTotal, c.in.DiscountOnCheck());
    if (!off || pay.cash < 0 || pay.other < 0 || !TaxesValid(c))
        return rc::BadParameters;
    const Currency total = AmountDifference(AmountDifference(t.receiptTotal, *off), pay.absoluteDiscount);
    if (total < 0)
        return kBelowZero;
    const Currency paid = AmountSum({pay.cash, pay.other});
    if (paid < total)
        return kPaymentBelowTotal;
    if (pay.other > total)
        return rc::BadParameters; // change is given in cash only
    const Currency change = paid - total;
    const Currency cashMoved = pay.cash - change;
    if (!CashComesIn(t.receiptType) && c.state.cashInDrawer < cashMoved)
        return kNotEnoughCash;
    AddToDrawer(c.state, CashComesIn(t.receiptType) ? cashMoved : -cashMoved);

    FNDocument d;
    d.type = kFNReceipt;
    d.number = NextDocumentNumber(c.state);
    d.time = DeviceNow(c.state);
    d.sign = FNSignOf(FNSerialOf(c.state), d.number, d.time);
    d.fields["OperationType"] = static_cast<Integer>(t.receiptType);
    d.fields["Summ1"] = total;
    StoreFNDocument(c.state, d);
    c.changed();

    const std::string text = vontel::ToUtf8(c.in.StringForPrinting());
    if (!text.empty())
        Print(c, text);
    Print(c, "ИТОГ " + AmountText(total));
    if (change > 0)
        Print(c, "СДАЧА " + AmountText(change));
    c.out.setChange(change);
    c.out.setDocumentNumber(d.number);
    c.out.setFiscalSign(static_cast<Integer>(d.sign));
    if (withKPK) {
        // The journal's record number and its check code, as the register prints them.
        char kpk[40];
        std::snprintf(kpk, sizeof kpk, "%08d #%06u", d.number, d.sign % 1000000u);
        c.out.setKPKStr(vontel::FromUtf8(kpk));
        Print(c, kpk);
    }
    ForgetFNReceipt(t);
    return rc::Ok;
}

ClosePayment FourSums(const Call& c)
{
    return {c.in.Summ1(), AmountSum({c.in.Summ2(), c.in.Summ3(), c.in.Summ4()}), 0};
}

Integer CloseCheck(Call& c) { return Close(c, FourSums(c), false); }
Integer CloseCheckWithKPK(Call& c) { return Close(c, FourSums(c), true); }

Integer CloseCheckEx(Call& c)
{
    ClosePayment pay = FourSums(c);
    for (Currency sum : {c.in.Summ5(), c.in.Summ6(), c.in.Summ7(), c.in.Summ8(), c.in.Summ9(), c.in.Summ10(),
                         c.in.Summ11(), c.in.Summ12(), c.in.Summ13(), c.in.Summ14(), c.in.Summ15(), c.in.Summ16()}) {
        if (sum < 0)
            return rc::BadParameters;
        pay.other = AmountSum({pay.other, sum});
    }
    return Close(c, pay, false);
}

// The Belarusian close: an absolute discount and charge on the receipt and, when asked for, one
// per tax group (a negative one is a charge).
Integer CloseCheckBel(Call& c)
{
    ClosePayment pay = FourSums(c);
    if (c.in.DiscountValue() < 0 || c.in.ChargeValue() < 0)
        return rc::BadParameters;
    pay.absoluteDiscount = c.in.DiscountValue() - c.in.ChargeValue();
    if (c.in.UseTaxDiscountBel())
        pay.absoluteDiscount = AmountSum({pay.absoluteDiscount, c.in.Discount1(), c.in.Discount2(), c.in.Discount3(),
                                          c.in.Discount4()});
    return Close(c, pay, false);
}

// Operation types: 0..3 the four item kinds, 16..19 their storno.
Integer ExcisableOperation(Call& c)
{
    const Integer op = c.in.OperationType();
    const int type = ReceiptTypeOfOldCode(op & ~16);
    const Currency price = c.in.Price();
    if (type == 0 || (op & ~0x13) != 0 || price <= 0 || c.in.ExciseCode() < 0 || c.in.Department() < 0
        || c.in.Department() > 16 || !TaxesValid(c))
        return rc::BadParameters;
    const std::string line = "АКЦИЗ " + std::to_string(c.in.ExciseCode()) + " " + vontel::ToUtf8(c.in.BarCode());
    if (op & 16) {
        Transient& t = c.device.transient();
        if (t.receiptOpen && t.receiptType != type)
            return kReceiptOpen;
        if (Integer code = Reduce(c, price, "СТОРНО"))
            return code;
        Print(c, line);
        return rc::Ok;
    }
    if (Integer code = Begin(c, type))
        return code;
    c.device.transient().receiptTotal = AmountSum({c.device.transient().receiptTotal, price});
    Print(c, vontel::ToUtf8(c.in.StringForPrinting()) + " " + AmountText(price));
    Print(c, line);
    return rc::Ok;
}

// An annulment is a document of its own for a document already printed.
Integer Annul(Call& c, Currency sum, const char* title)
{
    const Integer number = c.in.DocumentNumber();
    if (sum <= 0 || number < 1 || number > c.state.documentNumber)
        return rc::BadParameters;
    if (c.device.transient().receiptOpen)
        return kReceiptOpen;
    if (Integer code = EnsureSession(c))
        return code;
    NextDocumentNumber(c.state);
    c.out.setDocumentNumber(c.state.documentNumber);
    c.changed();
    Print(c, std::string(title) + " ДОК. " + std::to_string(number) + " " + AmountText(sum));
    return rc::Ok;
}

Integer Annulment(Call& c) { return Annul(c, c.in.Summ1(), "АННУЛИРОВАНИЕ"); }

Integer AnnulmentRB(Call& c)
{
    for (Currency sum : {c.in.Summ1(), c.in.Summ2(), c.in.Summ3(), c.in.Summ4()}) {
        if (sum < 0)
            return rc::BadParameters;
    }
    return Annul(c, AmountSum({c.in.Summ1(), c.in.Summ2(), c.in.Summ3(), c.in.Summ4()}), "АННУЛИРОВАНИЕ");
}

Integer Beep(Call&) { return rc::Ok; }

} // namespace

void RegisterLegacyReceiptHandlers(HandlerTable& table)
{
    table.add(vontel::MethodId::Sale, Sale);
    table.add(vontel::MethodId::SaleEx, Sale);
    table.add(vontel::MethodId::Buy, Buy);
    table.add(vontel::MethodId::ReturnSale, ReturnSale);
    table.add(vontel::MethodId::ReturnBuy, ReturnBuy);
    table.add(vontel::MethodId::Storno, Storno);
    table.add(vontel::MethodId::Discount, Discount);
    table.add(vontel::MethodId::StornoDiscount, StornoDiscount);
    table.add(vontel::MethodId::Charge, Charge);
    table.add(vontel::MethodId::StornoCharge, StornoCharge);
    table.add(vontel::MethodId::OpenCheck, OpenCheck);
    table.add(vontel::MethodId::CheckSubTotal, CheckSubTotal);
    table.add(vontel::MethodId::CloseCheck, CloseCheck);
    table.add(vontel::MethodId::CloseCheckWithKPK, CloseCheckWithKPK);
    table.add(vontel::MethodId::CloseCheckEx, CloseCheckEx);
    table.add(vontel::MethodId::CloseCheckBel, CloseCheckBel);
    table.add(vontel::MethodId::ExcisableOperation, ExcisableOperation);
    table.add(vontel::MethodId::Annulment, Annulment);
    table.add(vontel::MethodId::AnnulmentRB, AnnulmentRB);
    table.add(vontel::MethodId::Beep, Beep, Access::Anyone);
}

} // namespace emu
