/*
 * Builds and parses classic frames: STX, a length byte, the data, and a check byte that XORs the
 * length with the data. The decoder keeps its state across Feed calls, so a frame may arrive in
 * pieces. After a frame or an error it stays Done until Reset.
 */
#include "ClassicFrame.h"

#include "DriverError.h"

namespace halvex {

std::uint8_t GetLRC(std::string_view bytes)
{
    std::uint8_t lrc = 0;
    for (char b : bytes) lrc ^= static_cast<std::uint8_t>(b);
    return lrc;
}

std::string MakeClassicFrame(std::string_view data)
{
    if (data.size() > kMaxClassicData) throw EPacketFormatError();
    std::string frame;
    // Three bytes beyond the data: STX, length and check.
    frame.reserve(data.size() + 3);
    frame += kSTX;
    frame += static_cast<char>(data.size());
    frame.append(data);
    // substr(1) skips STX, so the check covers the length and the data: data 01 02 gives 02^01^02
    // = 01.
    frame += static_cast<char>(GetLRC(frame.substr(1)));
    return frame;
}

void ClassicFrameDecoder::Reset()
{
    FState = State::Start;
    FLength = 0;
    FData.clear();
}

DecodeResult ClassicFrameDecoder::Feed(std::string_view bytes)
{
    DecodeResult r;
    while (r.consumed < bytes.size()) {
        const char b = bytes[r.consumed];
        switch (FState) {
        case State::Start:
            ++r.consumed;
            if (b != kSTX) {
                FState = State::Done;
                return DecodeFailed(r, DecodeError::NoFrameStart);
            }
            FState = State::Length;
            break;
        case State::Length:
            ++r.consumed;
            FLength = static_cast<std::uint8_t>(b);
            FState = FLength > 0 ? State::Data : State::Check;
            break;
        case State::Data: {
            // Takes the data bytes at hand, up to the remaining length.
            const auto take = std::min(FLength - FData.size(), bytes.size() - r.consumed);
            FData.append(bytes.substr(r.consumed, take));
            r.consumed += take;
            if (FData.size() == FLength) FState = State::Check;
            break;
        }
        case State::Check: {
            ++r.consumed;
            FState = State::Done;
            // This equals the builder's check, since XOR order does not matter.
            const auto expected = static_cast<std::uint8_t>(GetLRC(FData) ^ static_cast<std::uint8_t>(FLength));
            if (static_cast<std::uint8_t>(b) != expected) return DecodeFailed(r, DecodeError::BadCheck);
            r.status = DecodeStatus::Frame;
            return r;
        }
        case State::Done: // fed past the end: Reset first
            r.status = DecodeStatus::Error;
            return r;
        }
    }
    // need is the fewest bytes still to come. In Data with length 10 and 4 bytes held, that is 6
    // data bytes plus the check, so 7.
    switch (FState) {
    case State::Start: r.need = 3; break;
    case State::Length: r.need = 2; break;
    case State::Data: r.need = FLength - FData.size() + 1; break;
    case State::Check: r.need = 1; break;
    case State::Done: break;
    }
    return r;
}

} // namespace halvex
