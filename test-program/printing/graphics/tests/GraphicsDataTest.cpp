// Dot lines, blocks and the two conversions over tiny synthetic pictures.
#include "GraphicsData.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorbin {
namespace {

// A plain RGB32 picture, white unless another fill is given.
QImage Picture(int width, int height, QRgb fill = qRgb(255, 255, 255))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// The given bytes, then zeros up to size: Bytes({1}, 40) is one 0x01 followed by 39 zeros.
std::string Bytes(std::initializer_list<int> values, std::size_t size)
{
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    s.resize(size, '\0');
    return s;
}

// GetLineData takes a row, a buffer type and a trim flag: buffer type 0 pads to 40 bytes, 1 to 64,
// and trimming keeps only the bytes the width needs, one for a single column.
TEST(GraphicsDataTest, OnePixelWideGivesBitZeroOfByteZero)
{
    QImage image = Picture(1, 2);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    EXPECT_EQ(GetLineData(image, 0, 0, false), Bytes({1}, 40));
    EXPECT_EQ(GetLineData(image, 1, 0, false), Bytes({}, 40));
    EXPECT_EQ(GetLineData(image, 0, 1, false), Bytes({1}, 64));
    EXPECT_EQ(GetLineData(image, 0, 1, true), Bytes({1}, 1));
}

TEST(GraphicsDataTest, ColumnsGiveBitsLeastSignificantFirstAndOnlyPureBlackCounts)
{
    QImage image = Picture(16, 1);
    for (int x : {0, 3, 9}) image.setPixel(x, 0, qRgb(0, 0, 0));
    image.setPixel(15, 0, qRgb(1, 0, 0)); // nearly black is white
    // Columns 0 and 3 set bits 0 and 3 of byte 0, giving 0x09; column 9 sets bit 1 of byte 1,
    // giving 0x02. Had column 15 counted, byte 1 would read 0x82.
    EXPECT_EQ(GetLineData(image, 0, 0, true), Bytes({0x09, 0x02}, 2));
    // A paletted picture reads the same.
    EXPECT_EQ(GetLineData(image.convertToFormat(QImage::Format_Indexed8), 0, 0, true), Bytes({0x09, 0x02}, 2));
}

TEST(GraphicsDataTest, A330WidePictureDropsColumnsPast320InFortyByteLines)
{
    QImage image = Picture(330, 1);
    // Byte 39 covers columns 312 to 319, so only its bit 7 is set; under buffer type 1, byte 40
    // (columns 320 to 327) is 0xFF and byte 41 holds columns 328 and 329 as 0x03.
    for (int x = 319; x < 330; ++x) image.setPixel(x, 0, qRgb(0, 0, 0));
    const std::string line40 = GetLineData(image, 0, 0, false);
    ASSERT_EQ(line40.size(), 40u);
    EXPECT_EQ(static_cast<unsigned char>(line40[39]), 0x80);
    // Under buffer type 0 trimming still gives 40 bytes, since the 330 dots are already cut to
    // 320.
    EXPECT_EQ(GetLineData(image, 0, 0, true), line40);
    const std::string line42 = GetLineData(image, 0, 1, true);
    ASSERT_EQ(line42.size(), 42u);
    EXPECT_EQ(TrimmedLineBytes(image, 1), 42);
    EXPECT_EQ(line42.substr(39), "\x80\xFF\x03");
    EXPECT_EQ(GetLineData(image, 0, 1, false).size(), 64u);
}

TEST(GraphicsDataTest, BlocksStopAtThePicturesLastRow)
{
    // Five rows, row r black in column r: each trimmed line is one byte, 1 << r.
    QImage image = Picture(5, 5);
    for (int r = 0; r < 5; ++r) image.setPixel(r, r, qRgb(0, 0, 0));
    struct Case {
        int start, count;
        std::string data;
        int rows;
    };
    // Starts are 1-based rows and a block is cut at the last row: start 5 with count 3 gives one
    // row, start 6 none.
    const std::vector<Case> cases = {
        {1, 2, "\x01\x02", 2}, {4, 2, "\x08\x10", 2}, {5, 3, "\x10", 1}, {6, 2, "", 0}, {1, 5, "\x01\x02\x04\x08\x10", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Starts at -1 so that a call finding no rows is seen to write 0.
        int rows = -1;
        EXPECT_EQ(GetBlockData(image, c.start, c.count, 0, rows), c.data);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(GraphicsDataTest, UniformGreyTurnsWhiteUnderBothConversions)
{
    for (auto convert : {&MonochromeImage, &MonochromeImage2}) {
        QImage image = Picture(9, 4, qRgb(128, 128, 128));
        convert(image, {});
        EXPECT_EQ(image.format(), QImage::Format_Mono);
        // Nine columns trim to two bytes, both zero.
        for (int r = 0; r < 4; ++r) EXPECT_EQ(GetLineData(image, r, 0, true), Bytes({}, 2));
    }
}

TEST(GraphicsDataTest, FirstConversionSplitsAtTheMeanBrightness)
{
    QImage image = Picture(4, 1, qRgb(200, 200, 200));
    image.setPixel(1, 0, qRgb(10, 10, 10));
    image.setPixel(2, 0, qRgb(150, 150, 150)); // below the mean of the squares
    std::vector<std::pair<int, int>> steps;
    // Four reports, each of four, for this one-row, four-column picture.
    MonochromeImage(image, [&](int position, int maximum) { steps.emplace_back(position, maximum); });
    // Pixels 1 and 2 turn black and the two 200s white: bits 1 and 2 make 0x06.
    EXPECT_EQ(GetLineData(image, 0, 0, true), Bytes({0x06}, 1));
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
}

TEST(GraphicsDataTest, SecondConversionBlackensPixelsDarkerThanTheirNeighbours)
{
    QImage image = Picture(5, 5);
    image.setPixel(2, 2, qRgb(100, 100, 100)); // inner, darker than its neighbours
    image.setPixel(0, 1, qRgb(0, 0, 0));       // on the border: always white
    int last = 0, maximum = 0;
    MonochromeImage2(image, [&](int position, int max) { last = position, maximum = max; });
    // Only row 2 holds a black dot, column 2, read as 0x04; the black border pixel in row 1 reads
    // 0.
    for (int r = 0; r < 5; ++r) EXPECT_EQ(GetLineData(image, r, 0, true), Bytes({r == 2 ? 0x04 : 0}, 1)) << r;
    EXPECT_EQ(last, 10);
    EXPECT_EQ(maximum, 10);
}

TEST(GraphicsDataTest, NothingHappensWithoutAPicture)
{
    // A null picture: both conversions leave it null, and any line of it reads as 40 zero bytes.
    QImage image;
    MonochromeImage(image);
    MonochromeImage2(image);
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(GetLineData(image, 0, 0, false), Bytes({}, 40));
}

} // namespace
} // namespace quorbin
