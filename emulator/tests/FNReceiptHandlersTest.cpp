// The virtual register's receipts under the fiscal storage through the driver: the tag encodings,
// a receipt with its items, tags and payments kept as a document with its TLV, the close's sums,
// taxes, rounding and change and its refusals, the cancel, correction receipts, the tag dictionary
// and a tag encoded without sending it.
#include "FNReceipt.h"
#include "FNStorage.h"
#include "FNTagCoding.h"
#include "Registry.h"
#include "VirtualRegister.h"
#include "Vontel.h"
#include "VontelTesting.h"

#include <gtest/gtest.h>

#include <map>

using namespace vontel;

namespace {

// Each int is cut to a char, so H({0xF0, 0x03}) gives the two raw bytes, for comparison with
// encoded records.
std::string H(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// The records of a TLV by tag, in order.
std::multimap<int, std::string> Records(std::string_view tlv)
{
    std::multimap<int, std::string> out;
    // Only the top-level records are listed; a nested record's value stays as raw bytes, to be
    // passed to Records again.
    emu::ForEachTagRecord(tlv, [&](int tag, std::string_view value) { out.emplace(tag, std::string(value)); });
    return out;
}

// Exactly one record with the tag is expected. When none is present an empty string is returned,
// so a missing tag fails the count once instead of dereferencing end().
std::string One(const std::multimap<int, std::string>& records, int tag)
{
    auto range = records.equal_range(tag);
    EXPECT_EQ(std::distance(range.first, range.second), 1) << tag;
    return range.first == records.end() ? std::string() : range.first->second;
}

TEST(FNTagCoding, NumbersAndValues)
{
    // A VLN is the number in the fewest little-endian bytes, zero-padded to a given length: 258 is
    // 0x0102, so {2, 1}, and with length 4 {2, 1, 0, 0}.
    EXPECT_EQ(emu::VLN(0), H({0}));
    EXPECT_EQ(emu::VLN(258), H({2, 1}));
    EXPECT_EQ(emu::VLN(258, 4), H({2, 1, 0, 0}));
    // An FVLN is a count of decimal places followed by the VLN of the scaled number: 1.5 gives {1,
    // 15}, 0.001 gives {3, 1}, and 2 gives {0, 2}.
    EXPECT_EQ(emu::FVLN(2), H({0, 2}));
    EXPECT_EQ(emu::FVLN(1.5), H({1, 15}));
    EXPECT_EQ(emu::FVLN(0.001), H({3, 1}));
    EXPECT_EQ(emu::FVLN(1.5, 4), H({1, 15, 0, 0}));
    EXPECT_FALSE(emu::FVLN(-1));
    EXPECT_FALSE(emu::FVLN(70000, 2)); // three bytes of number in a record of two
    // A record is the tag and the length, each as two little-endian bytes, then the value: 1008 is
    // 0x03F0, so {0xF0, 0x03}, then {2, 0} for the length.
    EXPECT_EQ(emu::TagRecord(1008, "ab"), H({0xF0, 0x03, 2, 0}) + "ab");

    // Type 0 keeps the low byte, so 0x1FF gives 0xFF. Type 3 takes raw bytes or decimal text, and
    // type 11 pads its FVLN to the given length. Type 6 writes the Unix time as four little-endian
    // bytes, and type 10 does not encode at all.
    struct Case {
        const char* name;
        emu::TagInput in;
        std::optional<std::string> value;
    } cases[] = {
        {"byte", {.type = 0, .intValue = 0x1FF}, H({0xFF})},
        {"uint16", {.type = 1, .intValue = 258}, H({2, 1})},
        {"uint32", {.type = 2, .intValue = 258}, H({2, 1, 0, 0})},
        {"VLN from its bytes", {.type = 3, .bin = H({2, 1})}, H({2, 1})},
        {"VLN from decimal text", {.type = 3, .vln = "258"}, H({2, 1})},
        {"VLN of no number", {.type = 3, .vln = "2x"}, std::nullopt},
        {"FVLN 4", {.type = 4, .fvln = 1.5}, H({1, 15})},
        {"FVLN 11 with its length", {.type = 11, .length = 3, .fvln = 2}, H({0, 2, 0})},
        {"bit field", {.type = 5, .bin = H({5})}, H({5})},
        {"Unix time", {.type = 6, .unixTime = DateFromUnixTime(0x01020304).value}, H({4, 3, 2, 1})},
        {"string", {.type = 7, .str = "abc"}, std::string("abc")},
        {"byte array", {.type = 9, .bin = H({0, 1})}, H({0, 1})},
        {"type 10", {.type = 10}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value that cannot be encoded comes back as nullopt.
        EXPECT_EQ(emu::EncodeTagValue(c.in), c.value);
    }
}

class FNReceipts : public vontel::testing::IsolatedState {
protected:
    void SetUp() override
    {
        IsolatedState::SetUp();
        // Every test starts with a session already open and can make receipts at once.
        ASSERT_EQ(drv.FNOpenSession(), 0);
    }
    std::shared_ptr<emu::VirtualRegister> device() { return emu::OpenVirtualRegister("COM1"); }
    // A number that names no document fails the test, and an empty FNDocument is returned so
    // callers still get a value.
    emu::FNDocument Document(Integer number)
    {
        auto d = emu::FindFNDocument(device()->Snapshot(), number);
        EXPECT_TRUE(d);
        return d.value_or(emu::FNDocument{});
    }
    std::string DocumentTLV(Integer number) { return emu::FNDocumentTLV(Document(number), "0012345678901234"); }
    // Every item property is set on each call so that nothing carries over from an earlier item:
    // no separate sum, tax 1, department 0 and the two sign fields. The price is turned into
    // Currency by CurrencyFromDouble.
    void Item(Integer type, double price, double quantity, const char* name = "Товар")
    {
        drv.setCheckType(type);
        drv.setPrice(CurrencyFromDouble(price));
        drv.setQuantity(quantity);
        drv.setSumm1(0);
        drv.setSumm1Enabled(false);
        drv.setTax1(1);
        drv.setDepartment(0);
        drv.setPaymentTypeSign(4);
        drv.setPaymentItemSign(1);
        drv.setStringForPrinting(FromUtf8(name));
        ASSERT_EQ(drv.FNOperation(), 0);
    }
    // Only sets the tag's properties; the caller picks the call that sends or adds it.
    void Tag(Integer tag, Integer type, const char* value)
    {
        drv.setTagNumber(tag);
        drv.setTagType(type);
        drv.setTagValueStr(FromUtf8(value));
    }
    // All 16 payment sums and 6 tax values are zeroed, along with the rounding and the text, and
    // the tax type is set to 1, so a close sees only the sums the test sets afterwards.
    void ClearSums()
    {
        for (int k = 1; k <= 16; ++k) drv.set("Summ" + std::to_string(k), Currency{0});
        for (int k = 1; k <= 6; ++k) drv.set("TaxValue" + std::to_string(k), Currency{0});
        drv.setRoundingSumm(0);
        drv.setTaxType(1);
        drv.setStringForPrinting(u"");
    }
    Vontel drv; // on the virtual register "COM1"
};

TEST_F(FNReceipts, ReceiptWithTagsKeptAsADocument)
{
    drv.setCustomerEmail(u"+79001234567");
    ASSERT_EQ(drv.FNSendCustomerEmail(), 0);
    Item(1, 100, 2);
    // Bound to the item: the agent sign and the agent data as a structured tag.
    drv.setTagNumber(1222);
    drv.setTagType(0);
    drv.setTagValueInt(4);
    ASSERT_EQ(drv.FNSendTagOperation(), 0);
    drv.setTagNumber(1223);
    ASSERT_EQ(drv.FNBeginSTLVTag(), 0);
    Tag(1073, 7, "+79001112233");
    ASSERT_EQ(drv.FNAddTag(), 0);
    drv.setTagNumber(1223);
    ASSERT_EQ(drv.FNSendSTLVTagOperation(), 0);
    Item(1, 50.5, 1, "Второй");
    drv.setDivisionalQuantity(false);

    ClearSums();
    drv.setSumm1(CurrencyFromDouble(100));
    drv.setSumm2(CurrencyFromDouble(150));
    drv.setTaxValue1(CurrencyFromDouble(41.75));
    drv.setRoundingSumm(50 * kCurrencyScale); // 50 kopecks off
    ASSERT_EQ(drv.FNCloseCheckEx(), 0);
    // The items make 200.00 plus 50.50, which is 250.50. The 0.50 rounding brings that to 250.00,
    // exactly the 100 paid in Summ1 and 150 in Summ2, so there is no change.
    EXPECT_EQ(drv.Change(), 0);
    const Integer number = drv.DocumentNumber();
    EXPECT_EQ(drv.ReceiptNumber(), 1);

    const emu::FNDocument d = Document(number);
    EXPECT_EQ(d.type, emu::kFNReceipt);
    EXPECT_EQ(static_cast<Integer>(d.sign), drv.FiscalSign());
    // Sums in the TLV are in kopecks: 100 as 10000, 150 as 15000, and the 41.75 tax as 4175.
    const auto records = Records(DocumentTLV(number));
    EXPECT_EQ(One(records, 1054), H({1}));
    EXPECT_EQ(One(records, 1020), emu::VLN(25000, 4)); // 250.50 less the rounding
    EXPECT_EQ(One(records, 1055), H({1}));
    EXPECT_EQ(One(records, 1008), "+79001234567");
    EXPECT_EQ(One(records, 1031), emu::VLN(10000));
    EXPECT_EQ(One(records, 1081), emu::VLN(15000));
    EXPECT_EQ(One(records, 1102), emu::VLN(4175));
    ASSERT_EQ(records.count(1059), 2u);
    // A multimap keeps records with equal tags in insertion order, so the first 1059 is the item
    // that the tags followed.
    auto item = records.equal_range(1059).first;
    const auto first = Records(item->second);
    EXPECT_EQ(One(first, 1030), vontel::TextToBytes(FromUtf8("Товар")));
    EXPECT_EQ(One(first, 1079), emu::VLN(10000));
    // Quantity 2 is an FVLN with no decimal places, so {0, 2}. The item sum 1043 is 2 times
    // 100.00, which is 20000.
    EXPECT_EQ(One(first, 1023), H({0, 2}));
    EXPECT_EQ(One(first, 1043), emu::VLN(20000));
    EXPECT_EQ(One(first, 1222), H({4}));
    EXPECT_EQ(Records(One(first, 1223)).count(1073), 1u);
    const auto second = Records(std::next(item)->second);
    EXPECT_EQ(One(second, 1043), emu::VLN(5050));
    // The agent tags are bound only to the item they were sent after.
    EXPECT_EQ(second.count(1222), 0u);

    // The next receipt starts clean.
    Item(1, 10, 1);
    ClearSums();
    drv.setSumm1(CurrencyFromDouble(20));
    ASSERT_EQ(drv.FNCloseCheckEx(), 0);
    // The second receipt pays 20 for 10 and gets 10 change, and carries over neither the customer
    // contact nor the first receipt's items.
    EXPECT_EQ(drv.Change(), CurrencyFromDouble(10));
    const auto next = Records(DocumentTLV(drv.DocumentNumber()));
    EXPECT_EQ(next.count(1008), 0u);
    EXPECT_EQ(next.count(1059), 1u);
}

// Half a kopeck of price times quantity goes to the item's sum as a whole kopeck, and so to the
// total and the change.
TEST_F(FNReceipts, ItemSumRoundedToTheKopeck)
{
    Item(1, 100.25, 1.5);
    Item(1, 50, 2);
    ClearSums();
    drv.setSumm1(CurrencyFromDouble(300));
    ASSERT_EQ(drv.FNCloseCheckEx(), 0);
    // 100.25 times 1.5 is 150.375, which becomes 150.38. Adding 100 gives 250.38, and paying 300
    // leaves 49.62 change.
    EXPECT_EQ(drv.Change(), CurrencyFromDouble(49.62));
    const auto records = Records(DocumentTLV(drv.DocumentNumber()));
    EXPECT_EQ(One(records, 1020), emu::VLN(25038, 4));
    EXPECT_EQ(One(Records(records.equal_range(1059).first->second), 1043), emu::VLN(15038));
}

TEST_F(FNReceipts, CloseRefusals)
{
    ClearSums();
    // With no receipt open, the close is refused with NotInMode.
    EXPECT_EQ(drv.FNCloseCheckEx(), rc::NotInMode);
    Item(1, 100, 1);
    struct Case {
        const char* name;
        std::function<void()> set;
        Integer code;
    } cases[] = {
        {"too little", [&] { drv.setSumm1(CurrencyFromDouble(99.99)); }, emu::kPaymentBelowTotal},
        {"change from a card", [&] { drv.setSumm2(CurrencyFromDouble(120)); }, rc::BadParameters},
        {"a negative sum", [&] { drv.setSumm14(CurrencyFromDouble(-1)); drv.setSumm1(CurrencyFromDouble(101)); }, rc::BadParameters},
        {"a negative tax", [&] { drv.setSumm1(CurrencyFromDouble(100)); drv.setTaxValue6(-100); }, rc::BadParameters},
        {"two tax systems", [&] { drv.setSumm1(CurrencyFromDouble(100)); drv.setTaxType(3); }, rc::BadParameters},
        {"a rouble of rounding", [&] { drv.setSumm1(CurrencyFromDouble(100)); drv.setRoundingSumm(100 * kCurrencyScale); }, rc::BadParameters},
        {"part of a kopeck of rounding", [&] { drv.setSumm1(CurrencyFromDouble(100)); drv.setRoundingSumm(5000); }, rc::BadParameters},
    };
    // Each case starts from cleared sums with the item still open, so the refusals leave the
    // receipt open for the final close.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSums();
        c.set();
        EXPECT_EQ(drv.FNCloseCheckEx(), c.code);
    }
    // Still open: every payment kind counts.
    ClearSums();
    // Summ1 pays 1.50 and the other fifteen pay 6.60 each, 99.00 together, so 100.50 against a
    // total of 100 leaves 0.50 change.
    for (int k = 1; k <= 16; ++k) drv.set("Summ" + std::to_string(k), CurrencyFromDouble(k == 1 ? 1.5 : 6.6));
    ASSERT_EQ(drv.FNCloseCheckEx(), 0);
    EXPECT_EQ(drv.Change(), CurrencyFromDouble(0.5));
    const auto records = Records(DocumentTLV(drv.DocumentNumber()));
    // The change comes out of the cash, so 1.50 less 0.50 leaves 100 kopecks in 1031.
    EXPECT_EQ(One(records, 1031), emu::VLN(100));
    // Twelve of the fifteen 6.60 payments add up in 1081, and the other three go one each to 1215,
    // 1216 and 1217.
    EXPECT_EQ(One(records, 1081), emu::VLN(660 * 12));
    EXPECT_EQ(One(records, 1215), emu::VLN(660));
    EXPECT_EQ(One(records, 1216), emu::VLN(660));
    EXPECT_EQ(One(records, 1217), emu::VLN(660));
}

TEST_F(FNReceipts, OpenCancelAndModeEight)
{
    drv.setCheckType(2); // sale return
    ASSERT_EQ(drv.FNOpenCheckCorrection(), 0);
    // A second open while one is open is refused, and the register reports mode 8.
    EXPECT_EQ(drv.FNOpenCheckCorrection(), emu::kReceiptOpen);
    ASSERT_EQ(drv.GetECRStatus(), 0);
    EXPECT_EQ(drv.ECRMode(), 8);
    drv.setCheckType(1);
    drv.setPrice(CurrencyFromDouble(1));
    drv.setQuantity(1);
    // An item of another type than the open receipt is refused.
    EXPECT_EQ(drv.FNOperation(), rc::BadParameters); // another type than the open one
    ASSERT_EQ(drv.CancelCheck(), 0);
    ASSERT_EQ(drv.GetECRStatus(), 0);
    EXPECT_EQ(drv.ECRMode(), 2);
    // The cancel returns the register to mode 2, and a second cancel finds nothing to cancel.
    EXPECT_EQ(drv.CancelCheck(), rc::NotInMode);

    // A correction receipt opened as such is kept as one.
    drv.setCheckType(2);
    ASSERT_EQ(drv.FNOpenCheckCorrection(), 0);
    Item(2, 10, 1);
    ClearSums();
    drv.setSumm1(CurrencyFromDouble(10));
    // The drawer holds 100 before this return pays 10 out in cash.
    device()->Update([](emu::DeviceState& s) { s.cashInDrawer = CurrencyFromDouble(100); });
    ASSERT_EQ(drv.FNCloseCheckEx(), 0);
    EXPECT_EQ(Document(drv.DocumentNumber()).type, emu::kFNCorrectionReceipt);
    // Tag 1054 carries the type the receipt was opened with, 2.
    EXPECT_EQ(One(Records(DocumentTLV(drv.DocumentNumber())), 1054), H({2}));
}

TEST_F(FNReceipts, CorrectionReceipts)
{
    // Begun, with the basis tags, then built.
    ASSERT_EQ(drv.FNBeginCorrectionReceipt(), 0);
    Tag(1177, 7, "Описание");
    ASSERT_EQ(drv.FNSendTag(), 0);
    drv.setTagNumber(1178);
    drv.setTagType(6);
    drv.setTagValueDateTime(DateFromParts(2018, 4, 4));
    ASSERT_EQ(drv.FNSendTag(), 0);
    drv.setCorrectionType(1);
    drv.setCalculationSign(1);
    drv.setTaxType(32);
    // Summ1 is the total, Summ2 the cash and Summ3 the electronic payment, and Summ8 gives the
    // 2.73 that appears as 273 in 1103.
    for (int k = 1; k <= 12; ++k) drv.set("Summ" + std::to_string(k), Currency{0});
    drv.setSumm1(CurrencyFromDouble(30));
    drv.setSumm2(CurrencyFromDouble(10));
    drv.setSumm3(CurrencyFromDouble(20));
    drv.setSumm8(CurrencyFromDouble(2.73));
    ASSERT_EQ(drv.FNBuildCorrectionReceipt2(), 0);
    EXPECT_EQ(drv.ReceiptNumber(), 1);
    const Integer number = drv.DocumentNumber();
    EXPECT_EQ(Document(number).type, emu::kFNCorrectionReceipt);
    const auto records = Records(DocumentTLV(number));
    // The correction type, calculation sign and tax type 32 each come out as a single byte, and
    // the date in 1178 as a four-byte Unix time.
    EXPECT_EQ(One(records, 1173), H({1}));
    EXPECT_EQ(One(records, 1054), H({1}));
    EXPECT_EQ(One(records, 1055), H({32}));
    EXPECT_EQ(One(records, 1177), vontel::TextToBytes(FromUtf8("Описание")));
    EXPECT_EQ(One(records, 1178), emu::VLN(static_cast<std::uint64_t>(DateToUnixTime(DateFromParts(2018, 4, 4))), 4));
    EXPECT_EQ(One(records, 1031), emu::VLN(1000));
    EXPECT_EQ(One(records, 1081), emu::VLN(2000));
    EXPECT_EQ(One(records, 1103), emu::VLN(273));

    // Payments that do not make the total, a calculation sign out of range.
    drv.setSumm3(CurrencyFromDouble(19));
    EXPECT_EQ(drv.FNBuildCorrectionReceipt2(), rc::BadParameters);
    drv.setSumm3(CurrencyFromDouble(20));
    drv.setCalculationSign(5);
    EXPECT_EQ(drv.FNBuildCorrectionReceipt2(), rc::BadParameters);

    // The older build: the sign in CheckType when CalculationSign is not set, the total its payments.
    drv.setCalculationSign(0);
    drv.setCheckType(1);
    drv.setCorrectionType(0);
    drv.setTax1(0);
    for (int k = 1; k <= 5; ++k) drv.set("Summ" + std::to_string(k), Currency{0});
    drv.setSumm1(CurrencyFromDouble(5));
    ASSERT_EQ(drv.FNBuildCorrectionReceipt(), 0);
    EXPECT_EQ(One(Records(DocumentTLV(drv.DocumentNumber())), 1054), H({1}));
    // The older build's correction receipt is counted with the first one, so ReceiptNumber is 2.
    EXPECT_EQ(drv.ReceiptNumber(), 2);
}

// However a receipt is opened, the paper names its calculation sign under its title, as the
// document's tag 1054 does: a return is not printed like a sale.
TEST_F(FNReceipts, TheTapeNamesTheCalculationSignOfTheDocument)
{
    // Cash in the drawer lets the return and the expense types pay 10 out in cash.
    device()->Update([](emu::DeviceState& s) { s.cashInDrawer = CurrencyFromDouble(1000); });
    const char* const signs[] = {"ПРИХОД", "ВОЗВРАТ ПРИХОДА", "РАСХОД", "ВОЗВРАТ РАСХОДА"};
    // The older open codes of each type (0 sale, 1 purchase, 2 sale return, 3 purchase return).
    const Integer openCodes[] = {0, 2, 1, 3};
    const auto close = [&] {
        ClearSums();
        drv.setSumm1(CurrencyFromDouble(10));
        return drv.FNCloseCheckEx();
    };
    struct Way {
        const char* name;
        const char* title;
        std::function<Integer(Integer type)> run;
    } ways[] = {
        {"begun by its first item", "КАССОВЫЙ ЧЕК",
         [&](Integer type) {
             Item(type, 10, 1);
             return close();
         }},
        {"opened by the older command", "КАССОВЫЙ ЧЕК",
         [&](Integer type) {
             drv.setCheckType(openCodes[type - 1]);
             // A nonzero open code is returned straight away so that the ASSERT in the loop
             // reports it.
             if (const Integer code = drv.OpenCheck()) return code;
             Item(type, 10, 1);
             return close();
         }},
        {"a correction receipt opened", "ЧЕК КОРРЕКЦИИ",
         [&](Integer type) {
             drv.setCheckType(openCodes[type - 1]);
             if (const Integer code = drv.FNOpenCheckCorrection()) return code;
             Item(type, 10, 1);
             return close();
         }},
        {"a correction receipt built", "ЧЕК КОРРЕКЦИИ 10.00",
         [&](Integer type) {
             ClearSums();
             drv.setCorrectionType(0);
             drv.setCalculationSign(type);
             drv.setSumm1(CurrencyFromDouble(10));
             drv.setSumm2(CurrencyFromDouble(10));
             return drv.FNBuildCorrectionReceipt2();
         }},
    };
    for (const Way& way : ways) {
        for (Integer type = 1; type <= 4; ++type) {
            SCOPED_TRACE(std::string(way.name) + ", " + signs[type - 1]);
            // The tape length is taken before each run, so only the lines that run printed are
            // checked.
            const std::size_t from = device()->transient().printed.size();
            ASSERT_EQ(way.run(type), 0);
            const std::vector<std::string>& tape = device()->transient().printed;
            ASSERT_GE(tape.size(), from + 2);
            EXPECT_EQ(tape[from], way.title);
            EXPECT_EQ(tape[from + 1], signs[type - 1]);
            // On the tape and in tag 1054, the sign must match the type, whichever way the receipt
            // was made.
            EXPECT_EQ(One(Records(DocumentTLV(drv.DocumentNumber())), 1054), H({type}));
        }
    }
}

TEST_F(FNReceipts, TagDescriptionsAndTagsAsTLV)
{
    drv.setTagNumber(1008);
    // For 1008 the dictionary gives string type 7 with a length of 64.
    ASSERT_EQ(drv.FNGetTagDescription(), 0);
    EXPECT_EQ(drv.TagType(), 7);
    EXPECT_EQ(drv.TagValueLength(), 64);
    EXPECT_EQ(ToUtf8(drv.TagDescription()), "Телефон или электронный адрес покупателя");
    drv.setTagNumber(9999);
    EXPECT_EQ(drv.FNGetTagDescription(), rc::BadParameters);

    // With length 0, type 11 is not padded.
    drv.setTagNumber(1023);
    drv.setTagType(11);
    drv.setTagValueLength(0);
    drv.setTagValueFVLND(1.5);
    ASSERT_EQ(drv.GetTagAsTLV(), 0);
    // FF03 is tag 1023, 0x03FF in little-endian order, and 0200 is the length 2. 01 0F is the FVLN
    // of 1.5.
    EXPECT_EQ(ToUtf8(drv.TLVDataHex()), "FF030200010F");
    // A structured tag: the one being built, ended.
    drv.setTagNumber(1291);
    ASSERT_EQ(drv.FNBeginSTLVTag(), 0);
    drv.setTagNumber(1293);
    drv.setTagType(3);
    drv.setTagValueBin(u"");
    drv.setTagValueVLN(u"1");
    ASSERT_EQ(drv.FNAddTag(), 0);
    drv.setTagNumber(1291);
    drv.setTagType(8);
    ASSERT_EQ(drv.GetTagAsTLV(), 0);
    // 0B05 is tag 1291, 0500 the length 5, and then the inner record: 0D05 is tag 1293, 0100 the
    // length 1, and 01 the VLN of 1.
    EXPECT_EQ(ToUtf8(drv.TLVDataHex()), "0B0505000D05010001");
    // GetTagAsTLV ended the structured tag, so adding to it is refused.
    EXPECT_EQ(drv.FNAddTag(), rc::BadOperation);
    // Nothing of it reached a document.
    Item(1, 1, 1);
    ClearSums();
    drv.setSumm1(CurrencyFromDouble(1));
    ASSERT_EQ(drv.FNCloseCheckEx(), 0);
    const auto records = Records(DocumentTLV(drv.DocumentNumber()));
    // Neither tag encoded by GetTagAsTLV reached the next receipt.
    EXPECT_EQ(records.count(1023), 0u);
    EXPECT_EQ(records.count(1291), 0u);
}

} // namespace
