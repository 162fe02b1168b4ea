/*
 * Checks the two framing layers against fixed bytes and against each other: the Frame2 CRC, byte
 * stuffing, encoders and incremental decoder, then the classic frame with its check byte and
 * decoder. The encoders also build many decoder inputs, so a fault in an encoder shows up in both
 * directions. Each decoder case uses a fresh decoder and reads back status, error, bytes consumed,
 * the data collected so far and the count of bytes still needed. A random test cuts frames into
 * arbitrary pieces to show that the result does not depend on how reads are split.
 */
#include "ClassicFrame.h"
#include "DriverError.h"
#include "Frame2.h"
#include "ProtocolTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace halvex::testing {
namespace {

// Renders bytes as the spaced hex text used in every expectation, so a failing check prints
// readable bytes instead of raw characters.
std::string Hex(std::string_view data)
{
    return common::StrToHex(data);
}

TEST(Frame2Test, CrcGivesThePublishedCheckValue)
{
    // CRC-16/CCITT-FALSE check value over "123456789".
    EXPECT_EQ(GetCRC("123456789"), 0x29B1);
    // With no input the register keeps its initial value, 0xFFFF.
    EXPECT_EQ(GetCRC(""), 0xFFFF);
}

TEST(Frame2Test, EncodesThePublishedExampleFrame)
{
    // CRC 0x9FB9 over 03 00 00 00 8F goes out little-endian, its 9F stuffed as well.
    EXPECT_EQ(Hex(MakeFrame2(H("8F"), 0)), "8F 03 00 00 00 9F 81 B9 9F 83");
    // With empty data MakeFrame2 writes only the sync bytes 8F FF FF, and the number 0x1234
    // appears nowhere in them.
    EXPECT_EQ(Hex(MakeFrame2("", 0x1234)), "8F FF FF");
    // MakeDataFrame2 keeps the header even for empty data: LEN 02 00 covers just the two
    // frame-number bytes, and 0x0102 goes out little-endian as 02 01. The first 14 characters are
    // the first five bytes.
    EXPECT_EQ(Hex(MakeDataFrame2("", 0x0102)).substr(0, 14), "8F 02 00 02 01");
}

TEST(Frame2Test, StuffingTable)
{
    // Each row is checked both ways: stuffing plain must give stuffed, and unstuffing stuffed must
    // give plain back.
    struct Case {
        const char* name;
        const char* plain;
        const char* stuffed;
    };
    const Case cases[] = {
        {"start byte", "8F", "9F 81"},
        {"escape byte", "9F", "9F 83"},
        {"others unchanged", "00 81 83 FF", "00 81 83 FF"},
        {"mixed", "01 8F 9F 02", "01 9F 81 9F 83 02"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(StuffBytes(H(c.plain))), c.stuffed);
        EXPECT_EQ(Hex(UnstuffBytes(H(c.stuffed))), c.plain);
    }
    // 9F must be followed by 81 or 83. Another byte after it, or a 9F as the last byte, throws
    // instead of passing through.
    EXPECT_THROW(UnstuffBytes(H("01 9F 00")), EPacketFormatError);
    EXPECT_THROW(UnstuffBytes(H("01 9F")), EPacketFormatError);
}

TEST(Frame2Test, DecoderTable)
{
    // acceptSync selects the device-side decoder, which reads 8F FF FF as a sync frame. On the
    // host's side FF FF is taken as a length, so the decoder waits for more.
    struct Case {
        const char* name;
        std::string raw;
        bool acceptSync;
        DecodeStatus status;
        DecodeError error;
        std::string data;
        std::uint16_t frameNumber;
    };
    // The data column is what Data() holds after the call, errors and NeedMore included: a bad CRC
    // keeps the unstuffed 8F, and an incomplete frame keeps the AA received so far.
    const Case cases[] = {
        {"example frame", H("8F 03 00 00 00 9F 81 B9 9F 83"), false, DecodeStatus::Frame, DecodeError::None, H("8F"), 0},
        {"no data", MakeDataFrame2("", 0x0102), false, DecodeStatus::Frame, DecodeError::None, "", 0x0102},
        {"noise skipped", H("00 9F 81 FF") + MakeDataFrame2(H("01"), 3), false, DecodeStatus::Frame, DecodeError::None,
         H("01"), 3},
        {"sync on the device's side", H("8F FF FF"), true, DecodeStatus::Frame, DecodeError::None, "", 0},
        {"sync is a 65533-byte header on the host's side", H("8F FF FF"), false, DecodeStatus::NeedMore,
         DecodeError::None, "", 0},
        {"crc differs", H("8F 03 00 00 00 9F 81 B8 9F 83"), false, DecodeStatus::Error, DecodeError::BadCheck, H("8F"), 0},
        {"length below 2", H("8F 01 00 00 00"), false, DecodeStatus::Error, DecodeError::BadLength, "", 0},
        {"bad escape", H("8F 03 00 00 00 9F 00"), false, DecodeStatus::Error, DecodeError::BadEscape, "", 0},
        {"bad escape in the header", H("8F 9F 8F"), false, DecodeStatus::Error, DecodeError::BadEscape, "", 0},
        {"incomplete", H("8F 05 00 01 00 AA"), false, DecodeStatus::NeedMore, DecodeError::None, H("AA"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame2Decoder decoder(c.acceptSync);
        const DecodeResult r = decoder.Feed(c.raw);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(Hex(decoder.Data()), Hex(c.data));
        // Frame number, consumption and the sync flag are checked only for whole frames, and each
        // such row must consume all of its input, leading noise included.
        if (r.status == DecodeStatus::Frame) {
            EXPECT_EQ(decoder.FrameNumber(), c.frameNumber);
            EXPECT_EQ(r.consumed, c.raw.size());
            EXPECT_EQ(decoder.IsSync(), c.acceptSync);
        }
    }
}

TEST(Frame2Test, DecoderSaysHowManyBytesAreMissing)
{
    Frame2Decoder decoder;
    // Before anything arrives, the shortest frame is asked for: start byte, two LEN bytes, two
    // frame-number bytes and two CRC bytes, 7 in all.
    EXPECT_EQ(decoder.Feed("").need, 7u);
    // With LEN 6 known, 2 frame-number bytes, LEN-2 = 4 data bytes and 2 CRC bytes are still due.
    EXPECT_EQ(decoder.Feed(H("8F 06 00")).need, 2u + 4 + 2);
    DecodeResult r = decoder.Feed(H("01 00"));
    EXPECT_EQ(decoder.CurrentPhase(), Frame2Decoder::Phase::Data);
    EXPECT_EQ(decoder.DataLength(), 4u);
    // After the frame number the decoder is in the Data phase with LEN-2 = 4, so 4 data bytes plus
    // 2 CRC bytes are missing.
    EXPECT_EQ(r.need, 6u);
    // AA takes one of the 4 data bytes, and the lone 9F is not yet a byte, so 3 data bytes plus 2
    // CRC bytes remain.
    r = decoder.Feed(H("AA 9F"));
    EXPECT_EQ(r.need, 5u); // the escape's byte still counts as missing
}

TEST(Frame2Test, FrameFedInAnyPiecesDecodesTheSame)
{
    // A fixed seed makes all 300 rounds the same on every run.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        std::string data(random() % 40, '\0');
        // Roughly one byte in four is forced to 8F or 9F, so stuffing occurs in most frames.
        for (auto& b : data) b = static_cast<char>(random() % 4 == 0 ? (random() % 2 ? 0x8F : 0x9F) : random());
        const auto number = static_cast<std::uint16_t>(random());
        const std::string frame = MakeDataFrame2(data, number);
        // The start of a further frame: the decoder must stop at the end of the first frame and
        // leave these bytes unconsumed.
        const std::string trailing = H("8F 01");
        const std::string raw = frame + trailing;
        Frame2Decoder decoder;
        std::size_t pos = 0;
        DecodeResult r;
        while (pos < raw.size()) {
            // Pieces are 1 to 5 bytes long. pos advances by consumed rather than by the piece
            // size, so bytes a call did not take are offered again.
            const std::size_t piece = 1 + random() % 5;
            r = decoder.Feed(std::string_view(raw).substr(pos, piece));
            pos += r.consumed;
            if (r.status != DecodeStatus::NeedMore) break;
        }
        SCOPED_TRACE(Hex(frame));
        ASSERT_EQ(r.status, DecodeStatus::Frame);
        EXPECT_EQ(pos, frame.size()) << "bytes after the frame are not taken";
        EXPECT_EQ(decoder.Data(), data);
        EXPECT_EQ(decoder.FrameNumber(), number);
    }
}

// A classic frame is 02, a length byte, the data and a check byte. The check is the XOR of the
// length and data bytes: 01 ^ FC = FD, and 05 ^ 11 ^ 1E = 0A. 256 bytes do not fit the one-byte
// length, so that input throws.
TEST(ClassicFrameTest, EncodesThePublishedExamples)
{
    EXPECT_EQ(Hex(MakeClassicFrame("")), "02 00 00");
    EXPECT_EQ(Hex(MakeClassicFrame(H("FC"))), "02 01 FC FD");
    EXPECT_EQ(GetLRC(H("05 11 1E 00 00 00")), 0x0A);
    EXPECT_THROW(MakeClassicFrame(std::string(256, 'x')), EPacketFormatError);
}

TEST(ClassicFrameTest, DecoderTable)
{
    struct Case {
        const char* name;
        std::string raw;
        DecodeStatus status;
        DecodeError error;
        std::size_t consumed;
        std::string data;
    };
    // consumed shows where the decoder stops: 4 of 5 bytes, leaving the trailing 06; one byte
    // dropped when no 02 starts the input; all four bytes of a frame whose check fails.
    const Case cases[] = {
        {"empty frame", H("02 00 00"), DecodeStatus::Frame, DecodeError::None, 3, ""},
        {"frame and more", H("02 01 FC FD 06"), DecodeStatus::Frame, DecodeError::None, 4, H("FC")},
        {"no STX", H("41 02 00 00"), DecodeStatus::Error, DecodeError::NoFrameStart, 1, ""},
        {"bad check", H("02 01 FC FC"), DecodeStatus::Error, DecodeError::BadCheck, 4, H("FC")},
        {"incomplete", H("02 03 01"), DecodeStatus::NeedMore, DecodeError::None, 3, H("01")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicFrameDecoder decoder;
        const DecodeResult r = decoder.Feed(c.raw);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.consumed, c.consumed);
        EXPECT_EQ(Hex(decoder.Data()), Hex(c.data));
    }
}

TEST(ClassicFrameTest, DecoderNeedsTellTheReadSizes)
{
    ClassicFrameDecoder decoder;
    // An empty frame is the shortest one: 02, the length and the check byte.
    EXPECT_EQ(decoder.Feed("").need, 3u);
    // After 02, the length and the check byte are still due.
    EXPECT_EQ(decoder.Feed(H("02")).need, 2u);
    // The length 04 asks for the four data bytes and the check byte in one block.
    EXPECT_EQ(decoder.Feed(H("04")).need, 5u); // data and check byte in one block
    // 2 of the 4 data bytes are in, so 2 more plus the check byte are needed.
    EXPECT_EQ(decoder.Feed(H("11 00")).need, 3u);
    // The check 00 equals 04 ^ 11 ^ 00 ^ 05 ^ 10.
    EXPECT_EQ(decoder.Feed(H("05 10 00")).status, DecodeStatus::Frame);
}

} // namespace
} // namespace halvex::testing
