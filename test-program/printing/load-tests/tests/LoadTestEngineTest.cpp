// The receipt generator without a window: its tables, its random choices over many seeded draws,
// and its calls against a scripted register (shifts, cycling, busy retries, stops, the unlock).
#include "Link.h"
#include "EError.h"
#include "Journal.h"
#include "LoadTest.h"
#include "ScriptedRegister.h"
#include "Vontel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace quorbin {
namespace {

// GetCycleValue counts 1..n over and over: i = 4 of 3 gives 1, 6 of 2 gives 2, and 17 of 16 gives
// 1.
TEST(LoadTestTables, CycleValue)
{
    struct Case {
        int i, n, expected;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{2, 1, 1}, Case{1, 3, 1}, Case{3, 3, 3}, Case{4, 3, 1}, Case{5, 2, 1},
                          Case{6, 2, 2}, Case{17, 16, 1}})
        EXPECT_EQ(GetCycleValue(c.i, c.n), c.expected) << c.i << " of " << c.n;
}

TEST(LoadTestTables, OldReceiptType)
{
    // Indexed by receipt type 0 to 5. Types 2, 3 and 4 map to 2, 1 and 3; types 0, 1 and 5 map to
    // 0.
    const int expected[] = {0, 0, 2, 1, 3, 0};
    for (int t = 0; t <= 5; ++t) EXPECT_EQ(CheckTypeToOldType(t), expected[t]) << t;
}

// The number, its blank and the name together are cut to 128 characters.
TEST(LoadTestTables, ItemNameCut)
{
    const std::u16string name128(128, u'я');
    EXPECT_EQ(PositionText(12, u"Товар", true), u"12 Товар");
    EXPECT_EQ(PositionText(12, u"Товар", false), u"Товар");
    EXPECT_EQ(PositionText(1, name128, false), name128);
    // With the number, "1 " takes two of the 128 characters, so only 126 of the name remain.
    EXPECT_EQ(PositionText(1, name128, true), u"1 " + name128.substr(0, 126));
    // Without the number, a 130-character name loses its last two characters.
    EXPECT_EQ(PositionText(100, name128 + u"xy", false), name128);
}

TEST(LoadTestTables, Enabling)
{
    struct Case {
        const char* name;
        TLoadTestChoices choices;
        TLoadTestEnabled expected;
    };
    // Each case starts from default-constructed structs and sets only the fields it names, so the
    // expected enabling differs from the default only there. Cycling lists keep the value controls
    // on; only random lists turn them off. UnlimitedDayCount without CloseDay changes nothing.
    TLoadTestChoices randomLists;
    randomLists.ReceiptTypeApplyType = randomLists.DepartmentApplyType = randomLists.SNOApplyType = atRandom;
    randomLists.PaymentApplyType = randomLists.TaxApplyType = atRandom;
    TLoadTestEnabled listsOff;
    listsOff.ReceiptType = listsOff.Department = listsOff.SNO = listsOff.PaymentType = listsOff.Tax = false;
    TLoadTestChoices cycling = randomLists;
    cycling.ReceiptTypeApplyType = cycling.DepartmentApplyType = cycling.SNOApplyType = atCycle;
    cycling.PaymentApplyType = cycling.TaxApplyType = atCycle;
    TLoadTestChoices boxes;
    boxes.RandomQuantity = boxes.RandomPrice = boxes.RandomOperationCount = boxes.RandomReceiptCount = true;
    TLoadTestEnabled boxesOff;
    boxesOff.Quantity = boxesOff.Price = boxesOff.OperationCount = boxesOff.ReceiptCount = false;
    TLoadTestChoices closing;
    closing.CloseDay = true;
    TLoadTestEnabled closingOn;
    closingOn.DayCount = closingOn.UnlimitedDayCount = true;
    TLoadTestChoices endless = closing;
    endless.UnlimitedDayCount = true;
    TLoadTestEnabled endlessOn;
    endlessOn.UnlimitedDayCount = true;
    TLoadTestChoices endlessNoClose;
    endlessNoClose.UnlimitedDayCount = true;
    for (const Case& c : {Case{"defaults", {}, {}}, Case{"random lists", randomLists, listsOff},
                          Case{"cycling lists", cycling, {}}, Case{"random boxes", boxes, boxesOff},
                          Case{"closing shifts", closing, closingOn}, Case{"endless shifts", endless, endlessOn},
                          Case{"endless without closing", endlessNoClose, {}}})
        EXPECT_TRUE(LoadTestEnabling(c.choices) == c.expected) << c.name;
}

