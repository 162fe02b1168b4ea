#pragma once
// What the barcode pages send besides the barcode itself: the cut, the two width tests in each
// page's order with each page's pauses, the printer barcode with its separator and caption, and
// 2D data in 64-byte blocks. Every call is checked: a failure ends the sequence (EAbort).
#include "BarcodeTables.h"
#include "TDriver.h"

#include <functional>
#include <string>

namespace quorbin {

// Waits that many milliseconds on the calling thread; tests replace it.
using TPause = std::function<void(int milliseconds)>;
void SleepPause(int milliseconds);

// Which width test follows a barcode: the dot line of the printer's width, or ten 80-byte graphic
// lines loaded and drawn.
enum class TWidthTest { Line, Graphics };

struct TAfterPrint {
    bool Cut = false;        // "Выполнять отрезку"
    bool WidthTest = false;  // "Печатать максимальную ширину"
    TWidthTest Kind = TWidthTest::Line;
    bool CutFirst = false;   // the cut before the width test
    int PauseBeforeCut = 0;
    int PauseAfterCut = 0;
    int PauseAfterLineTest = 0;
};

// The width test and the cut as the page orders them.
void AfterPrint(TDriver& driver, const TAfterPrint& steps, const TPause& pause);

// The ribbons, 10 lines fed, then a partial cut, with the pauses around it.
void CutPaper(TDriver& driver, const TPause& pause, int before = 0, int after = 0);
// FontType 1, GetFontMetrics, then ten lines of PrintWidth div 8 bytes of 255.
void LineWidthTest(TDriver& driver, const TPause& pause, int after = 0);
// A pause of 100 ms, 80 bytes of 255 loaded into lines 1 to 10, then Draw of 1 to 10.
void GraphicsWidthTest(TDriver& driver, const TPause& pause);

// The separator line, the caption, then the barcode by the printer.
void PrintBarcode(TDriver& driver, const TBarcodeParams& params);

// 64-byte blocks from 0 on, each as spaced hex (LoadBlockData); none for empty data.
void Load2DBlocks(TDriver& driver, const std::string& data);

} // namespace quorbin
