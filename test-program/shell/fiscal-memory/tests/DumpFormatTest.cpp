// The dump's grid rows and block lines, the block bytes' trip through text, the digit keys.
#include "Cp1251.h"
#include "DigitKeyFilter.h"
#include "DumpFormat.h"

#include <gtest/gtest.h>

namespace quorbin {
namespace {

// Gives count bytes rising from first and wrapping through char: Bytes(17, 0xF0) yields F0 to FF,
// then 00.
QByteArray Bytes(int count, int first = 0)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) bytes.append(static_cast<char>(first + i));
    return bytes;
}

TEST(DumpGrid, AnEmptyDumpShowsOneEmptyRowAtOffsetZero)
{
    // An empty dump gives one row with offset 000000 and 16 blank cells, not zero rows.
    const auto rows = DumpGridRows({});
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 17);
    EXPECT_EQ(rows[0][0].toStdString(), "000000");
    for (int c = 1; c < 17; ++c) EXPECT_TRUE(rows[0][c].isEmpty()) << c;
}

TEST(DumpGrid, SeventeenBytesGiveTwoRowsTheSecondWithOneByte)
{
    // The 17th byte wraps to 00 and starts the second row at offset 000010, which is 16 in hex.
    QByteArray dump = Bytes(17, 0xF0);
    const auto rows = DumpGridRows(dump);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].join(u' ').toStdString(), "000000 F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF");
    EXPECT_EQ(rows[1][0].toStdString(), "000010");
    EXPECT_EQ(rows[1][1].toStdString(), "00");
    for (int c = 2; c < 17; ++c) EXPECT_TRUE(rows[1][c].isEmpty()) << c;
}

TEST(DumpGrid, OffsetsAreSixUpperCaseHexDigits)
{
    // 0xABC1 bytes end in a one-byte row whose offset is the last multiple of 16, ABC0.
    const auto rows = DumpGridRows(QByteArray(0xABC0 + 1, '\0'));
    EXPECT_EQ(rows.back()[0].toStdString(), "00ABC0");
    EXPECT_EQ(DumpGridHeader().join(u',').toStdString(), ",00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F");
}

TEST(DataBlock, LinesOfSixteenBytesEachByteWithABlank)
{
    const QStringList lines = DataBlockLines(Bytes(20, 0xA0));
    ASSERT_EQ(lines.size(), 2);
    // Each byte is followed by a blank, the last one too; a short final block makes a short line.
    EXPECT_EQ(lines[0].toStdString(), "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF ");
    EXPECT_EQ(lines[1].toStdString(), "B0 B1 B2 B3 ");
    EXPECT_TRUE(DataBlockLines({}).isEmpty());
}

TEST(DataBlock, EveryByteValueSurvivesTheTextProperty)
{
    const QByteArray all = Bytes(256);
    // All 256 byte values go through Cp1251ToUtf16 and back through DataBlockBytes, and must come
    // out unchanged.
    const std::u16string text = common::Cp1251ToUtf16(std::string_view(all.constData(), 256));
    EXPECT_EQ(DataBlockBytes(text), all);
}

TEST(DigitKeys, OnlyDigitsThePeriodBackspaceAndTabPass)
{
    const struct {
        const char* typed;
        bool passes;
    } cases[] = {{"0", true}, {"9", true}, {".", true}, {"\b", true}, {"\t", true},
                 {"a", false}, {",", false}, {"-", false}, {" ", false}, {"٣", false}};
    // The comma, the minus, the blank and a non-Latin digit are refused; of the printable keys,
    // only 0 to 9 and the period pass.
    for (const auto& c : cases) EXPECT_EQ(TDigitKeyFilter::Accepts(QString::fromUtf8(c.typed)), c.passes) << c.typed;
}

} // namespace
} // namespace quorbin
