/*
 * Loads a picture's rows into the device's graphics memory through the driver, and prints what has
 * been loaded. TGraphicsLoader sets the line properties and calls a load command in one of four
 * ways: one row per command, several 40-byte rows per command sized by MaxCmdLength, trimmed
 * blocks for LoadGraphics512, or the whole picture at once. When a load returns nonzero, it passes
 * the driver's result code and description to the continue callback, which decides whether to go
 * on. The free functions set print flags, line range and scales before calling the matching print
 * command.
 */
#include "GraphicsLoader.h"

#include "EError.h"
#include "GraphicsData.h"
#include "LangUtils.h"

#include <QString>

#include <algorithm>
#include <utility>

namespace quorbin {

namespace {

using vontel::BytesToText;

// LoadLines sends at most this many rows, so taller pictures are cut.
constexpr int kLineLoaderRows = 200;
constexpr int kExLineBytes = 40;
// kExOverhead (LoadBlockGraphics) and k512Overhead (LoadGraphics512) are subtracted from
// MaxCmdLength before dividing by the line length, giving the rows per command.
constexpr int kExOverhead = 10;
constexpr int k512Overhead = 12;

// A device whose commands cannot hold one line: the loader stops instead of looping on row 1.
[[noreturn]] void BlockSizeZero(vontel::Integer maxCmdLength)
{
    throw common::EError(QString::fromStdString(common::GetRes("Длина команды устройства (%1 байт) не вмещает строки графики"))
                             .arg(maxCmdLength)
                             .toStdString());
}

} // namespace

TGraphicsLoader::TGraphicsLoader(TDriver& driver, TContinueExecution continueExecution, TLoadProgress progress)
    : FDriver(driver), FContinueExecution(std::move(continueExecution)), FProgress(std::move(progress))
{
}

bool TGraphicsLoader::Ask()
{
    // True lets the loop go on; each loop below decides what going on means.
    return FContinueExecution(FDriver.ResultCode(), FDriver.ResultCodeDescription());
}

void TGraphicsLoader::Progress(int position, int maximum)
{
    if (FProgress) FProgress(position, maximum);
}

void TGraphicsLoader::LoadLines(const QImage& image, int bufferType)
{
    if (image.isNull()) return;
    const int rows = std::min(image.height(), kLineLoaderRows);
    for (int r = 0; r < rows;) {
        Progress(r, rows);
        FDriver.setLineNumber(r + 1);
        FDriver.setLineData(BytesToText(GetLineData(image, r, bufferType, false)));
        if (FDriver.LoadLineData() != 0) {
            if (Ask()) continue;
            return;
        }
        ++r;
    }
}

void TGraphicsLoader::LoadLinesEx(const QImage& image)
{
    if (image.isNull()) return;
    // A device that accepts blocks gets them instead of one row per command.
    if (FDriver.CapLoadBlockGraphics()) {
        LoadBlockGraphics(image);
        return;
    }
    // Device line numbers start at FirstDrawLine, and rows are always 40 bytes (buffer type 0).
    const int first = FDriver.FirstDrawLine();
    const int rows = image.height();
    for (int r = 0; r < rows;) {
        Progress(r, rows);
        FDriver.setLineNumber(first + r);
        FDriver.setLineData(BytesToText(GetLineData(image, r, 0, false)));
        if (FDriver.LoadLineDataEx() != 0) {
            if (Ask()) continue;
            return;
        }
        ++r;
    }
}

void TGraphicsLoader::LoadBlockGraphics(const QImage& image)
{
    if (image.isNull()) return;
    const vontel::Integer maxCmdLength = FDriver.MaxCmdLength();
    // For example, MaxCmdLength 250 gives (250 - 10) / 40 = 6 rows per command.
    const int count = (maxCmdLength - kExOverhead) / kExLineBytes;
    if (count <= 0) BlockSizeZero(maxCmdLength);
    const int first = FDriver.FirstDrawLine();
    const int rows = image.height();
    for (int r = 0; r < rows; r += count) {
        Progress(r, rows);
        FDriver.setLineNumber(first + r);
        FDriver.setLineData(vontel::Text());
        // LineData is built by appending each row to what the driver already holds. The last block
        // may hold fewer rows.
        for (int row = r; row < std::min(r + count, rows); ++row)
            FDriver.setLineData(FDriver.LineData() + BytesToText(GetLineData(image, row, 0, false)));
        // After a failure, yes moves on to the next block and no stops.
        if (FDriver.LoadLineDataEx() != 0 && !Ask()) return;
    }
}

// Sends every row at 40 bytes in a single WideLoadLineData from firstLine. Its result is returned
// without asking, and a null picture returns 0 with nothing sent.
vontel::Integer TGraphicsLoader::LoadOneCommand(const QImage& image, int firstLine)
{
    if (image.isNull()) return 0;
    std::string data;
    data.reserve(static_cast<std::size_t>(image.height()) * kExLineBytes);
    for (int r = 0; r < image.height(); ++r) data += GetLineData(image, r, 0, false);
    FDriver.setLineNumber(firstLine);
    FDriver.setLineData(BytesToText(data));
    return FDriver.WideLoadLineData();
}

void TGraphicsLoader::LoadGraphics512(const QImage& image, int bufferType, int firstLine)
{
    if (image.isNull()) return;
    // Trimmed to the picture's width: width 320 on buffer 0 gives 40 bytes, and MaxCmdLength 250
    // then allows (250 - 12) / 40 = 5 rows.
    const int length = TrimmedLineBytes(image, bufferType);
    const vontel::Integer maxCmdLength = FDriver.MaxCmdLength();
    const int count = length > 0 ? (maxCmdLength - k512Overhead) / length : 0;
    if (count <= 0) BlockSizeZero(maxCmdLength);
    int done = 0;
    // s is the block's first row, counted from 1. Height 100 with 30 rows per block sends rows 1,
    // 31, 61 and 91. The last block has 10 rows and is final, since 100 <= 120.
    for (int s = 1;;) {
        Progress(done, image.height());
        FDriver.setFirstLineNumber(firstLine + s - 1);
        FDriver.setLineLength(length);
        int rowCount = 0;
        FDriver.setLineData(BytesToText(GetBlockData(image, s, count, bufferType, rowCount)));
        // Empty only when no row was taken.
        if (FDriver.LineData().empty()) return;
        // Worked out before the send, so the loader stops once this block loads successfully.
        const bool final = image.height() <= s + count - 1;
        FDriver.setLineNumber(rowCount);
        FDriver.setGraphBufferType(bufferType);
        if (FDriver.LoadGraphics512() != 0) {
            // Yes resends the same block, with s unchanged.
            if (Ask()) continue;
            return;
        }
        done += rowCount;
        s += rowCount;
        if (final) return;
    }
}

void SetPrintFlags(TDriver& driver, const TPrintFlags& flags)
{
    driver.setUseReceiptRibbon(flags.UseReceiptRibbon);
    driver.setUseJournalRibbon(flags.UseJournalRibbon);
    driver.setUseSlipDocument(flags.UseSlipDocument);
    driver.setDelayedPrint(flags.DelayedPrint);
    driver.setUseSlipCheck(flags.UseSlipCheck);
}

// Sets no print flags, so Draw uses whatever flags the driver already holds.
vontel::Integer PrintDraw(TDriver& driver, int first, int last)
{
    driver.setFirstLineNumber(first);
    driver.setLastLineNumber(last);
    return driver.Draw();
}

vontel::Integer PrintDrawEx(TDriver& driver, const TPrintFlags& flags, int first, int last)
{
    SetPrintFlags(driver, flags);
    driver.setFirstLineNumber(first);
    driver.setLastLineNumber(last);
    return driver.DrawEx();
}

namespace {
// Setup shared by DrawScale and PrintGraphics512.
void SetScaled(TDriver& driver, const TPrintFlags& flags, int first, int last, int vertScale, int horizScale)
{
    SetPrintFlags(driver, flags);
    driver.setFirstLineNumber(first);
    driver.setLastLineNumber(last);
    driver.setVertScale(vertScale);
    driver.setHorizScale(horizScale);
}
} // namespace

vontel::Integer PrintDrawScale(TDriver& driver, const TPrintFlags& flags, int first, int last, int vertScale,
                               int horizScale)
{
    SetScaled(driver, flags, first, last, vertScale, horizScale);
    return driver.DrawScale();
}

vontel::Integer PrintGraphics512(TDriver& driver, const TPrintFlags& flags, int first, int last, int vertScale,
                                 int horizScale)
{
    SetScaled(driver, flags, first, last, vertScale, horizScale);
    return driver.PrintGraphics512();
}

} // namespace quorbin
