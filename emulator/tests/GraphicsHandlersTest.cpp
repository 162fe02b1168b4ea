// The virtual register's graphics memory, graphics printing and barcode records, through a driver
// object on the register of COM1.
#include "BmpFile.h"
#include "GraphicsTape.h"
#include "Registry.h"
#include "Vontel.h"
#include "VirtualRegister.h"
#include "VontelTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace vontel;

namespace {

// Each test gets its own state and a driver object on the register of COM1. `seen` marks how much
// of the printed tape the test has already checked.
class GraphicsHandlers : public vontel::testing::IsolatedState {
protected:
    // Each call reopens the register by its port name, so the tests always reach the register the
    // driver object talks to.
    std::shared_ptr<emu::VirtualRegister> device() { return emu::OpenVirtualRegister("COM1"); }
    // The tape from the line the test last looked at.
    std::vector<std::string> NewTape()
    {
        // `printed` is the register's transient tape, one string per printed line, in printing
        // order.
        const auto& tape = device()->transient().printed;
        // Only the lines after the first `seen` ones are copied, so each call returns just what
        // was printed since the previous call. The first call returns the whole tape.
        std::vector<std::string> lines(tape.begin() + static_cast<long>(seen), tape.end());
        seen = tape.size();
        return lines;
    }
    Integer LoadEx(int line, const std::string& bytes)
    {
        drv.setLineNumber(line);
        drv.setLineData(BytesToText(bytes));
        return drv.LoadLineDataEx();
    }
    // Prints the loaded lines `first` to `last`, both included, with one Draw command.
    Integer DrawRange(int first, int last)
    {
        drv.setFirstLineNumber(first);
        drv.setLastLineNumber(last);
        return drv.Draw();
    }
    // A dot line of `size` bytes: the `head` bytes, then zeros. For example, Line({0x80, 0x7F},
    // 40) is 0x80, 0x7F and 38 zero bytes.
    static std::string Line(std::initializer_list<int> head, std::size_t size)
    {
        std::string s;
        for (int b : head) s += static_cast<char>(b);
        s.resize(size, '\0');
        return s;
    }

