#pragma once
// Classic frame: STX, LEN, LEN data bytes, check byte (XOR of LEN and the data).
#include "FrameDecoder.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace halvex {

inline constexpr char kSTX = 0x02;
inline constexpr char kENQ = 0x05;
inline constexpr char kACK = 0x06;
inline constexpr char kNAK = 0x15;
inline constexpr std::size_t kMaxClassicData = 255;

// XOR of the bytes (the length byte and the data).
std::uint8_t GetLRC(std::string_view bytes);
// The frame of data; more than 255 bytes raise EPacketFormatError.
std::string MakeClassicFrame(std::string_view data);

// Fed the bytes of one frame in any pieces.
class ClassicFrameDecoder {
public:
    DecodeResult Feed(std::string_view bytes);
    void Reset();
    // The data bytes taken so far (the whole data once the frame ended, also when its check failed).
    const std::string& Data() const { return FData; }

private:
    enum class State { Start, Length, Data, Check, Done };
    State FState = State::Start;
    std::size_t FLength = 0;
    std::string FData;
};

} // namespace halvex
