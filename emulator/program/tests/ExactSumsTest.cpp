// Sums exact to the kopeck wherever the register shows them: price times quantity rounded half up
// once, checked on the tape, in the fiscal document (the item's 1043 and the total's 1020) and in
// the change, through the in-process register and through kkt-emulator on a pseudo-terminal.
// The doubles of these quantities times their prices lie just under the half (64.99 x 1.5 is
// 97.48499... in floating point), so a sum computed in floating point loses the kopeck.
#include "CurrencyText.h"
#include "EmulatorProcess.h"
#include "EmulatorTestSupport.h"
#include "FNTagCoding.h"
#include "Vontel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <vector>

namespace emu::testing {
namespace {

using vontel::Currency;
using vontel::Integer;

// Currency counts ten-thousandths of a unit, so one kopeck is 100 of them: Rub(6499) is 649900,
// which the tape prints as 64.99. Sums stay whole numbers, so no floating point touches them.
constexpr Currency Rub(long long kopecks) { return kopecks * 100; }

// Chooses the link a test instance runs over; its name becomes the suffix of the test's name at
// instantiation.
struct LinkCase {
    const char* name;
    // 0 is the classic protocol and 1 is protocol 2. Both go through an emulator process on COM7.
    int protocolType; // -1: the in-process register behind COM1
};

struct Item {
    Currency price;
    double quantity;
};

// Reads the bytes as an unsigned little-endian integer, lowest byte first. It walks from the last
// byte down, so each earlier byte ends up lower. For example, "\x15\x26" gives 0x2615 = 9749.
// Empty input gives 0.
std::uint64_t VLNValue(std::string_view bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

// The register and the tape persist across the cases of one test, so each case has to reset every
// driver field it relies on.
class ExactSums : public EmulatorFixture, public ::testing::WithParamInterface<LinkCase> {
protected:
    void SetUp() override
    {
        EmulatorFixture::SetUp();
        // The in-process register writes its tape under the port's name, and the emulator writes
        // its tape under its --name. That is why the tape path differs by link.
        if (GetParam().protocolType < 0) {
            drv.setComNumber(1);
            tape = StateDir() + "/COM1.tape";
        } else {
            // Protocol type 1 is started as "--protocol 2"; anything else is started as "classic".
            emulator = std::make_unique<EmulatorProcess>(std::vector<std::string>{
                "--protocol", GetParam().protocolType == 1 ? "2" : "classic", "--com", "7", "--name", "sums",
                "--state-dir", StateDir()});
            drv.setComNumber(7);
            drv.setBaudRate(6);
            drv.setTimeout(1000);
            drv.setProtocolType(GetParam().protocolType);
            tape = StateDir() + "/sums.tape";
        }
        // Every case closes a receipt, so the session must be open before the first one.
        ASSERT_EQ(drv.FNOpenSession(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());
        // Cash for the returns to pay out.
        drv.setSumm1(Rub(100000000000));
        ASSERT_EQ(drv.CashIncome(), 0);
    }

    // The lines printed since the last look.
    std::vector<std::string> Printed()
    {
        // Rereads the whole tape on each call. If the file is missing it yields no lines.
        std::ifstream in(tape);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // The min keeps the start inside the vector if the tape has fewer lines than were seen
        // before. For example, with 10 lines on the tape and seen at 7, three lines come back and
        // seen becomes 10.
        std::vector<std::string> fresh(lines.begin() + static_cast<std::ptrdiff_t>(std::min(seen, lines.size())), lines.end());
        seen = lines.size();
        return fresh;
    }

    // The document's records as the fiscal storage gives them, by tag.
    std::multimap<int, std::string> Records(Integer document)
    {
        // Reads the stored document in pieces until the driver returns a nonzero code. Each
        // piece's text is turned back into bytes and split into tagged records.
        drv.setDocumentNumber(document);
        EXPECT_EQ(drv.FNRequestFiscalDocumentTLV(), 0);
        // A multimap keeps repeated tags, such as one item record per line of the receipt.
        std::multimap<int, std::string> records;
        while (drv.FNReadFiscalDocumentTLV() == 0) {
            ForEachTagRecord(vontel::TextToBytes(drv.TLVData()),
                             [&](int tag, std::string_view value) { records.emplace(tag, std::string(value)); });
        }
        return records;
    }

    // Zeroes every payment sum and tax value first, so that amounts from the previous case do not
    // carry into this receipt. Then it sets cash and card.
    void Payments(Currency cash, Currency card = 0)
    {
        for (int k = 1; k <= 16; ++k) drv.set("Summ" + std::to_string(k), Currency{0});
        for (int k = 1; k <= 6; ++k) drv.set("TaxValue" + std::to_string(k), Currency{0});
        drv.setSumm1(cash);
        drv.setSumm2(card);
        drv.setSumm3(0);
        drv.setSumm4(0);
        drv.setRoundingSumm(0);
        drv.setTaxType(1);
        drv.setDiscountOnCheck(0);
        drv.setStringForPrinting(u"");
    }

    // Sets the fields the older Sale, Storno and Discount commands read. It clears Summ1, so a
    // caller that wants a sum in Summ1 must set it afterwards.
    void LegacyItem(const Item& item)
    {
        drv.setPrice(item.price);
        drv.setQuantity(item.quantity);
        drv.setDepartment(1);
        for (int k = 1; k <= 4; ++k) drv.set("Tax" + std::to_string(k), Integer{0});
        drv.setSumm1(0);
        drv.setStringForPrinting(u"Товар");
    }

    std::unique_ptr<EmulatorProcess> emulator;
    vontel::Vontel drv;
    std::string tape;
    std::size_t seen = 0;
};

// Matches whole lines only, so the two leading spaces of an item line and the exact spacing
// matter.
bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_P(ExactSums, ReceiptsUnderTheFiscalStorage)
{
    struct Case {
        const char* name;
        int type; // 1 sale, 2 sale return
        std::vector<Item> items;
        std::vector<const char*> itemLines;
        std::vector<std::uint64_t> itemKopecks;
        Currency paid;
        const char* total;
        Currency change;
    } cases[] = {
        {"64,99 x 1,5 = 97,485 is 97,49", 1, {{Rub(6499), 1.5}}, {"  64.99 * 1.5 = 97.49"}, {9749}, Rub(10000),
         "ИТОГ 97.49", Rub(251)},
        {"100,25 x 1,5 = 150,375 is 150,38", 1, {{Rub(10025), 1.5}}, {"  100.25 * 1.5 = 150.38"}, {15038}, Rub(20000),
         "ИТОГ 150.38", Rub(4962)},
        {"0,01 x 0,5 is half a kopeck, so one", 1, {{Rub(1), 0.5}}, {"  0.01 * 0.5 = 0.01"}, {1}, Rub(100), "ИТОГ 0.01",
         Rub(99)},
        {"99 999,99 x 999,999", 1, {{Rub(9999999), 999.999}}, {"  99999.99 * 999.999 = 99999890.00"}, {9999989000},
         Rub(10000000000), "ИТОГ 99999890.00", Rub(11000)},
        {"three items come to 336,02, change 163,98 from 500", 1,
         {{Rub(6499), 1.5}, {Rub(10025), 1.5}, {Rub(8815), 1}},
         {"  64.99 * 1.5 = 97.49", "  100.25 * 1.5 = 150.38", "  88.15 * 1 = 88.15"}, {9749, 15038, 8815}, Rub(50000),
         "ИТОГ 336.02", Rub(16398)},
        {"a sale return pays out the same kopeck", 2, {{Rub(6499), 1.5}}, {"  64.99 * 1.5 = 97.49"}, {9749}, Rub(10000),
         "ИТОГ 97.49", Rub(251)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Skips whatever SetUp or earlier cases printed, so this case looks only at its own lines.
        Printed();
        for (const Item& item : c.items) {
            drv.setCheckType(c.type);
            drv.setPrice(item.price);
            drv.setQuantity(item.quantity);
            drv.setSumm1(0);
            drv.setSumm1Enabled(false);
            drv.setTaxValueEnabled(false);
            drv.setTax1(4);
            drv.setDepartment(0);
            drv.setPaymentTypeSign(4);
            drv.setPaymentItemSign(1);
            drv.setStringForPrinting(u"Товар");
            // Each item is registered on its own. The register rounds price times quantity once
            // per item, for example 64.99 x 1.5 = 97.485, which becomes 97.49.
            ASSERT_EQ(drv.FNOperation(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());
        }
        Payments(c.paid);
        ASSERT_EQ(drv.FNCloseCheckEx(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());
        // The change is the paid amount minus the rounded total. For example, 100.00 - 97.49 =
        // 2.51, and 99999.99 x 999.999 = 99999890.00001 rounds to 99999890.00, so 100000000.00
        // leaves 110.00.
        EXPECT_EQ(drv.Change(), c.change);

        const std::vector<std::string> printed = Printed();
        for (const char* line : c.itemLines) EXPECT_TRUE(Has(printed, line)) << line;
        EXPECT_TRUE(Has(printed, c.total));
        // Builds the change line with two decimals and a dot: Rub(251) gives "СДАЧА 2.51".
        EXPECT_TRUE(Has(printed, "СДАЧА " + common::CurrencyToFixed(c.change, 2, ".")));

        const auto records = Records(drv.DocumentNumber());
        std::uint64_t total = 0;
        std::vector<std::uint64_t> items;
        // Each 1059 record holds its own list of tagged records. The 1043 inside it is collected
        // in receipt order, so the vector comparison also checks the order of the items.
        for (auto [it, end] = records.equal_range(1059); it != end; ++it) {
            ForEachTagRecord(it->second, [&](int tag, std::string_view value) {
                if (tag == 1043) items.push_back(VLNValue(value));
            });
        }
        // The expected 1020 is the sum of the per-item kopecks, for example 9749 + 15038 + 8815 =
        // 33602. It is not a separately rounded product.
        for (std::uint64_t k : c.itemKopecks) total += k;
        EXPECT_EQ(items, c.itemKopecks);
        ASSERT_EQ(records.count(1020), 1u);
        EXPECT_EQ(VLNValue(records.find(1020)->second), total);
    }
}

// The older commands keep the quantity in thousandths; a storno and a discount take off exact kopecks,
// and one that would take the receipt below zero is refused.
TEST_P(ExactSums, OlderReceiptsWithStornoAndDiscounts)
{
    struct Case {
        const char* name;
        std::vector<Item> sales;
        // The line to cancel after the sales. In the storno case 64.99 x 0.5 = 32.495 becomes
        // 32.50; the sales add up to 129.99 and the storno brings the total back to 97.49.
        std::optional<Item> storno;
        std::optional<Currency> discount; // an absolute discount
        // The result code Discount must return: 0 when it is accepted, nonzero when it is refused.
        Integer discountResult;
        // A percent off the whole receipt, rounded half up. For example, 10 % of 97.49 is 9.749,
        // which becomes 9.75 and gives a total of 87.74. Likewise, 12.5 % of 0.04 is 0.005, which
        // becomes 0.01 and gives 0.03.
        double percentOff;
        std::vector<const char*> lines;
        Currency paid;
        std::uint64_t totalKopecks;
        Currency change;
    } cases[] = {
        {"64,99 x 1,5", {{Rub(6499), 1.5}}, {}, {}, 0, 0, {"  64.99 * 1.5 = 97.49", "ИТОГ 97.49"}, Rub(10000), 9749,
         Rub(251)},
        {"a storno of 64,99 x 0,5 takes off 32,50", {{Rub(6499), 1.5}, {Rub(6499), 0.5}}, Item{Rub(6499), 0.5}, {}, 0, 0,
         {"  64.99 * 0.5 = 32.50", "СТОРНО Товар -32.50", "ИТОГ 97.49"}, Rub(10000), 9749, Rub(251)},
        {"10 % off 97,49 is 9,75 off", {{Rub(6499), 1.5}}, {}, {}, 0, 10, {"ИТОГ 87.74"}, Rub(10000), 8774, Rub(1226)},
        {"12,5 % off 0,04 is half a kopeck off", {{Rub(4), 1}}, {}, {}, 0, 12.5, {"ИТОГ 0.03"}, Rub(100), 3, Rub(97)},
        {"a discount past the total is refused", {{Rub(1), 0.5}}, {}, Rub(2), 0x4B, 0, {"ИТОГ 0.01"}, Rub(100), 1,
         Rub(99)},
        {"the half of a thousandth counts", {{Rub(10000), 0.0015}}, {}, {}, 0, 0, {"  100.00 * 0.002 = 0.20"}, Rub(100), 20,
         Rub(80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Printed();
        for (const Item& sale : c.sales) {
            LegacyItem(sale);
            ASSERT_EQ(drv.Sale(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());
        }
        if (c.storno) {
            LegacyItem(*c.storno);
            ASSERT_EQ(drv.Storno(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());
        }
        if (c.discount) {
            // Price 0 and quantity 1 clear the fields left over from the last sale. Summ1 is set
            // after this because LegacyItem zeroes it.
            LegacyItem({0, 1});
            drv.setSumm1(*c.discount);
            // A discount of 0.02 on a total of 0.01 would go below zero, so it is refused, and the
            // total stays 0.01.
            EXPECT_EQ(drv.Discount(), c.discountResult);
        }
        Payments(c.paid);
        // Set after Payments, which zeroes DiscountOnCheck.
        drv.setDiscountOnCheck(c.percentOff);
        ASSERT_EQ(drv.CloseCheck(), 0) << vontel::ToUtf8(drv.ResultCodeDescription());
        EXPECT_EQ(drv.Change(), c.change);
        const std::vector<std::string> printed = Printed();
        for (const char* line : c.lines) EXPECT_TRUE(Has(printed, line)) << line;
        EXPECT_TRUE(Has(printed, "СДАЧА " + common::CurrencyToFixed(c.change, 2, ".")));
        const auto records = Records(drv.DocumentNumber());
        ASSERT_EQ(records.count(1020), 1u);
        EXPECT_EQ(VLNValue(records.find(1020)->second), c.totalKopecks);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, ExactSums,
                         ::testing::Values(LinkCase{"InProcess", -1}, LinkCase{"KktEmulatorClassic", 0},
                                           LinkCase{"KktEmulatorProtocol2", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace emu::testing
