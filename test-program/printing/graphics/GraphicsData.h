#pragma once
// A picture as device dot lines, and the two ways to make it black and white. Pure functions over
// QImage: the pages and the benchmark call them, the tests run them without a window.
//
// A row becomes one dot line: byte k covers columns 8k..8k+7, column 8k+i sets bit i (the leftmost
// pixel is the least significant bit), a bit is 1 for a pure black pixel. The line has 40 bytes
// for buffer type 0 (extended graphics) and 64 for type 1 (512 dots); trimmed, it has no more bytes
// than the picture's width needs.
#include <QImage>

#include <functional>
#include <string>

namespace quorbin {

// 40 for buffer type 0, 64 for type 1.
int GraphLineBytes(int bufferType);
// The length of a trimmed line: the smaller of GraphLineBytes and ceil(width / 8).
int TrimmedLineBytes(const QImage& image, int bufferType);

// Row (from 0) as line data; bytes past the picture's width are 0.
std::string GetLineData(const QImage& image, int row, int bufferType, bool trim);

// A block of trimmed lines from startRow (counted from 1) for at most count rows; the final block
// stops at the picture's last row. RowCount receives the rows taken (0 and empty data past the end).
std::string GetBlockData(const QImage& image, int startRow, int count, int bufferType, int& rowCount);

// Told the progress of a conversion: the position and the maximum.
using TConversionProgress = std::function<void(int position, int maximum)>;

// Black below the mean brightness (R² + G² + B²), white otherwise; one column per progress step.
// The picture ends as a one-bit-per-pixel bitmap. Nothing happens to a null picture.
void MonochromeImage(QImage& image, const TConversionProgress& progress = {});
// The border white; an inner pixel black when eight times its R + G + B is below the sum over its
// eight neighbours, decided on the unchanged picture. Progress runs to twice the width.
void MonochromeImage2(QImage& image, const TConversionProgress& progress = {});

} // namespace quorbin
