#pragma once
// Loading a picture into the device's graphics memory, by the four loaders of "Изображение", and
// printing what is loaded. No widgets: the page gives the picture, the operator's Yes/No after a
// failed load (ContinueExecution) and the progress bar as callbacks.
//
// Load commands are not checked: a non-zero result asks ContinueExecution. The line loaders send
// a failed line again on Yes; the block loader goes on with the next block; the 512 loader sends
// the failed block again, the final one too. No ends a loader with the earlier lines loaded.
#include "TDriver.h"

#include <QImage>

#include <functional>

namespace quorbin {

// True to go on after a failed load command (its result code and description).
using TContinueExecution = std::function<bool(vontel::Integer code, const vontel::Text& description)>;
// The loader's position and maximum, for the progress bar.
using TLoadProgress = std::function<void(int position, int maximum)>;

class TGraphicsLoader {
public:
    TGraphicsLoader(TDriver& driver, TContinueExecution continueExecution, TLoadProgress progress = {});

    // "Загрузка изображения": rows 1 to 200 at most, LoadLineData per row, lines of the buffer type.
    void LoadLines(const QImage& image, int bufferType);
    // "Расширенная загрузка": the block loader when the device loads blocks, else LoadLineDataEx
    // per row from FirstDrawLine on.
    void LoadLinesEx(const QImage& image);
    // (MaxCmdLength - 10) div 40 rows per LoadLineDataEx, from FirstDrawLine on.
    void LoadBlockGraphics(const QImage& image);
    // "Загрузка одной командой": every row, 40 bytes each, in one WideLoadLineData; the result is
    // the caller's.
    vontel::Integer LoadOneCommand(const QImage& image, int firstLine);
    // "Загрузка графики 512": blocks of trimmed lines by LoadGraphics512, to firstLine on.
    void LoadGraphics512(const QImage& image, int bufferType, int firstLine);

private:
    // ContinueExecution with the last result.
    bool Ask();
    void Progress(int position, int maximum);

    TDriver& FDriver;
    TContinueExecution FContinueExecution;
    TLoadProgress FProgress;
};

// The five flags, in the order the print commands take them.
struct TPrintFlags {
    bool UseReceiptRibbon = true;
    bool UseJournalRibbon = true;
    bool UseSlipDocument = true;
    bool DelayedPrint = false;
    bool UseSlipCheck = false;
};
void SetPrintFlags(TDriver& driver, const TPrintFlags& flags);

// The four ways to print lines first to last; each returns the result for the result panel.
vontel::Integer PrintDraw(TDriver& driver, int first, int last);
vontel::Integer PrintDrawEx(TDriver& driver, const TPrintFlags& flags, int first, int last);
vontel::Integer PrintDrawScale(TDriver& driver, const TPrintFlags& flags, int first, int last, int vertScale,
                               int horizScale);
vontel::Integer PrintGraphics512(TDriver& driver, const TPrintFlags& flags, int first, int last, int vertScale,
                                 int horizScale);

} // namespace quorbin
