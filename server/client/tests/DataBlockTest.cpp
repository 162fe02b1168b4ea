// The block decoder: whole, split and malformed input; the payload fields and tagged values.
#include "DataBlock.h"
#include "Guid.h"
#include "Messages.h"
#include "WireFormat.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Builds a bare block header, the signature then the payload length, each as a U32 through
// TPayloadWriter. This lets the tests forge headers that the encoder would refuse to produce.
std::string Header(std::uint32_t signature, std::uint32_t length)
{
    TPayloadWriter w;
    w.U32(signature);
    w.U32(length);
    return w.Data();
}

TEST(BlockDecoderTest, DecodesABlockFedWholeOrByteByByte)
{
    // Handle 7, dispatch number 5 and three arguments, the last passed by reference, so the decode
    // below can check that the ByRef flag survives the wire.
    const TDataBlock sent = EncodeRequest(TInvokeRequest{7, 5, kDispatchMethod, {5000, "FC", ByRef(std::int32_t{0})}});
    // The trailing "next" lets the test check that the decoder stops at the block's last byte and
    // leaves what follows for the next call.
    const std::string bytes = EncodeBlock(sent) + "next";
    // The same bytes are fed whole, one byte at a time and three at a time, so the header and
    // payload are split at many different points.
    for (std::size_t piece : {bytes.size(), std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE(piece);
        TBlockDecoder decoder;
        std::size_t pos = 0;
        TBlockFeed r;
        // Each Feed reports how many bytes it took, and pos advances only by that amount. An Error
        // status also ends the loop, and the ASSERT below then fails.
        while (r.status == TBlockStatus::NeedMore) {
            // substr clamps at the end of the buffer, so the last piece may be shorter than the
            // chosen size.
            r = decoder.Feed(std::string_view(bytes).substr(pos, piece));
            pos += r.consumed;
        }
        ASSERT_EQ(r.status, TBlockStatus::Block);
        EXPECT_EQ(bytes.substr(pos), "next") << "bytes after the block are not taken";
        // Take hands over the completed block.
        const TDataBlock got = decoder.Take();
        EXPECT_EQ(got.Signature, sent.Signature);
        const TInvokeRequest m = DecodeInvokeRequest(got);
        EXPECT_EQ(m.Handle, 7u);
        EXPECT_EQ(m.DispID, 5);
        ASSERT_EQ(m.Args.size(), 3u);
        EXPECT_EQ(m.Args[1], TVariant("FC"));
        EXPECT_TRUE(m.Args[2].ByRef);
    }
}

TEST(BlockDecoderTest, SignatureMarksResultsWithTheBitsDB00)
{
    // A result signature carries every bit of 0xDB00 and a request signature carries none of them.
    // IsResult reads the same distinction back from a built block.
    EXPECT_EQ(ResultSignature(TBlockAction::Invoke) & 0xDB00, 0xDB00u);
    EXPECT_EQ(RequestSignature(TBlockAction::Invoke) & 0xDB00, 0u);
    EXPECT_TRUE(MakeBlock(ResultSignature(TBlockAction::Invoke), "").IsResult());
    EXPECT_FALSE(MakeBlock(RequestSignature(TBlockAction::Invoke), "").IsResult());
}

TEST(BlockDecoderTest, RejectsABadHeaderBeforeTakingItsPayload)
{
    struct Case {
        const char* name;
        std::string header;
        TBlockError error;
    } cases[] = {
        {"foreign mark", Header(0x12340002, 0), TBlockError::BadMark},
        {"neither request nor result", Header(kBlockMark | 0x1100 | 2, 0), TBlockError::BadKind},
        {"unknown action", Header(kBlockMark | 0x44, 0), TBlockError::UnknownAction},
        {"Error sent as a request", Header(kBlockMark | 0x0F, 0), TBlockError::UnknownAction},
        {"payload over the limit", Header(kBlockMark | 2, kMaxBlockPayload + 1), TBlockError::TooLarge},
        {"length near 4 GiB", Header(kBlockMark | 2, 0xFFFFFFFF), TBlockError::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBlockDecoder decoder;
        // The header is followed by "payload". A consumed count of kBlockHeaderSize shows the
        // header is judged alone and none of the payload bytes are taken.
        const TBlockFeed r = decoder.Feed(c.header + "payload");
        EXPECT_EQ(r.status, TBlockStatus::Error);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.consumed, kBlockHeaderSize);
        // After an error, further input is refused with Error again rather than being parsed as a
        // fresh header.
        EXPECT_EQ(decoder.Feed("more").status, TBlockStatus::Error) << "an error sticks";
    }
}

TEST(BlockDecoderTest, TruncatedBlockWaitsForMore)
{
    TBlockDecoder decoder;
    // The header promises 4 payload bytes but only "ab" follows.
    const std::string bytes = Header(kBlockMark | 3, 4) + "ab";
    const TBlockFeed r = decoder.Feed(bytes);
    EXPECT_EQ(r.status, TBlockStatus::NeedMore);
    // The header and the two payload bytes are all consumed and held, not handed back.
    EXPECT_EQ(r.consumed, bytes.size());
    EXPECT_TRUE(decoder.Partial());
    // "cd" supplies the two missing bytes and completes the block.
    EXPECT_EQ(decoder.Feed("cd").status, TBlockStatus::Block);
}

TEST(BlockDecoderTest, LargestPayloadIsAcceptedAndEncodingRefusesMore)
{
    TBlockDecoder decoder;
    const std::string payload(kMaxBlockPayload, 'x');
    // Exactly kMaxBlockPayload bytes are accepted by the decoder.
    EXPECT_EQ(decoder.Feed(Header(kBlockMark | 3, kMaxBlockPayload) + payload).status, TBlockStatus::Block);
    // One byte more makes EncodeBlock throw EBlockFormat, so the encoder never emits what the
    // decoder would reject as TooLarge.
    EXPECT_THROW(EncodeBlock(MakeBlock(RequestSignature(TBlockAction::Invoke), payload + "x")), EBlockFormat);
}

TEST(PayloadTest, MalformedPayloadsAreRejected)
{
    // Writes a valid invoke head (handle 1, dispatch number 5, kDispatchMethod) and appends the
    // tail as the argument section, so each case breaks only the values.
    auto invoke = [](std::string tail) {
        TPayloadWriter w;
        w.U32(1);
        w.I32(5);
        w.U16(kDispatchMethod);
        return MakeBlock(RequestSignature(TBlockAction::Invoke), w.Data() + tail);
    };
    // Writes a U16 value count and appends the raw bytes unchecked, so the count and the values
    // can disagree.
    auto values = [](std::uint16_t count, std::string raw) {
        TPayloadWriter w;
        w.U16(count);
        return w.Data() + raw;
    };
    // The text cases use tag 8. Here the claimed length of 1000 has no bytes after it.
    TPayloadWriter textPastEnd;
    textPastEnd.U16(8);
    textPastEnd.U32(1000);
    TPayloadWriter badUtf8;
    badUtf8.U16(8);
    badUtf8.Text("\xC3\x28");
    TPayloadWriter overlong;
    overlong.U16(8);
    overlong.Text("\xC0\xAF");
    TPayloadWriter badTag;
    // 77 is a tag the decoder does not know.
    badTag.U16(77);
    TPayloadWriter badBool;
    badBool.U16(11);
    // The value 5 is neither of the two encodings a Boolean may take.
    badBool.U16(5);
    struct Case {
        const char* name;
        TDataBlock block;
    } cases[] = {
        {"header fields cut short", MakeBlock(RequestSignature(TBlockAction::Invoke), "\x01\x00")},
        {"value count without values", invoke(values(2, ""))},
        {"text longer than the block", invoke(values(1, textPastEnd.Data()))},
        {"text not UTF-8", invoke(values(1, badUtf8.Data()))},
        {"overlong UTF-8", invoke(values(1, overlong.Data()))},
        {"unknown value tag", invoke(values(1, badTag.Data()))},
        {"Boolean neither 0 nor FFFF", invoke(values(1, badBool.Data()))},
        {"more arguments than allowed", invoke(values(kMaxArguments + 1, ""))},
        {"bytes left over", invoke(values(0, "x"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(DecodeInvokeRequest(c.block), EBlockFormat);
    }
    // A result block handed to the request decoder is refused by its signature before any field is
    // read.
    EXPECT_THROW(DecodeInvokeRequest(EncodeResult(TInvokeResult{})), EBlockFormat) << "a result is no request";
}

TEST(PayloadTest, ResultsAndValuesRoundTrip)
{
    TInvokeResult r;
    r.Status = hr::Fail;
    // The Cyrillic texts check that multi-byte UTF-8 survives in the error text and in the out
    // values. The empty TVariant checks an empty out value.
    r.Error = "Неверный формат данных";
    r.Result = true;
    r.Outs = {std::int32_t{-8}, TVariant(), TVariant("ёж")};
    const TInvokeResult back = DecodeInvokeResult(EncodeResult(r));
    EXPECT_EQ(back.Status, r.Status);
    EXPECT_EQ(back.Error, r.Error);
    EXPECT_EQ(back.Result, r.Result);
    EXPECT_EQ(back.Outs, r.Outs);

    const TCreateResult c = DecodeCreateResult(EncodeResult(TCreateResult{hr::Ok, "", 42}));
    EXPECT_EQ(c.Handle, 42u);
    // The action is given explicitly, so the status result is sent as an Error block and still
    // decodes.
    const TStatusResult e = DecodeStatusResult(EncodeResult(TStatusResult{hr::BadBlock, "bad"}, TBlockAction::Error));
    EXPECT_EQ(e.Status, hr::BadBlock);
}

TEST(GuidTest, ParsesAndFormatsInTheWireOrder)
{
    const auto g = TGuid::Parse("{00112233-4455-6677-8899-aabbccddeeff}");
    ASSERT_TRUE(g);
    // The first group is stored byte-reversed (00112233 gives 33 at index 0), the second is
    // reversed too (4455 gives 55 at index 4), and 8899 keeps text order at index 8.
    EXPECT_EQ(g->Bytes[0], 0x33);
    EXPECT_EQ(g->Bytes[4], 0x55);
    EXPECT_EQ(g->Bytes[8], 0x88);
    // Formatting writes uppercase hex with braces, whatever case was parsed.
    EXPECT_EQ(g->ToString(), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
    // Refused inputs: empty, no braces, a non-hex 'g', '+' as a separator, and a missing closing
    // brace.
    for (const char* bad : {"", "00112233-4455-6677-8899-aabbccddeeff", "{00112233-4455-6677-8899-aabbccddeefg}",
                            "{00112233+4455-6677-8899-aabbccddeeff}", "{00112233-4455-6677-8899-aabbccddeeff"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(TGuid::Parse(bad));
    }
}

} // namespace
} // namespace halvex
