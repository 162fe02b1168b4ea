/*
 * Builds a cash desk's test receipts in two forms: the amounts the register is expected to record,
 * and the XML CheckPackage a host would send for the same receipt. MakeDeskReceipt and DeskPackage
 * take the same n, which picks the payment kind.
 */
#include "DeskReceipt.h"

#include "Utf8.h"

namespace pindrel::test {

namespace {

// Renders kopecks as rubles with two decimals: 1234 gives "12.34", and 305 gives cents "5", which
// is padded to "3.05".
std::string Amount(std::int64_t kopecks)
{
    const std::string cents = std::to_string(kopecks % 100);
    return std::to_string(kopecks / 100) + "." + (cents.size() == 1 ? "0" : "") + cents;
}

// Receipts numbered n % 3 == 0 are paid with change, 1 exactly in cash, 2 electronically.
bool WithChange(int n) { return n % 3 == 0; }

} // namespace

DeskReceipt MakeDeskReceipt(const std::string& desk, int n)
{
    DeskReceipt r;
    r.cashier = "Кассир " + desk;
    // The first item costs 1000 to 1600 kopecks, depending on n % 7. For n = 4 it is 1400, plus
    // the 300 bag, so the total is 1700.
    r.items = {{"Товар " + desk + " " + std::to_string(n), (10 + n % 7) * 100}, {"Пакет " + desk + " " + std::to_string(n), 300}};
    for (const DeskItem& item : r.items)
        r.total += item.kopecks;
    (n % 3 == 2 ? r.electronic : r.cash) = r.total;
    return r;
}

std::u16string DeskPackage(const DeskReceipt& r, int n)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CheckPackage>\n  <Parameters CashierName=\"" + r.cashier
                      + "\" OperationType=\"1\" TaxVariant=\"0\"/>\n  <Positions>\n";
    for (std::size_t i = 0; i < r.items.size(); ++i) {
        // The second item goes as two at half its sum, without a sum: the register multiplies.
        const int quantity = i == 1 ? 2 : 1;
        // The 300-kopeck bag is written as price 150 ("1.50") with quantity 2.
        xml += "    <FiscalString Name=\"" + r.items[i].name + "\" Quantity=\"" + std::to_string(quantity)
               + "\" PriceWithDiscount=\"" + Amount(r.items[i].kopecks / quantity) + "\" VATRate=\"20\"/>\n";
    }
    // For n = 3 the cash is 1300 + 300 = 1600 kopecks. The amount handed over is (1600 + 999) /
    // 1000 * 1000 = 2000 ("20.00"), while the receipt's cash stays 1600.
    const std::int64_t handed = WithChange(n) ? (r.cash + 999) / 1000 * 1000 : r.cash;
    xml += "  </Positions>\n  <Payments Cash=\"" + Amount(handed) + "\" ElectronicPayment=\"" + Amount(r.electronic)
           + "\"/>\n</CheckPackage>";
    return common::Utf8ToUtf16(xml);
}

} // namespace pindrel::test