    Vontel drv;
    // The number of tape lines already returned by NewTape.
    std::size_t seen = 0;
};

// A 24-bit bitmap, bottom-up as files usually are; black where the row's text has '#'.
std::string Bitmap(const std::vector<std::string>& rows)
{
    // Every row string must be as long as the first; its length is the width in dots.
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    // Rows are padded to a multiple of 4 bytes. With 10 dots, 30 bytes round up to 32.
    const int stride = (w * 3 + 3) / 4 * 4;
    // A 14-byte file header and a 40-byte info header, then the pixels. Two rows of 10 dots give
    // 54 + 64 = 118 bytes.
    std::string d(54 + static_cast<std::size_t>(stride * h), '\0');
    // Writes `v` little-endian into `n` bytes at `at`.
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) d[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    d[0] = 'B', d[1] = 'M';
    // The header's fields: the file size, the pixel data's offset 54, the info header's size 40,
    // the width and height, 1 plane and 24 bits per pixel.
    put(2, static_cast<std::uint32_t>(d.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(w), 4);
    put(22, static_cast<std::uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Bottom-up: text row `y` is file row h-1-y, so with two rows the first text row is
            // stored last.
            const std::size_t at = 54 + static_cast<std::size_t>(stride * (h - 1 - y) + x * 3);
            // Black is 0 in all three colour bytes, white is 0xFF.
            const char v = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#' ? 0 : '\xFF';
            d[at] = d[at + 1] = d[at + 2] = v;
        }
    return d;
}

TEST_F(GraphicsHandlers, LoadedLinesArePrintedBitForBit)
{
    ASSERT_EQ(LoadEx(5, Line({0x01}, 40) + Line({0x80, 0x7F}, 40)), 0);
    ASSERT_EQ(DrawRange(5, 7), 0);
    // Line 7 was never loaded: an empty line.
    EXPECT_EQ(NewTape(), (std::vector<std::string>{emu::GraphicTapeLine(Line({0x01}, 40)),
                                                   emu::GraphicTapeLine(Line({0x80, 0x7F}, 40)),
                                                   emu::GraphicTapeLine(Line({}, 40))}));
    // A range whose first line is after its last is refused.
    EXPECT_EQ(DrawRange(7, 5), rc::BadParameters);
    EXPECT_EQ(DrawRange(1, 1201), rc::BadParameters);
    // The 512 buffer: 42-byte lines of a 330-dot picture, printed scaled.
    drv.setFirstLineNumber(3);
    // LoadGraphics512 takes lines of the length given here, not 40 bytes. This loads two 42-byte
    // lines.
    drv.setLineLength(42);
    drv.setLineData(BytesToText(Line({0x03}, 42) + Line({0xFF}, 42)));
    drv.setLineNumber(2);
    drv.setGraphBufferType(1);
    ASSERT_EQ(drv.LoadGraphics512(), 0);
    drv.setLastLineNumber(3);
    drv.setVertScale(2);
    drv.setHorizScale(2);
    ASSERT_EQ(drv.PrintGraphics512(), 0);
    // The first loaded line's 0x03 is two dots. Horizontal scale 2 makes them four dots, 0x0F.
    // Vertical scale 2 prints that one line twice, on 72-byte tape lines.
    EXPECT_EQ(NewTape(), std::vector<std::string>(2, emu::GraphicTapeLine(Line({0x0F}, 72))));
}

TEST_F(GraphicsHandlers, CommandsLongerThanMaxCmdLengthAreRefused)
{
    // The limit on a command's length is set to 100 through model parameter 53.
    device()->SetModelParam(53, Integer{100});
    // 80 data bytes fit in a 100-byte command; 120 do not, and the register answers BadLength.
    EXPECT_EQ(LoadEx(1, std::string(80, '\x01')), 0);
    EXPECT_EQ(LoadEx(1, std::string(120, '\x01')), rc::BadLength);
    drv.setFirstLineNumber(1);
    drv.setLineLength(64);
    drv.setLineData(BytesToText(std::string(128, '\x01')));
    drv.setLineNumber(2);
    drv.setGraphBufferType(1);
    // Two 64-byte lines, 128 bytes, are over the limit, while one line of 64 fits.
    EXPECT_EQ(drv.LoadGraphics512(), rc::BadLength);
    drv.setLineData(BytesToText(std::string(64, '\x01')));
    drv.setLineNumber(1);
    EXPECT_EQ(drv.LoadGraphics512(), 0);
    // The driver splits one long load into commands itself.
    drv.setLineNumber(1);
    drv.setLineData(BytesToText(std::string(40 * 200, '\x01')));
    // 8000 bytes succeed even with the 100-byte limit, because WideLoadLineData sends them as many
    // commands.
    EXPECT_EQ(drv.WideLoadLineData(), 0);
}

TEST_F(GraphicsHandlers, AnInjectedFaultFailsTheLoadsOfItsLine)
{
    device()->Update([](emu::DeviceState& s) {
        s.values["graphics.faultLine"] = Integer{2};
        s.values["graphics.faultCount"] = Integer{1};
    });
    drv.setLineData(BytesToText(Line({0x01}, 40)));
    drv.setLineNumber(1);
    EXPECT_EQ(drv.LoadLineData(), 0);
    drv.setLineNumber(2);
    EXPECT_EQ(drv.LoadLineData(), rc::PrintingPrevious);
    EXPECT_EQ(drv.LoadLineData(), 0);
    device()->Update([](emu::DeviceState& s) { s.values["graphics.faultLine"] = Integer{4}; });
    EXPECT_EQ(LoadEx(3, std::string(80, '\x01')), rc::PrintingPrevious);
    EXPECT_EQ(LoadEx(3, std::string(80, '\x01')), rc::PrintingPrevious);
}

TEST_F(GraphicsHandlers, DotLinesFromHexOrBytesSwappedOrNot)
{
    // Swapped, the bytes 01 80 go to the tape as 80 01. Line number 2 makes PrintLine print the
    // line twice, as the tape below shows.
    drv.setLineDataHex(u"01 80");
    drv.setLineNumber(2);
    drv.setLineSwapBytes(true);
    ASSERT_EQ(drv.PrintLine(), 0);
    drv.setLineData(BytesToText("\x01\x80"));
    drv.setLineNumber(1);
    drv.setLineSwapBytes(false);
    ASSERT_EQ(drv.PrintLine(), 0);
    // Empty data still prints one empty graphics line.
    drv.setLineData({});
    ASSERT_EQ(drv.PrintLine(), 0);
    EXPECT_EQ(NewTape(), (std::vector<std::string>{"[графика] 80 01", "[графика] 80 01", "[графика] 01 80", "[графика] "}));
    drv.setLineData(BytesToText(std::string(73, '\xFF')));
    // 73 bytes, one more than the 72-byte line, are refused.
    EXPECT_EQ(drv.PrintLine(), rc::BadParameters);
}

TEST_F(GraphicsHandlers, LoadImageReadsABitmapAndReportsTheRange)
{
    const std::string file = dir_ / "logo.bmp";
    // A 10x2 picture with its first dot black in row 0 and its last dot black in row 1.
    std::ofstream(file, std::ios::binary) << Bitmap({"#.........", ".........#"});
    drv.setLineNumber(10);
    drv.setCenterImage(false);
    drv.setFileName(FromUtf8(file));
    ASSERT_EQ(drv.LoadImage(), 0);
    EXPECT_EQ(drv.FirstLineNumber(), 10);
    EXPECT_EQ(drv.LastLineNumber(), 11);
    ASSERT_EQ(DrawRange(10, 11), 0);
    // Dot 0 is bit 0 of byte 0 (0x01). Dot 9 is bit 1 of byte 1 (0x02). Bits run from the low end
    // of each byte.
    EXPECT_EQ(NewTape(), (std::vector<std::string>{emu::GraphicTapeLine(Line({0x01}, 40)),
                                                   emu::GraphicTapeLine(Line({0x00, 0x02}, 40))}));
    // Centred: 155 dots to the left of the 10-dot picture.
    drv.setCenterImage(true);
    ASSERT_EQ(drv.LoadImage(), 0);
    ASSERT_EQ(DrawRange(10, 10), 0);
    std::string centred(40, '\0');
    // Dot 155 falls in byte 19, bit 3.
    centred[155 / 8] = static_cast<char>(1 << (155 % 8));
    EXPECT_EQ(NewTape(), std::vector<std::string>{emu::GraphicTapeLine(centred)});
    // A missing or broken file: an error, and the range of nothing.
    drv.setFileName(FromUtf8(file + ".none"));
    // A file that cannot be opened gives NoData; a file that is not a readable bitmap gives
    // BadParameters.
    EXPECT_EQ(drv.LoadImage(), rc::NoData);
    std::ofstream(file, std::ios::binary) << "BM broken";
    drv.setFileName(FromUtf8(file));
    EXPECT_EQ(drv.LoadImage(), rc::BadParameters);
    EXPECT_EQ(drv.FirstLineNumber(), 10);
    EXPECT_EQ(drv.LastLineNumber(), 10);
}

TEST_F(GraphicsHandlers, BarcodesAreRecordedAndTwoDimensionalDataComesInBlocks)
{
    drv.setBarcodeType(20);
    drv.setBarCode(u"1234567890");
    drv.setBarWidth(2);
    drv.setLineNumber(100);
    drv.setHRIPosition(1);
    drv.setFontType(0);
    // A printer barcode is only recorded on the tape as one text line of its parameters.
    ASSERT_EQ(drv.PrintBarcodeUsingPrinter(), 0);
    drv.setBarcodeType(9);
    // Type 9 is refused, and the tape below shows it left no record.
    EXPECT_EQ(drv.PrintBarcodeUsingPrinter(), rc::BadParameters);
    EXPECT_EQ(NewTape(), std::vector<std::string>{
                             "[штрихкод принтера] тип 20, данные \"1234567890\", ширина 2, высота 100, HRI 1, шрифт 0"});
    // Block 0 holds "ABC" and block 1 holds "D". Trailing spaces in the hex are accepted.
    drv.setBlockType(0);
    drv.setBlockNumber(0);
    drv.setBlockDataHex(u"41 42 43 ");
    ASSERT_EQ(drv.LoadBlockData(), 0);
    drv.setBlockNumber(1);
    drv.setBlockDataHex(u"44 ");
    ASSERT_EQ(drv.LoadBlockData(), 0);
    drv.setBarcodeType(3);
    drv.setBarcodeStartBlockNumber(0);
    drv.setBarcodeDataLength(4);
    drv.setBarcodeParameter3(6);
    // Four bytes from block 0 run on into block 1, giving 41 42 43 44. BarcodeParameter3 is the
    // third of the five parameters on the tape line.
    ASSERT_EQ(drv.Print2DBarcode(), 0);
    drv.setBarcodeStartBlockNumber(1);
    // Four bytes from block 1 run past the data loaded, so the result is NoData and nothing is
    // printed.
    EXPECT_EQ(drv.Print2DBarcode(), rc::NoData);
    drv.setBlockDataHex({});
    // Empty block data gives NoData, and nothing is printed.
    EXPECT_EQ(drv.LoadAndPrint2DBarcode(), rc::NoData);
    EXPECT_EQ(NewTape(), std::vector<std::string>{
                             "[2D штрихкод] тип 3, данные 41 42 43 44, параметры 0 0 6 0 0, выравнивание 0"});
}

TEST_F(GraphicsHandlers, TheTapeIsKeptBesideTheStateFile)
{
    drv.setLineDataHex(u"FF");
    drv.setLineNumber(2);
    // Line number 2 prints the line twice.
    ASSERT_EQ(drv.PrintLine(), 0);
    std::filesystem::path tape(device()->file());
    // The tape file is the state file's path with the extension ".tape"; each line ends with a
    // newline.
    std::ifstream in(tape.replace_extension(".tape"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[графика] FF\n[графика] FF\n");
}

// Heights whose sign says the row order (-4097: top-down, a side too long); the lowest 32-bit one
// has no positive counterpart.
TEST(BmpFile, HeightsPastTheSideAreRefused)
{
    // 0x80000000 is the lowest 32-bit value, 0x7FFFFFFF is too tall, 0 is empty, and 0xFFFFEFFF is
    // -4097.
    for (std::uint32_t height : {0x80000000u, 0x7FFFFFFFu, 0u, 0xFFFFEFFFu}) {
        SCOPED_TRACE(height);
        // A 54-byte header with no pixels. It sets the "BM" mark, the pixel offset 54, the info
        // header's size 40, width 1 and 24 bits per pixel; the height goes little-endian at bytes
        // 22 to 25.
        std::string file = "BM" + std::string(52, '\0');
        file[10] = 54;
        file[14] = 40;
        file[18] = 1;
        for (int i = 0; i < 4; ++i)
            file[static_cast<std::size_t>(22 + i)] = static_cast<char>(height >> (8 * i));
        file[28] = 24;
        emu::BmpImage image;
        std::string error;
        EXPECT_FALSE(emu::ReadBmp(file, image, error));
        EXPECT_EQ(error, "bad picture size");
    }
}

} // namespace
