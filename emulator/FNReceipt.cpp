/*
 * Builds a cash receipt in the device's transient state and turns it into a stored fiscal
 * document. OpenFNReceipt, or the first AddFNReceiptItem, starts the receipt and prints its
 * heading. Each added item is formed in receiptItem and is wrapped, with the operation tags sent
 * since, into a 1059 record when the next item arrives or the receipt closes. CloseFNReceipt
 * checks the payments, moves cash in or out of the drawer, stores the document with its TLV, adds
 * the storage totals and reports marked goods sold. CancelFNReceipt drops everything and reports
 * those goods cancelled; both end with ClearReceipt.
 */
#include "FNReceipt.h"

#include "DeviceModel.h"
#include "FNTagCoding.h"
#include "MarkingCodes.h"
#include "Money.h"

#include <limits>

namespace emu {

using vontel::Currency;
using vontel::Integer;
namespace rc = vontel::rc;

namespace {

void Print(Call& c, std::string line) { c.device.transient().printed.push_back(std::move(line)); }

std::string Byte(int value) { return std::string(1, static_cast<char>(value & 0xFF)); }

// The rate of tag 1199 for the register's tax number.
int RateOf(int tax)
{
    // The tax number must already be 1..6, as AddFNReceiptItem checks; tax 3, for example, gives
    // rate 5.
    constexpr int rates[] = {1, 2, 5, 6, 3, 4};
    return rates[tax - 1];
}

bool Digits(const std::string& text)
{
    // At most 19 decimal digits, so the std::stoull calls on numerator and denominator cannot go
    // past the 64-bit range.
    if (text.empty() || text.size() > 19) return false;
    for (char ch : text)
        if (ch < '0' || ch > '9') return false;
    return true;
}

// The item being formed becomes a 1059 record with the tags sent for it.
void FinishItem(Transient& t)
{
    // Tags sent by FNSendTLVOperation after an item is added belong to that item, because they are
    // only taken here, when the next item starts or the receipt closes.
    if (t.receiptItem.empty()) return;
    std::string value = t.receiptItem;
    for (const std::string& tag : t.operationTags) value += tag;
    t.receiptItems.push_back(TagRecord(1059, value));
    t.receiptItem.clear();
    t.operationTags.clear();
}

void ClearReceipt(Transient& t)
{
    t.receiptOpen = false;
    t.receiptCorrection = false;
    t.receiptType = 0;
    t.receiptTotal = 0;
    t.receiptItems.clear();
    t.receiptItem.clear();
    t.documentTags.clear();
    t.operationTags.clear();
}

Integer IntValue(const DeviceState& s, const std::string& name)
{
    auto it = s.values.find(name);
    // 0 when the value is missing or is not an Integer.
    return it != s.values.end() && std::holds_alternative<Integer>(it->second) ? std::get<Integer>(it->second) : 0;
}

} // namespace

const char* CalculationSignText(int type)
{
    constexpr const char* signs[] = {"ПРИХОД", "ВОЗВРАТ ПРИХОДА", "РАСХОД", "ВОЗВРАТ РАСХОДА"};
    // Types outside 1..4 print an empty line.
    return type >= 1 && type <= 4 ? signs[type - 1] : "";
}

void BeginFNReceipt(Call& c, int type, bool correction)
{
    // Nothing left of a receipt that another command set ended.
    Transient& t = c.device.transient();
    t.receiptOpen = true;
    t.receiptCorrection = correction;
    t.receiptType = type;
    t.receiptTotal = 0;
    t.receiptItems.clear();
    t.receiptItem.clear();
    Print(c, correction ? "ЧЕК КОРРЕКЦИИ" : "КАССОВЫЙ ЧЕК");
    Print(c, CalculationSignText(type));
}

void ForgetFNReceipt(Transient& t)
{
    ClearReceipt(t);
}

bool CashComesIn(int receiptType) { return receiptType == 1 || receiptType == 4; }

Integer RequireOpenSession(const Call& c)
{
    switch (EcrMode(c.state)) {
    case 2: return rc::Ok;
    case 3: return kSessionOver24h;
    default: return rc::NotInMode;
    }
}

// The caller fills in the fields and stores the document; this only takes the next number, the
// device's time and a sign made from serial, number and time, and reports number and sign.
FNDocument NextFNDocument(Call& c, int type)
{
    FNDocument d;
    d.type = type;
    d.number = NextDocumentNumber(c.state);
    d.time = DeviceNow(c.state);
    d.sign = FNSignOf(FNSerialOf(c.state), d.number, d.time);
    c.out.setDocumentNumber(d.number);
    c.out.setFiscalSign(static_cast<Integer>(d.sign));
    c.changed();
    return d;
}

Integer ReceiptsInSession(const DeviceState& state)
{
    const Integer opened = IntValue(state, "fn.sessionOpenDocument");
    // Documents since the one that opened the session: document number 57 with the session opened
    // at 50 gives 7; 0 when the session is closed or no opening document is recorded, never
    // negative.
    return state.sessionOpen && opened ? std::max<Integer>(state.documentNumber - opened, 0) : 0;
}

Integer OpenFNReceipt(Call& c, int type, bool correction)
{
    // The session is checked first, then an already open receipt, then the type.
    if (Integer code = RequireOpenSession(c)) return code;
    Transient& t = c.device.transient();
    if (t.receiptOpen) return kReceiptOpen;
    if (type < 1 || type > 4) return rc::BadParameters;
    BeginFNReceipt(c, type, correction);
    return rc::Ok;
}

Integer AddFNReceiptItem(Call& c, const FNReceiptItem& item)
{
    if (Integer code = RequireOpenSession(c)) return code;
    Transient& t = c.device.transient();
    // An item's type must match the open receipt's, so one receipt never mixes calculation signs.
    if (item.type < 1 || item.type > 4 || (t.receiptOpen && item.type != t.receiptType)) return rc::BadParameters;
    const std::optional<Quantity> quantity = QuantityOf(item.quantity, kFNQuantityPlaces);
    if (!quantity || item.price < 0 || item.tax < 1 || item.tax > 6
        || item.department < 0 || item.department > 16 || item.paymentTypeSign < 1 || item.paymentTypeSign > 7
        || item.paymentItemSign < 1 || item.paymentItemSign > 255 || item.measureUnit > 255)
        return rc::BadParameters;
    if (item.divisional && !(Digits(item.numerator) && Digits(item.denominator))) return rc::BadParameters;
    // An item's sum is whole kopecks, whether given or price times quantity.
    const Currency sum = item.sumGiven ? common::RoundToKopeck(item.sum) : ItemSumOf(item.price, *quantity);
    if (sum < 0 || (item.taxValueGiven && item.taxValue < 0)) return rc::BadParameters;
    // Compared against the room left below the largest Currency, so adding the sum to the total
    // cannot overflow.
    if (sum > std::numeric_limits<Currency>::max() - (t.receiptOpen ? t.receiptTotal : 0)) return rc::MoneyOverflow;
    if (!t.receiptOpen)
        BeginFNReceipt(c, item.type, false);
    FinishItem(t);
    std::string& r = t.receiptItem;
    r += TagRecord(1030, item.name);
    r += TagRecord(1079, AmountVLN(item.price));
    // A divisional item records quantity 1 with no places; its fraction goes into tag 1291 as
    // numerator 1293 and denominator 1294.
    const Quantity recorded = item.divisional ? Quantity{1, 0} : *quantity;
    r += TagRecord(1023, *FixedFVLN(static_cast<std::uint64_t>(recorded.units), recorded.places));
    r += TagRecord(1199, Byte(RateOf(item.tax)));
    r += TagRecord(1214, Byte(item.paymentTypeSign));
    r += TagRecord(1212, Byte(item.paymentItemSign));
    r += TagRecord(1043, AmountVLN(sum));
    if (item.taxValueGiven) r += TagRecord(1200, AmountVLN(item.taxValue));
    // A negative measure unit leaves tag 2108 out.
    if (item.measureUnit >= 0) r += TagRecord(2108, Byte(item.measureUnit));
    if (item.divisional)
        r += TagRecord(1291, TagRecord(1293, VLN(std::stoull(item.numerator))) + TagRecord(1294, VLN(std::stoull(item.denominator))));
    t.receiptTotal += sum;
    Print(c, item.name.empty() ? std::string() : vontel::ToUtf8(vontel::BytesToText(item.name)));
    Print(c, "  " + AmountText(item.price) + " * " + QuantityText(*quantity) + " = " + AmountText(sum));
    return rc::Ok;
}

Integer CloseFNReceipt(Call& c, const FNReceiptClose& close)
{
    Transient& t = c.device.transient();
    if (!t.receiptOpen) return rc::NotInMode;
    Currency paid = 0;
    for (Currency s : close.sums) {
        if (s < 0) return rc::BadParameters;
        paid = AmountSum({paid, s});
    }
    for (Currency s : close.taxes)
        if (s < 0) return rc::BadParameters;
    // The tax system must be 0 or a single bit up to 32: 4 is taken, 6 is refused.
    const bool oneBit = close.taxType > 0 && close.taxType <= 32 && (close.taxType & (close.taxType - 1)) == 0;
    if (close.taxType != 0 && !oneBit) return rc::BadParameters;
    // Rounding is whole kopecks off the total: a total of 100.50 with 50 kopecks leaves 100.00
    // due.
    const Currency rounding = static_cast<Currency>(close.roundingKopecks) * (vontel::kCurrencyScale / 100);
    if (close.roundingKopecks < 0 || close.roundingKopecks > 99 || rounding > t.receiptTotal) return rc::BadParameters;
    const Currency due = t.receiptTotal - rounding;
    if (paid < due) return kPaymentBelowTotal;
    const Currency cash = close.sums[0];
    // Only cash can exceed what is due. With 100.00 due, cash 150.00 and nothing else, change is
    // 50.00 and 100.00 moves into the drawer.
    if (paid - cash > due) return rc::BadParameters; // change is given in cash only
    const Currency change = paid - due;
    const Currency cashMoved = cash - change;
    // Types 2 and 3 pay cash out, so the drawer must hold it.
    if (!CashComesIn(t.receiptType) && c.state.cashInDrawer < cashMoved) return kNotEnoughCash;
    // The storage's totals take the receipt's sums, or the receipt is refused before anything changes.
    for (int k = 1; k <= 16; ++k) AmountSum({FNTotal(c.state, t.receiptType, k), k == 1 ? due : close.sums[k - 1]});

    // Finishes the last item so it is among receiptItems below.
    FinishItem(t);
    AddToDrawer(c.state, CashComesIn(t.receiptType) ? cashMoved : -cashMoved);
    FNDocument d = NextFNDocument(c, t.receiptCorrection ? kFNCorrectionReceipt : kFNReceipt);
    d.fields["OperationType"] = static_cast<Integer>(t.receiptType);
    d.fields["Summ1"] = due;
    std::string tlv;
    if (close.taxType != 0) tlv += TagRecord(1055, Byte(close.taxType));
    for (const std::string& tag : t.documentTags) tlv += tag;
    for (const std::string& item : t.receiptItems) tlv += item;
    Currency electronic = 0;
    // Payment sums 1 to 12 go together as electronic payment; 13 to 15 get their own tags.
    for (std::size_t k = 1; k < 13; ++k) electronic += close.sums[k];
    tlv += TagRecord(1031, AmountVLN(cashMoved));
    tlv += TagRecord(1081, AmountVLN(electronic));
    tlv += TagRecord(1215, AmountVLN(close.sums[13]));
    tlv += TagRecord(1216, AmountVLN(close.sums[14]));
    tlv += TagRecord(1217, AmountVLN(close.sums[15]));
    for (int k = 0; k < 6; ++k)
        if (close.taxes[k] != 0) tlv += TagRecord(1102 + k, AmountVLN(close.taxes[k]));
    d.fields["TLV"] = vontel::BytesToText(tlv);
    StoreFNDocument(c.state, d);

    // Counter 1 takes the sum due after rounding, not the first payment sum; counters 2 to 16 take
    // the other payment sums.
    AddFNTotal(c.state, t.receiptType, 1, due);
    for (int k = 2; k <= 16; ++k) AddFNTotal(c.state, t.receiptType, k, close.sums[k - 1]);
    MarkedGoodsSold(c);

    c.out.setChange(change);
    c.out.setReceiptNumber(ReceiptsInSession(c.state));
    if (rounding > 0) Print(c, "ОКРУГЛЕНИЕ " + AmountText(rounding));
    Print(c, "ИТОГ " + AmountText(due));
    if (!close.text.empty()) Print(c, vontel::ToUtf8(vontel::BytesToText(close.text)));
    if (change > 0) Print(c, "СДАЧА " + AmountText(change));
    ClearReceipt(t);
    return rc::Ok;
}

void CancelFNReceipt(Call& c)
{
    // The receipt is cleared before marked goods are reported cancelled and the notice is printed.
    ClearReceipt(c.device.transient());
    MarkedGoodsCancelled(c);
    Print(c, "ЧЕК АННУЛИРОВАН");
}

} // namespace emu