TEST(LoadTestTables, ThousandSeededDraws)
{
    // The driver has no link, so this test relies on the two Random methods making no register
    // call.
    vontel::Vontel drv;
    TLoadTest test(drv, 12345, {});
    std::set<int> types, masks;
    for (int i = 0; i < 1000; ++i) {
        types.insert(test.RandomReceiptType());
        masks.insert(test.RandomTaxSystem());
    }
    // With seed 12345, 1000 draws must hit every receipt type 1 to 3 and every single-bit tax mask
    // 1 to 16, and nothing else.
    EXPECT_EQ(types, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(masks, (std::set<int>{1, 2, 4, 8, 16}));
}

class LoadTestEngine : public ::testing::Test {
protected:
    LoadTestEngine()
    {
        // The driver talks to the scripted register in-process, so every call and its inputs can
        // be inspected afterwards.
        drv.setLink(std::make_shared<vontel::DirectLink>(reg));
        drv.setJournal(journal);
        // The subtotal answer becomes the sum the close is expected to carry, as in 1230000 below.
        reg->Answer("CheckSubTotal", 0, {{"Summ1", vontel::Currency{1230000}}});
        // Each pause is only counted, so retry tests see how many waits happened without any
        // delay.
        hooks.Pause = [this](int) { ++pauses; };
        hooks.Stopped = [this] { return stop; };
    }

    // Runs, and tells what ended the run: "" when it went through, "abort", or the error's text.
    std::string Run(const TTestReceiptParams& params)
    {
        // A fresh engine with seed 7 is built on each call from the current hooks, so a test that
        // changes RetryLimit or Progress before Run is honoured.
        TLoadTest test(drv, 7, hooks);
        try {
            test.Run(params);
        } catch (const common::EAbort&) {
            return "abort";
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    std::vector<int> Inputs(const char* method, const char* property)
    {
        std::vector<int> values;
        for (const auto& call : reg->CallsOf(method)) {
            const vontel::Value* v = call.Input(property);
            // -1 marks a call that lacked the property, keeping one entry per call.
            values.push_back(v ? static_cast<int>(vontel::ToInteger(*v)) : -1);
        }
        return values;
    }
    std::vector<std::string> Calls() { return reg->CallNames(); }

    std::shared_ptr<vontel::ScriptedRegister> reg = std::make_shared<vontel::ScriptedRegister>();
    std::shared_ptr<vontel::MemoryJournal> journal = std::make_shared<vontel::MemoryJournal>();
    vontel::Vontel drv;
    TLoadTest::Hooks hooks;
    int pauses = 0;
    bool stop = false;
};

// One receipt of one item: what is called, in order, with the document requests.
TEST_F(LoadTestEngine, OneReceiptInOrder)
{
    TTestReceiptParams p;
    p.RequestDocumentStatus = true;
    // Mode 8 brings in SysAdminCancelCheck; DocumentNumber 40 makes the engine look up document
    // 41, the one it just closed.
    reg->Answer("GetECRStatus", 0, {{"ECRMode", vontel::Integer{8}}});
    reg->Answer("FNGetStatus", 0, {{"DocumentNumber", vontel::Integer{40}}});
    EXPECT_EQ(Run(p), "");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"LockPort", "GetECRStatus", "SysAdminCancelCheck", "WaitForPrinting",
                                                 "FNGetStatus", "OpenCheck", "FNOperation", "CheckSubTotal",
                                                 "FNCloseCheckEx", "FNFindDocument", "FNGetInfoExchangeStatus",
                                                 "WaitForPrinting", "WaitForPrinting", "UnlockPort"}));
    EXPECT_EQ(Inputs("FNFindDocument", "DocumentNumber"), std::vector<int>{41});
    const auto close = reg->CallsOf("FNCloseCheckEx").at(0);
    // The whole subtotal is put in Summ1, the payment type the default parameters select.
    EXPECT_EQ(vontel::ToCurrency(*close.Input("Summ1")), 1230000);
    EXPECT_EQ(vontel::ToInteger(*close.Input("TaxType")), 0);
    const auto item = reg->CallsOf("FNOperation").at(0);
    EXPECT_EQ(vontel::ToUtf8(vontel::ToText(*item.Input("StringForPrinting"))), "1 Товар");
    EXPECT_EQ(vontel::ToInteger(*item.Input("PaymentItemSign")), 4);
}

