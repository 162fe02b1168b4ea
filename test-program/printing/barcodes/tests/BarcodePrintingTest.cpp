// The barcode tables and the sequences around a barcode, against a scripted register.
#include "BarcodePrinting.h"
#include "ScriptedRegister.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorbin {
namespace {

// The driver talks to the scripted register through a direct link and logs each set and call in
// the memory journal. The pause lambda records every requested delay instead of waiting, so each
// test compares the waits as plain numbers.
class BarcodePrintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drv.setLink(std::make_shared<vontel::DirectLink>(reg));
        drv.setJournal(journal);
    }
    // Collects the BlockDataHex input of each LoadBlockData call, in call order and as UTF-8, one
    // string per block.
    std::vector<std::string> Hex() const
    {
        std::vector<std::string> out;
        for (const auto& call : reg->CallsOf("LoadBlockData"))
            out.push_back(vontel::ToUtf8(std::get<vontel::Text>(*call.Input("BlockDataHex"))));
        return out;
    }

    std::shared_ptr<vontel::ScriptedRegister> reg = std::make_shared<vontel::ScriptedRegister>();
    std::shared_ptr<vontel::MemoryJournal> journal = std::make_shared<vontel::MemoryJournal>();
    TDriver drv;
    std::vector<int> pauses;
    TPause pause = [this](int ms) { pauses.push_back(ms); };
};

TEST_F(BarcodePrintingTest, TwoDimensionalDataGoesInBlocksOf64BytesAsSpacedHex)
{
    // Empty data sends no block at all, so the register sees no call of any kind.
    Load2DBlocks(drv, "");
    EXPECT_TRUE(reg->Calls().empty());
    Load2DBlocks(drv, "ABC");
    // Each byte becomes two upper-case hex digits followed by a space: "ABC" gives "41 42 43 ".
    EXPECT_EQ(Hex(), std::vector<std::string>{"41 42 43 "});
    // With 64, 63 'A' plus the zero byte make exactly one full block numbered 0. With 65, 64 'A'
    // fill the first block and the zero byte alone makes a second block, numbered 1.
    for (std::size_t length : {64u, 65u}) {
        reg->Reset();
        Load2DBlocks(drv, std::string(length - 1, 'A') + '\0');
        const auto calls = reg->CallsOf("LoadBlockData");
        ASSERT_EQ(calls.size(), length == 64 ? 1u : 2u);
        // The first block is always full: 64 bytes at three characters each make 192.
        EXPECT_EQ(Hex().front().size(), 64u * 3);
        EXPECT_EQ(Hex().back().substr(Hex().back().size() - 3), "00 "); // the zero byte travels too
        // Block numbers count from zero, so the last block of a two-block load is 1.
        EXPECT_EQ(std::get<vontel::Integer>(*calls.back().Input("BlockNumber")), length == 64 ? 0 : 1);
        EXPECT_EQ(std::get<vontel::Integer>(*calls.back().Input("BlockType")), 0);
    }
    // A failed block ends the loading there.
    reg->Reset();
    // The first block is scripted to succeed and the second to fail. The 200 bytes would need four
    // blocks (3 × 64 = 192), but loading stops with EAbort after the second.
    reg->Codes("LoadBlockData", {0, 0x33});
    EXPECT_THROW(Load2DBlocks(drv, std::string(200, 'x')), common::EAbort);
    EXPECT_EQ(reg->CallsOf("LoadBlockData").size(), 2u);
}

TEST_F(BarcodePrintingTest, SeventeenSamplesInTableOrderWithoutCode32)
{
    // The digits 1 to 9 and then 0 repeat until the length is reached.
    EXPECT_EQ(DigitCycle(12), "123456789012");
    const auto samples = AllBarcodeSamples();
    ASSERT_EQ(samples.size(), 17u);
    std::vector<int> types;
    for (const auto& s : samples) types.push_back(s.BarcodeType);
    std::vector<int> expected;
    // The samples keep the order of kPrinterBarcodes and leave out type 20 only; that leaves the
    // 17 checked above.
    for (const TBarcode& b : kPrinterBarcodes)
        if (b.BarcodeType != 20) expected.push_back(b.BarcodeType);
    EXPECT_EQ(types, expected);
    EXPECT_EQ(samples[3].Barcode, "1234567");
    EXPECT_EQ(samples[6].Barcode, "A123456789012D");
    EXPECT_EQ(samples[10].Barcode, "1234567890123");
    EXPECT_EQ(samples[16].Text, "GS1 DataBar Expanded Stacked: ");
}

