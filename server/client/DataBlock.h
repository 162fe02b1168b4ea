#pragma once
// The data block of the server's wire protocol (docs/halvex-protocol.md): an 8-byte header, the
// signature and the payload length (both 32-bit little-endian), then the payload. The decoder is
// only fed bytes; it checks the header before it takes a single payload byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace halvex {

inline constexpr std::size_t kBlockHeaderSize = 8;
// The largest payload either end accepts: a SendData result with its raw frames fits many times.
inline constexpr std::size_t kMaxBlockPayload = 1024 * 1024;
// Signature: bits 0-7 the action, bits 8-15 0x00 for a request or 0xDB for a result, bits 16-31
// the protocol mark.
inline constexpr std::uint32_t kBlockMark = 0x48560000; // "VH" in the high half
inline constexpr std::uint32_t kResultBits = 0xDB00;

enum class TBlockAction : std::uint8_t {
    CreateObject = 0x01,  // create an object of a class by its class identifier
    Invoke = 0x02,        // call a member of an object by dispatch number
    ReleaseObject = 0x03, // release an object
    Error = 0x0F,         // (result only) the peer's last word before it closes: a bad block
};

struct TDataBlock {
    std::uint32_t Signature = 0;
    std::string Data;

    TBlockAction Action() const { return static_cast<TBlockAction>(Signature & 0xFF); }
    bool IsResult() const { return (Signature & kResultBits) == kResultBits; }
};

std::uint32_t RequestSignature(TBlockAction action);
std::uint32_t ResultSignature(TBlockAction action);
TDataBlock MakeBlock(std::uint32_t signature, std::string data);
// Header and payload; a payload over kMaxBlockPayload raises EBlockFormat.
std::string EncodeBlock(const TDataBlock& block);

enum class TBlockStatus {
    NeedMore, // every byte fed was taken
    Block,    // a block is complete (Take it); bytes after it were not taken
    Error,    // the bytes are no block; the connection cannot continue
};

enum class TBlockError {
    None,
    BadMark,       // the high half of the signature is not the protocol mark
    BadKind,       // bits 8-15 are neither 0x00 nor 0xDB
    UnknownAction, // no such action, or Error sent as a request
    TooLarge,      // the payload length exceeds kMaxBlockPayload
};

struct TBlockFeed {
    TBlockStatus status = TBlockStatus::NeedMore;
    std::size_t consumed = 0;
    TBlockError error = TBlockError::None;
};

// The text of a decoder error, for the log and the Error block.
const char* BlockErrorText(TBlockError error);

class TBlockDecoder {
public:
    TBlockFeed Feed(std::string_view bytes);
    // The complete block; the decoder starts the next one.
    TDataBlock Take();
    // A block has begun but is not complete.
    bool Partial() const { return FHeaderFill > 0; }

private:
    TBlockError CheckHeader();

    unsigned char FHeader[kBlockHeaderSize] = {};
    std::size_t FHeaderFill = 0;
    std::size_t FLength = 0;
    TDataBlock FBlock;
    bool FComplete = false;
    TBlockError FError = TBlockError::None;
};

} // namespace halvex