// Without closing shifts the run is one shift, whatever the shift count, and prints no Z report.
TEST_F(LoadTestEngine, OneShiftWithoutClosing)
{
    TTestReceiptParams p;
    // Without CloseDay the day count of 5 is ignored: one shift, 3 receipts, no Z report. With
    // CloseDay and 2 days it is 2 × 3 = 6 receipts and 2 reports.
    p.DayCount = 5;
    p.ReceiptCount = 3;
    EXPECT_EQ(Run(p), "");
    EXPECT_EQ(reg->CallsOf("OpenCheck").size(), 3u);
    EXPECT_TRUE(reg->CallsOf("PrintReportWithCleaning").empty());
    reg->Reset();
    reg->Answer("CheckSubTotal", 0, {{"Summ1", vontel::Currency{10000}}});
    p.CloseDay = true;
    p.DayCount = 2;
    EXPECT_EQ(Run(p), "");
    EXPECT_EQ(reg->CallsOf("OpenCheck").size(), 6u);
    EXPECT_EQ(reg->CallsOf("PrintReportWithCleaning").size(), 2u);
}

// The value each apply type gives, receipt by receipt; all items of a receipt share it.
TEST_F(LoadTestEngine, ValuesPerApplyType)
{
    TTestReceiptParams p;
    p.ReceiptCount = 4;
    p.OperationCount = 2;
    p.Tax = 2;
    p.TaxApplyType = atCycle;
    p.Department = 3;
    p.DepartmentApplyType = atCycle;
    p.ReceiptType = 3;
    p.ReceiptTypeApplyType = atCycle;
    p.SNO = 4;
    p.SNOApplyType = atCycle;
    p.PaymentType = 4;
    EXPECT_EQ(Run(p), "");
    // Each receipt takes the next cycle value, and both of its items share it: tax cycles 1,2,1,2
    // over 4 receipts; department and type cycle 1,2,3,1.
    EXPECT_EQ(Inputs("FNOperation", "Tax1"), (std::vector<int>{1, 1, 2, 2, 1, 1, 2, 2}));
    EXPECT_EQ(Inputs("FNOperation", "Department"), (std::vector<int>{1, 1, 2, 2, 3, 3, 1, 1}));
    EXPECT_EQ(Inputs("FNOperation", "CheckType"), (std::vector<int>{1, 1, 2, 2, 3, 3, 1, 1}));
    // OpenCheck gets the old-type mapping of the cycled types 1,2,3,1, which is 0,2,1,0.
    EXPECT_EQ(Inputs("OpenCheck", "CheckType"), (std::vector<int>{0, 2, 1, 0}));
    // SNO 4 cycles over the masks 1, 2 and 4, so four receipts send 1,2,4,1.
    EXPECT_EQ(Inputs("FNCloseCheckEx", "TaxType"), (std::vector<int>{1, 2, 4, 1}));
    // Exact: the payment type's own sum takes the total.
    for (const auto& close : reg->CallsOf("FNCloseCheckEx")) {
        EXPECT_EQ(vontel::ToCurrency(*close.Input("Summ4")), 1230000);
        EXPECT_EQ(vontel::ToCurrency(*close.Input("Summ1")), 0);
    }

    reg->Reset();
    p.TaxApplyType = p.DepartmentApplyType = p.ReceiptTypeApplyType = p.SNOApplyType = p.PaymentApplyType = atRandom;
    p.ReceiptCount = 30;
    EXPECT_EQ(Run(p), "");
    // Random choices are checked only against their ranges: tax 1 to 6, department 0 to 15, type 1
    // to 3.
    for (int tax : Inputs("FNOperation", "Tax1")) EXPECT_TRUE(tax >= 1 && tax <= 6) << tax;
    for (int dep : Inputs("FNOperation", "Department")) EXPECT_TRUE(dep >= 0 && dep <= 15) << dep;
    for (int type : Inputs("FNOperation", "CheckType")) EXPECT_TRUE(type >= 1 && type <= 3) << type;
}

