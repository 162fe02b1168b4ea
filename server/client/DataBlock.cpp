/*
 * Turns blocks into header-plus-payload bytes and decodes them from a byte stream one piece at a
 * time. The decoder first fills its 8-byte header, checks it, and then appends payload bytes until
 * the declared length is reached. It then keeps the block until Take. An error found in a header
 * stays with the decoder.
 */
#include "DataBlock.h"

#include "WireFormat.h"

#include <algorithm>

namespace halvex {

namespace {

std::uint32_t ReadU32(const unsigned char* p)
{
    // p[3] is widened before the shift so that a top byte of 0x80 or more cannot overflow int. For
    // example, bytes 01 00 00 00 give 1.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool KnownAction(std::uint8_t action, bool result)
{
    // Error is valid only in a result block, and a value outside the enum falls through to false.
    switch (static_cast<TBlockAction>(action)) {
    case TBlockAction::CreateObject:
    case TBlockAction::Invoke:
    case TBlockAction::ReleaseObject: return true;
    case TBlockAction::Error: return result;
    }
    return false;
}

} // namespace

std::uint32_t RequestSignature(TBlockAction action)
{
    return kBlockMark | static_cast<std::uint8_t>(action);
}

std::uint32_t ResultSignature(TBlockAction action)
{
    return kBlockMark | kResultBits | static_cast<std::uint8_t>(action);
}

TDataBlock MakeBlock(std::uint32_t signature, std::string data)
{
    return {signature, std::move(data)};
}

std::string EncodeBlock(const TDataBlock& block)
{
    // The size is checked first, so the 32-bit length written below cannot be truncated.
    if (block.Data.size() > kMaxBlockPayload)
        throw EBlockFormat("block payload too large");
    TPayloadWriter w;
    w.U32(block.Signature);
    w.U32(static_cast<std::uint32_t>(block.Data.size()));
    w.Data() += block.Data;
    return std::move(w.Data());
}

const char* BlockErrorText(TBlockError error)
{
    switch (error) {
    case TBlockError::None: return "no error";
    case TBlockError::BadMark: return "not a block of this protocol";
    case TBlockError::BadKind: return "neither request nor result";
    case TBlockError::UnknownAction: return "unknown action";
    case TBlockError::TooLarge: return "block too large";
    }
    // This is reached only for a value outside the enum.
    return "bad block";
}

TBlockError TBlockDecoder::CheckHeader()
{
    const std::uint32_t signature = ReadU32(FHeader);
    // The checks run as mark, kind, action and then length, and the first one that fails is
    // reported.
    if ((signature & 0xFFFF0000) != kBlockMark)
        return TBlockError::BadMark;
    const std::uint8_t kind = (signature >> 8) & 0xFF;
    if (kind != 0x00 && kind != (kResultBits >> 8))
        return TBlockError::BadKind;
    // Any nonzero kind here has already been checked to be the result kind.
    if (!KnownAction(signature & 0xFF, kind != 0))
        return TBlockError::UnknownAction;
    FLength = ReadU32(FHeader + 4);
    if (FLength > kMaxBlockPayload)
        return TBlockError::TooLarge;
    FBlock.Signature = signature;
    FBlock.Data.clear();
    // The length was bounded above, so reserve never asks for more than kMaxBlockPayload.
    FBlock.Data.reserve(FLength);
    return TBlockError::None;
}

TBlockFeed TBlockDecoder::Feed(std::string_view bytes)
{
    TBlockFeed r;
    // An error never clears: every later call reports it and consumes nothing.
    if (FError != TBlockError::None) {
        r.status = TBlockStatus::Error;
        r.error = FError;
        return r;
    }
    // A complete block that has not been taken blocks all further input, so the caller must Take
    // it before feeding more.
    if (FComplete) {
        r.status = TBlockStatus::Block;
        return r;
    }
    if (FHeaderFill < kBlockHeaderSize) {
        // The header may arrive split. For example, a feed of 3 bytes returns NeedMore with 3
        // consumed; a following feed of 10 takes 5 for the header and 5 toward the payload.
        const std::size_t n = std::min(kBlockHeaderSize - FHeaderFill, bytes.size());
        std::copy_n(bytes.begin(), n, FHeader + FHeaderFill);
        FHeaderFill += n;
        r.consumed = n;
        if (FHeaderFill < kBlockHeaderSize)
            return r;
        FError = CheckHeader();
        if (FError != TBlockError::None) {
            r.status = TBlockStatus::Error;
            r.error = FError;
            return r;
        }
    }
    // Only the bytes the payload still needs are taken, and the rest are left for the next block.
    // A zero-length payload completes in the same call as its header.
    const std::size_t n = std::min(FLength - FBlock.Data.size(), bytes.size() - r.consumed);
    FBlock.Data.append(bytes.substr(r.consumed, n));
    r.consumed += n;
    if (FBlock.Data.size() == FLength) {
        FComplete = true;
        r.status = TBlockStatus::Block;
    }
    return r;
}

TDataBlock TBlockDecoder::Take()
{
    // FError is not reset here, so a decoder that has failed stays failed.
    TDataBlock block = std::move(FBlock);
    FBlock = {};
    FHeaderFill = 0;
    FLength = 0;
    FComplete = false;
    return block;
}

} // namespace halvex