TEST_F(BarcodePrintingTest, APrinterBarcodeComesAfterItsSeparatorAndCaption)
{
    // Before the barcode, the separator line of dashes and then the caption are printed. Only
    // after that are BarcodeType and BarCode set and PrintBarcodeUsingPrinter called.
    PrintBarcode(drv, {"EAN8: ", "1234567", 3});
    EXPECT_EQ(journal->lines(), (std::vector<std::string>{
                                    "set StringForPrinting=-----------------------------------", "call PrintString=0",
                                    "set StringForPrinting=EAN8: ", "call PrintString=0", "set BarcodeType=3",
                                    "set BarCode=1234567", "call PrintBarcodeUsingPrinter=0"}));
}

TEST_F(BarcodePrintingTest, WidthTestsAndCutInEachPagesOrderWithItsPauses)
{
    // The line test reads the printer width from here: 576 dots / 8 = 72 bytes of 0xFF in
    // PrintLine's LineData.
    reg->Answer("GetFontMetrics", 0, {{"PrintWidth", 576}});
    struct Case {
        const char* name;
        TAfterPrint steps;
        std::vector<std::string> calls;
        std::vector<int> pauses;
    };
    TAfterPrint first;
    // This case uses the line test and then the cut, with all three pauses of 100 ms, so three
    // pauses are expected.
    first.Cut = first.WidthTest = true;
    first.PauseBeforeCut = first.PauseAfterCut = first.PauseAfterLineTest = 100;
    TAfterPrint graphics = first;
    graphics.Kind = TWidthTest::Graphics;
    TAfterPrint cutFirst;
    // Here the cut comes first and only PauseAfterCut is set, so just one pause of 100 ms is
    // expected.
    cutFirst.Cut = cutFirst.WidthTest = cutFirst.CutFirst = true;
    cutFirst.PauseAfterCut = 100;
    const std::vector<std::string> load10(10, "LoadLineData");
    // The graphics test loads ten lines through LoadLineData and then draws them; it does not call
    // GetFontMetrics.
    std::vector<std::string> graphicsCalls = load10;
    for (const char* c : {"Draw", "FeedDocument", "CutCheck"}) graphicsCalls.push_back(c);
    const std::vector<Case> cases = {
        {"nothing", TAfterPrint{}, {}, {}},
        {"line test, then the cut", first, {"GetFontMetrics", "PrintLine", "FeedDocument", "CutCheck"}, {100, 100, 100}},
        {"graphics test, then the cut", graphics, graphicsCalls, {100, 100, 100}},
        {"the cut, then the line test", cutFirst, {"FeedDocument", "CutCheck", "GetFontMetrics", "PrintLine"}, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal and the pauses are cleared for each case, so each comparison sees only that
        // case's run.
        journal->clear();
        pauses.clear();
        AfterPrint(drv, c.steps, pause);
        EXPECT_EQ(journal->calls(), c.calls);
        EXPECT_EQ(pauses, c.pauses);
    }
    // The line test prints ten lines of the printer's width; the cut feeds ten lines first.
    journal->clear();
    AfterPrint(drv, first, pause);
    const auto lines = journal->lines();
    EXPECT_EQ(lines[0], "set FontType=1");
    EXPECT_EQ(lines[2], "set LineNumber=10");
    EXPECT_EQ(vontel::TextToBytes(std::get<vontel::Text>(*reg->CallsOf("PrintLine").back().Input("LineData"))),
              std::string(72, '\xFF'));
    // From the sixth entry on comes the cut: receipt ribbon only, a feed of 10 lines, then
    // CutCheck with CutType True.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()),
              (std::vector<std::string>{"set UseJournalRibbon=False", "set UseReceiptRibbon=True",
                                        "set UseSlipDocument=False", "set StringQuantity=10", "call FeedDocument=0",
                                        "set CutType=True", "call CutCheck=0"}));
}

TEST_F(BarcodePrintingTest, AFailureEndsTheSequence)
{
    TAfterPrint steps;
    steps.Cut = steps.WidthTest = true;
    // If GetFontMetrics fails, the line test aborts, and the feed and the cut are never called.
    reg->Codes("GetFontMetrics", {0x50});
    EXPECT_THROW(AfterPrint(drv, steps, pause), common::EAbort);
    EXPECT_EQ(journal->calls(), std::vector<std::string>{"GetFontMetrics"});
    journal->clear();
    reg->Codes("FeedDocument", {0x50});
    // With CutFirst set, the feed runs first, and its failure stops everything before the line
    // test starts.
    steps.CutFirst = true;
    EXPECT_THROW(AfterPrint(drv, steps, pause), common::EAbort);
    EXPECT_EQ(journal->calls(), std::vector<std::string>{"FeedDocument"});
}

} // namespace
} // namespace quorbin
