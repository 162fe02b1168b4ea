/*
 * Turns the barcode pages' follow-up steps into driver property sets and calls: the cut, the two
 * width tests, a printer barcode with its separator and caption, and 2D data uploaded block by
 * block. Each driver call passes through TDriver::Check, and every wait goes through the TPause
 * handed in, so a test can record the pauses instead of sleeping. The pages call AfterPrint once a
 * print succeeds, and it picks the order of the cut and the width test from TAfterPrint.
 */
#include "BarcodePrinting.h"

#include "untUtil.h"

#include <chrono>
#include <thread>

namespace quorbin {

namespace {
constexpr int kWidthTestPause = 100;
// The block size for Load2DBlocks: 65 bytes become block 0 with 64 bytes and block 1 with the last
// byte.
constexpr std::size_t k2DBlockSize = 64;
const char kSeparator[] = "-----------------------------------";
} // namespace

void SleepPause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void AfterPrint(TDriver& driver, const TAfterPrint& steps, const TPause& pause)
{
    // Each lambda returns without sending anything when its flag is off, so with both flags off
    // AfterPrint makes no call and requests no pause.
    auto widthTest = [&] {
        if (!steps.WidthTest) return;
        if (steps.Kind == TWidthTest::Graphics)
            GraphicsWidthTest(driver, pause);
        else
            LineWidthTest(driver, pause, steps.PauseAfterLineTest);
    };
    auto cut = [&] {
        if (steps.Cut) CutPaper(driver, pause, steps.PauseBeforeCut, steps.PauseAfterCut);
    };
    if (steps.CutFirst) {
        cut();
        widthTest();
    } else {
        widthTest();
        cut();
    }
}

void CutPaper(TDriver& driver, const TPause& pause, int before, int after)
{
    // A pause is waited only when it is positive, so callers that pass an empty TPause with the
    // default zeros never invoke it.
    if (before > 0) pause(before);
    driver.setUseJournalRibbon(false);
    driver.setUseReceiptRibbon(true);
    driver.setUseSlipDocument(false);
    driver.setStringQuantity(10);
    TDriver::Check(driver.FeedDocument());
    driver.setCutType(true);
    TDriver::Check(driver.CutCheck());
    if (after > 0) pause(after);
}

void LineWidthTest(TDriver& driver, const TPause& pause, int after)
{
    driver.setFontType(1);
    TDriver::Check(driver.GetFontMetrics());
    driver.setLineNumber(10);
    // PrintWidth is read after GetFontMetrics. A width of 576 gives 72 bytes of 0xFF, and a
    // negative width is clamped to an empty line.
    driver.setLineData(vontel::BytesToText(std::string(static_cast<std::size_t>(std::max(driver.PrintWidth() / 8, 0)), '\xFF')));
    TDriver::Check(driver.PrintLine());
    if (after > 0) pause(after);
}

void GraphicsWidthTest(TDriver& driver, const TPause& pause)
{
    pause(kWidthTestPause);
    driver.setLineData(vontel::BytesToText(std::string(80, '\xFF')));
    for (int line = 1; line <= 10; ++line) {
        driver.setLineNumber(line);
        TDriver::Check(driver.LoadLineData());
    }
    driver.setFirstLineNumber(1);
    driver.setLastLineNumber(10);
    TDriver::Check(driver.Draw());
}

void PrintBarcode(TDriver& driver, const TBarcodeParams& params)
{
    driver.setStringForPrinting(vontel::FromUtf8(kSeparator));
    TDriver::Check(driver.PrintString());
    driver.setStringForPrinting(vontel::FromUtf8(params.Text));
    TDriver::Check(driver.PrintString());
    driver.setBarcodeType(params.BarcodeType);
    driver.setBarCode(vontel::FromUtf8(params.Barcode));
    TDriver::Check(driver.PrintBarcodeUsingPrinter());
}

void Load2DBlocks(TDriver& driver, const std::string& data)
{
    // Block numbers count from 0. The last substr returns whatever remains, and empty data sends
    // no block at all.
    for (std::size_t offset = 0, block = 0; offset < data.size(); offset += k2DBlockSize, ++block) {
        driver.setBlockType(0);
        driver.setBlockNumber(static_cast<vontel::Integer>(block));
        driver.setBlockDataHex(vontel::FromUtf8(common::StrToHex(std::string_view(data).substr(offset, k2DBlockSize), true)));
        TDriver::Check(driver.LoadBlockData());
    }
}

} // namespace quorbin
