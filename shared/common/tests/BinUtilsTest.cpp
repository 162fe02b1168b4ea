/*
 * Checks the BinUtils helpers through tables of named cases: rounding to a step, setting and
 * testing bits, hex text of bytes in both directions, and little-endian integers written to and
 * read from byte strings. SCOPED_TRACE puts each case's name or width into any failure message.
 * The two read-back tests pass every byte value 0..255, and every width from 1 to 8, through a
 * writer and then its reader.
 */
#include "BinUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

TEST(ExRound, RoundsHalvesAwayFromZero)
{
    struct Case {
        const char* name;
        double value, step, expected;
    };
    // Halves go away from zero in both directions: -2.5 gives -3 and 2.5 gives 3. The doubles
    // nearest 1234.565 and 1.005 lie just below the half, yet both rows expect the typed decimal
    // to round up. A step of 0 returns the value unchanged.
    const Case cases[] = {
        {"negative half goes down", -2.5, 1, -3},
        {"just under a half stays", 2.4999, 1, 2},
        {"positive half goes up", 2.5, 1, 3},
        {"negative under a half", -2.4, 1, -2},
        {"binary fraction below its half", 1234.565, 0.01, 1234.57},
        {"1.005 is 1.00499.. in binary", 1.005, 0.01, 1.01},
        {"coarse step down", 7, 5, 5},
        {"coarse step half", 7.5, 5, 10},
        {"zero", 0, 0.01, 0},
        {"zero step leaves the value", 3.3, 0, 3.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(ExRound(c.value, c.step), c.expected);
    }
}

TEST(Bits, SetAndTest)
{
    std::uint8_t v = 0;
    SetBit(v, 3);
    SetBit(v, 0);
    EXPECT_EQ(v, 0x09);
    // Positions 8 and -1 lie outside a uint8_t, so v keeps only bits 3 and 0, which make 0x09.
    SetBit(v, 8);
    SetBit(v, -1);
    EXPECT_EQ(v, 0x09) << "bits outside the byte change nothing";

    EXPECT_TRUE(TestBit(0x80, 7));
    EXPECT_FALSE(TestBit(0x80, 6));
    EXPECT_TRUE(TestBit(std::uint64_t{1} << 40, 40));
    // For a 64-bit value, positions 64 and -1 test false even when every bit is set.
    EXPECT_FALSE(TestBit(~std::uint64_t{0}, 64));
    EXPECT_FALSE(TestBit(~std::uint64_t{0}, -1));
    EXPECT_EQ(Min(-3, 2), -3);
    EXPECT_EQ(Min(5, 2), 2);
}

TEST(StrToHex, BlanksBetweenBytesOnly)
{
    EXPECT_EQ(StrToHex(std::string("\x01\xA2\xFF", 3)), "01 A2 FF");
    EXPECT_EQ(StrToHex(std::string("\x0a", 1)), "0A");
    EXPECT_EQ(StrToHex(std::string("\0", 1)), "00");
    EXPECT_EQ(StrToHex(""), "");
}

TEST(HexToStr, GroupsAndStopsAtFirstBadGroup)
{
    struct Case {
        const char* name;
        const char* text;
        std::string expected;
    };
    // Blanks, tabs and line breaks split the groups. Digits are read two at a time, so "123" gives
    // 0x12 and then 0x03. Reading stops at the first group with a non-hex digit and keeps only the
    // bytes before it, so "0x10" gives nothing.
    const Case cases[] = {
        {"empty", "", ""},
        {"single digits ended by blanks", "01 2 0a", "\x01\x02\x0A"},
        {"pairs without blanks", "0102", "\x01\x02"},
        {"stops at the first bad group", "01 zz 03", "\x01"},
        {"bad first group gives nothing", "g1 02", ""},
        {"surrounding blanks", "  ff  ", "\xFF"},
        {"last single digit", "1", "\x01"},
        {"odd run of digits", "123", "\x12\x03"},
        {"line breaks separate like blanks", "1\r\n2\t3", "\x01\x02\x03"},
        {"a bad last group is dropped", "01 0g", "\x01"},
        {"0x prefix is not hex", "0x10", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HexToStr(c.text), c.expected);
    }
}

TEST(HexToStr, ReadsBackStrToHexOfEveryByte)
{
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(HexToStr(StrToHex(all)), all);
}

TEST(BinToInt, LittleEndianWithBoundChecks)
{
    const std::string data("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9);
    struct Case {
        const char* name;
        int index, count;
        std::int64_t expected;
    };
    // The index is 1-based: index 1 is the first byte, index 0 gives 0, and index 9 is the last of
    // nine bytes. The count must be 1..8, and index+count-1 must not pass the end. For example,
    // reading two bytes at index 1 takes 01 02 and gives 0x0201.
    const Case cases[] = {
        {"two bytes from the start", 1, 2, 0x0201},
        {"three bytes from position 2", 2, 3, 0x040302},
        {"eight bytes", 1, 8, 0x0807060504030201},
        {"count 9 is over 8", 1, 9, 0},
        {"index 0", 0, 1, 0},
        {"index past the end", 10, 1, 0},
        {"last byte", 9, 1, 9},
        {"more than is left", 8, 3, 0},
        {"count 0", 1, 0, 0},
        {"negative count", 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BinToInt(data, c.index, c.count), c.expected);
    }
    // Eight 0xFF bytes fill the whole int64, so the read gives -1.
    EXPECT_EQ(BinToInt(std::string(8, '\xFF'), 1, 8), -1);
    EXPECT_EQ(BinToInt("", 1, 1), 0);
}

TEST(IntToBin, LowBytesLittleEndian)
{
    EXPECT_EQ(IntToBin(0x0102, 2), std::string("\x02\x01", 2));
    EXPECT_EQ(IntToBin(0x0102, 1), std::string("\x02", 1));
    EXPECT_EQ(IntToBin(-1, 8), std::string(8, '\xFF'));
    EXPECT_EQ(IntToBin(0x0102, 0), "");
    EXPECT_EQ(IntToBin(0x0102, 9), "");
    EXPECT_EQ(IntToBin(0x0102, -1), "");
    const std::int64_t value = 0x1122334455667788;
    for (int count = 1; count <= 8; ++count) {
        SCOPED_TRACE(count);
        // Shifting a 64-bit value by 64 is undefined, so the mask for width 8 is written out in
        // full. For count 2 the mask is 0xFFFF, and the read-back must be 0x7788.
        const std::uint64_t mask = count == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
        EXPECT_EQ(static_cast<std::uint64_t>(BinToInt(IntToBin(value, count), 1, count)),
                  static_cast<std::uint64_t>(value) & mask);
    }
}

} // namespace
} // namespace common