// 80, 80, then the answer: the call is repeated with a pause between; the close repeats on 50.
TEST_F(LoadTestEngine, BusyRetries)
{
    reg->Codes("FNOperation", {80, 80, 0});
    reg->Codes("FNCloseCheckEx", {50, 0});
    EXPECT_EQ(Run({}), "");
    EXPECT_EQ(reg->CallsOf("FNOperation").size(), 3u);
    EXPECT_EQ(reg->CallsOf("FNCloseCheckEx").size(), 2u);
    // One pause per repeat: two for FNOperation and one for the close, three in all.
    EXPECT_EQ(pauses, 3);
}

// A register that stays busy ends the run after the bound with an error naming the command, and
// the port is unlocked.
TEST_F(LoadTestEngine, BusyBoundReached)
{
    // With a limit of 5 the command is called 5 times with 4 pauses between, and then the error
    // names the command and the code 80.
    hooks.RetryLimit = 5;
    reg->Codes("FNOperation", {80});
    const std::string error = Run({});
    EXPECT_NE(error.find("FNOperation"), std::string::npos) << error;
    EXPECT_NE(error.find("80"), std::string::npos) << error;
    EXPECT_EQ(reg->CallsOf("FNOperation").size(), 5u);
    EXPECT_EQ(pauses, 4);
    EXPECT_EQ(Calls().back(), "UnlockPort");
}

// "Прервать" during the second receipt: it ends before its next item, silently, unlocked.
TEST_F(LoadTestEngine, StopAtSecondReceipt)
{
    TTestReceiptParams p;
    p.ReceiptCount = 5;
    // The stop flag is raised after the first receipt. The second receipt is opened but stops
    // before its item, so there are 2 opens and 1 close.
    hooks.Progress = [this](const TReceiptTestState& state) {
        if (state.RecCount == 1) stop = true;
    };
    EXPECT_EQ(Run(p), "abort");
    EXPECT_EQ(reg->CallsOf("OpenCheck").size(), 2u);
    EXPECT_EQ(reg->CallsOf("FNCloseCheckEx").size(), 1u);
    EXPECT_EQ(Calls().back(), "UnlockPort");
}

// A failed call ends the run silently, and the port is unlocked all the same.
TEST_F(LoadTestEngine, UnlockAfterCheckAbort)
{
    // A failing OpenCheck ends the run right there. A failing LockPort still ends with UnlockPort,
    // so the unlock doesn't depend on the lock succeeding.
    reg->Codes("OpenCheck", {0x33});
    EXPECT_EQ(Run({}), "abort");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"LockPort", "GetECRStatus", "WaitForPrinting", "OpenCheck", "UnlockPort"}));
    reg->Reset();
    reg->Codes("LockPort", {0x50});
    EXPECT_EQ(Run({}), "abort");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"LockPort", "UnlockPort"}));
}

// Cycling over an empty choice is refused before any call, naming the field.
TEST_F(LoadTestEngine, EmptyChoiceRefused)
{
    struct Case {
        void (*set)(TTestReceiptParams&);
        const char* field;
    };
    // Each case cycles a field whose default list selection is empty. The error names that field's
    // label.
    for (const Case& c : {Case{[](TTestReceiptParams& p) { p.DepartmentApplyType = atCycle; }, "\"Отдел:\""},
                          Case{[](TTestReceiptParams& p) { p.SNOApplyType = atCycle; }, "\"СНО:\""}}) {
        TTestReceiptParams p;
        c.set(p);
        const std::string error = Run(p);
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
    // The register isn't reset between the cases, so this one check proves that neither refused
    // run made any call.
    EXPECT_TRUE(Calls().empty());
}

} // namespace
} // namespace quorbin
