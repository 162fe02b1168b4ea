/*
 * Turns a picture into device dot-line bytes and converts pictures to one bit per pixel.
 * GetLineData packs one row, and GetBlockData joins consecutive trimmed rows for multi-line
 * commands. The two Monochrome functions first force the picture to 32-bit RGB and write pure
 * black or white into it through row pointers. They then reduce it to a one-bit bitmap without
 * dithering, so GetLineData later finds exactly those blacks.
 */
#include "GraphicsData.h"

#include <algorithm>
#include <vector>

namespace quorbin {

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

bool Is32Bit(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
}

// One row's pixels as QRgb, read whole rather than pixel by pixel; keep holds a converted copy.
const QRgb* RowPixels(const QImage& image, int row, QImage& keep)
{
    // Other formats are converted one row at a time. The returned pointer lives in keep, so keep
    // must outlive its use.
    if (Is32Bit(image.format())) return reinterpret_cast<const QRgb*>(image.constScanLine(row));
    keep = image.copy(0, row, image.width(), 1).convertToFormat(QImage::Format_ARGB32);
    return reinterpret_cast<const QRgb*>(keep.constScanLine(0));
}

// Alpha is ignored: only zero red, green and blue count as black.
bool PureBlack(QRgb c) { return (c & 0x00FFFFFF) == 0; }

// The picture as 32-bit pixels, row pointers for column-wise work.
struct Pixels {
    explicit Pixels(QImage& image)
    {
        // Replaces the caller's picture with its RGB32 form. The row pointers point into it, so
        // writes through them change the picture until it is next reassigned.
        image = image.convertToFormat(QImage::Format_RGB32);
        rows.reserve(static_cast<std::size_t>(image.height()));
        for (int y = 0; y < image.height(); ++y) rows.push_back(reinterpret_cast<QRgb*>(image.scanLine(y)));
    }
    std::vector<QRgb*> rows;
};

void MakeMonochrome(QImage& image)
{
    // The pixels are already pure black or white here, so the threshold maps each one exactly.
    image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::AvoidDither);
}

} // namespace

int GraphLineBytes(int bufferType)
{
    // Any value other than 1 gives 40.
    return bufferType == 1 ? 64 : 40;
}

int TrimmedLineBytes(const QImage& image, int bufferType)
{
    // The bytes needed to cover the width, rounded up: width 100 needs 13 bytes, while width 1000
    // on buffer 1 is capped at 64.
    return std::min(GraphLineBytes(bufferType), (image.width() + 7) / 8);
}

std::string GetLineData(const QImage& image, int row, int bufferType, bool trim)
{
    const int size = trim ? TrimmedLineBytes(image, bufferType) : GraphLineBytes(bufferType);
    // Zero-filled first, so a missing row, or columns past the picture's width, leave 0 bytes.
    std::string line(static_cast<std::size_t>(std::max(size, 0)), '\0');
    if (image.isNull() || row < 0 || row >= image.height()) return line;
    QImage keep;
    const QRgb* pixels = RowPixels(image, row, keep);
    const int columns = std::min(image.width(), size * 8);
    for (int x = 0; x < columns; ++x) {
        // Column x sets bit x % 8 of byte x / 8; for example, column 10 sets 0x04 in byte 1.
        if (PureBlack(pixels[x])) line[static_cast<std::size_t>(x / 8)] |= static_cast<char>(1 << (x % 8));
    }
    return line;
}

std::string GetBlockData(const QImage& image, int startRow, int count, int bufferType, int& rowCount)
{
    // startRow counts from 1. With height 10, startRow 9 and count 5, last 13 is cut to 10, giving
    // two rows (indexes 8 and 9) and rowCount 2. startRow 11 gives rowCount 0 and empty data.
    int last = startRow + count - 1;
    if (image.height() <= last) last = image.height();
    rowCount = std::max(last - startRow + 1, 0);
    std::string data;
    for (int row = startRow; row <= last; ++row) data += GetLineData(image, row - 1, bufferType, true);
    return data;
}

void MonochromeImage(QImage& image, const TConversionProgress& progress)
{
    if (image.isNull()) return;
    const int w = image.width();
    const int h = image.height();
    Pixels p(image);
    // Up to 3 × 255² per pixel, which fits an int. A row's sum is kept in long long and the total
    // in double, so large pictures do not overflow.
    auto brightness = [](QRgb c) { return qRed(c) * qRed(c) + qGreen(c) * qGreen(c) + qBlue(c) * qBlue(c); };
    double sum = 0;
    for (int y = 0; y < h; ++y) {
        long long rowSum = 0;
        for (int x = 0; x < w; ++x) rowSum += brightness(p.rows[y][x]);
        sum += static_cast<double>(rowSum);
    }
    const double mean = sum / (static_cast<double>(w) * h);
    for (int x = 0; x < w; ++x) {
        // Each pixel is compared with the mean of the whole picture, one column per progress step
        // up to w.
        for (int y = 0; y < h; ++y) p.rows[y][x] = brightness(p.rows[y][x]) < mean ? kBlack : kWhite;
        if (progress) progress(x + 1, w);
    }
    MakeMonochrome(image);
}

void MonochromeImage2(QImage& image, const TConversionProgress& progress)
{
    if (image.isNull()) return;
    const int w = image.width();
    const int h = image.height();
    Pixels p(image);
    // Column by column, as the decisions are made, so each column's values lie together.
    std::vector<int> value(static_cast<std::size_t>(w) * h);
    // Column-major order: column x's h values are contiguous, so left, mid and right below are
    // indexed by row y.
    auto index = [h](int x, int y) { return static_cast<std::size_t>(x) * h + y; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = p.rows[y][x];
            value[index(x, y)] = qRed(c) + qGreen(c) + qBlue(c);
        }
    // Starts all white. The first and last columns and rows are never written, so the border stays
    // white.
    std::vector<char> black(value.size(), 0);
    for (int x = 0; x < w; ++x) {
        if (x > 0 && x < w - 1) {
            const int* left = &value[index(x - 1, 0)];
            const int* mid = &value[index(x, 0)];
            const int* right = &value[index(x + 1, 0)];
            for (int y = 1; y < h - 1; ++y) {
                const int around = left[y - 1] + left[y] + left[y + 1] + mid[y - 1] + mid[y + 1] + right[y - 1] +
                                   right[y] + right[y + 1];
                // Black when darker than the mean of its eight neighbours; for example, 300 among
                // neighbours of 400 gives 2400 < 3200. Decisions read only value, never the pixels
                // being changed.
                black[index(x, y)] = 8 * mid[y] < around;
            }
        }
        if (progress) progress(x + 1, 2 * w);
    }
    // Written in a second pass, with progress running from w + 1 to 2w.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) p.rows[y][x] = black[index(x, y)] ? kBlack : kWhite;
        if (progress) progress(w + x + 1, 2 * w);
    }
    MakeMonochrome(image);
}

} // namespace quorbin
