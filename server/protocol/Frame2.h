#pragma once
// Protocol-2 frame: 0x8F, then byte-stuffed LEN (2, little-endian: data length + 2), FRAME (2,
// little-endian), DATA, CRC (2, little-endian; CRC-16/CCITT-FALSE over LEN, FRAME and DATA).
// The synchronisation frame is 8F FF FF: the start byte and the CRC of nothing.
#include "FrameDecoder.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace halvex {

inline constexpr char kFrame2Start = static_cast<char>(0x8F);
inline constexpr char kFrame2Escape = static_cast<char>(0x9F);
// A 65533-byte command would carry LEN FF FF and start like the synchronisation frame.
inline constexpr std::size_t kMaxFrame2Data = 65532;

std::uint16_t UpdateCRC(std::uint16_t crc, std::uint8_t byte);
// CRC-16/CCITT-FALSE: polynomial 0x1021, initial 0xFFFF, no reflection, no final XOR.
std::uint16_t GetCRC(std::string_view bytes);

// 0x8F -> 9F 81, 0x9F -> 9F 83.
std::string StuffBytes(std::string_view bytes);
// Undoes StuffBytes; an escape followed by another byte, or a lone escape at the end, raises
// EPacketFormatError.
std::string UnstuffBytes(std::string_view bytes);

// The frame of data with the frame number; empty data gives the synchronisation frame. Data
// longer than kMaxFrame2Data raises EPacketFormatError.
std::string MakeFrame2(std::string_view data, std::uint16_t frameNumber);
// Always LEN, FRAME, DATA and CRC, also for no data: the device's side, which answers a
// synchronisation with such a frame.
std::string MakeDataFrame2(std::string_view data, std::uint16_t frameNumber);

// Fed the raw (stuffed) bytes of one frame in any pieces. Bytes before a raw 0x8F are skipped.
class Frame2Decoder {
public:
    enum class Phase { Start, Header, Data, Crc, Done };

    // acceptSync: LEN FF FF right after the start byte is the synchronisation frame (the
    // device's side); otherwise it announces 65533 data bytes.
    explicit Frame2Decoder(bool acceptSync = false) : FAcceptSync(acceptSync) {}

    DecodeResult Feed(std::string_view raw);
    void Reset();

    Phase CurrentPhase() const { return FPhase; }
    // Known once the header is complete.
    std::size_t DataLength() const { return FLength >= 2 ? FLength - 2 : 0; }
    std::uint16_t FrameNumber() const { return FFrameNumber; }
    bool IsSync() const { return FSync; }
    // The data taken so far (all of it once the frame ended).
    const std::string& Data() const { return FData; }

private:
    // One unstuffed byte into the current phase.
    DecodeResult Take(std::uint8_t byte, DecodeResult r);

    bool FAcceptSync;
    Phase FPhase = Phase::Start;
    bool FEscape = false;
    std::string FHeader;
    std::size_t FLength = 0;
    std::uint16_t FFrameNumber = 0;
    std::string FData;
    std::string FCrc;
    std::uint16_t FCrcValue = 0xFFFF; // over the header and data taken so far
    bool FSync = false;
};

} // namespace halvex
