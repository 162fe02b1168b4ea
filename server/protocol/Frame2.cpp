/*
 * Builds and reads protocol-2 frames. MakeDataFrame2 writes LEN and FRAME before the data, appends
 * the CRC over those bytes, and byte-stuffs everything after the start byte. Frame2Decoder
 * reverses this as a state machine that accepts input in any pieces: Feed skips bytes until a raw
 * start byte, removes escapes itself, and hands each unstuffed byte to Take. Take moves the phase
 * from Header through Data to Crc and keeps a running CRC. Once the phase is Done, no further byte
 * is taken until Reset.
 */
#include "Frame2.h"

#include "DriverError.h"
#include "RegistrationNumber.h"

#include <algorithm>

namespace halvex {

namespace {

constexpr std::uint8_t kStart = 0x8F;
constexpr std::uint8_t kEscape = 0x9F;
constexpr std::uint8_t kEscapedStart = 0x81;
constexpr std::uint8_t kEscapedEscape = 0x83;
constexpr std::uint16_t kCrcPoly = 0x1021;
constexpr std::uint16_t kCrcInit = 0xFFFF;

// Little-endian: 0x0105 appends 05, then 01.
void AppendWord(std::string& out, std::uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

// The caller must pass at least two bytes; the first is the low byte.
std::uint16_t Word(std::string_view two)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(two[0]) | static_cast<std::uint8_t>(two[1]) << 8);
}

} // namespace

std::uint16_t UpdateCRC(std::uint16_t crc, std::uint8_t byte) { return common::UpdateCRCCITT16(crc, byte, kCrcPoly); }

std::uint16_t GetCRC(std::string_view bytes) { return common::CRCCITT16(bytes, kCrcPoly, kCrcInit); }

std::string StuffBytes(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + 4);
    for (char b : bytes) {
        const auto u = static_cast<std::uint8_t>(b);
        if (u == kStart || u == kEscape) {
            out += static_cast<char>(kEscape);
            out += static_cast<char>(u == kStart ? kEscapedStart : kEscapedEscape);
        } else {
            out += b;
        }
    }
    return out;
}

std::string UnstuffBytes(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto u = static_cast<std::uint8_t>(bytes[i]);
        if (u != kEscape) {
            out += bytes[i];
            continue;
        }
        if (++i == bytes.size()) throw EPacketFormatError();
        const auto next = static_cast<std::uint8_t>(bytes[i]);
        if (next == kEscapedStart) out += static_cast<char>(kStart);
        else if (next == kEscapedEscape) out += static_cast<char>(kEscape);
        else throw EPacketFormatError();
    }
    return out;
}

std::string MakeFrame2(std::string_view data, std::uint16_t frameNumber)
{
    // The synchronisation frame bypasses the size check and stuffing, since 0xFF never needs an
    // escape.
    if (data.empty()) return std::string{kFrame2Start, static_cast<char>(0xFF), static_cast<char>(0xFF)};
    return MakeDataFrame2(data, frameNumber);
}

std::string MakeDataFrame2(std::string_view data, std::uint16_t frameNumber)
{
    if (data.size() > kMaxFrame2Data) throw EPacketFormatError();
    std::string body;
    body.reserve(data.size() + 6);
    // LEN is the data length plus 2, so 3 data bytes give LEN 5, written 05 00.
    AppendWord(body, static_cast<std::uint16_t>(data.size() + 2));
    AppendWord(body, frameNumber);
    body.append(data);
    // The CRC covers the unstuffed LEN, FRAME and data. The start byte is left out of both the CRC
    // and the stuffing, so it stays the only raw 0x8F in the frame.
    AppendWord(body, GetCRC(body));
    return kFrame2Start + StuffBytes(body);
}

void Frame2Decoder::Reset()
{
    *this = Frame2Decoder(FAcceptSync);
}

DecodeResult Frame2Decoder::Feed(std::string_view raw)
{
    DecodeResult r;
    while (r.consumed < raw.size() && r.status == DecodeStatus::NeedMore) {
        // A byte counts as consumed before it is examined, so a byte that completes or breaks the
        // frame is included in consumed. The Done branch steps back because it took nothing.
        const auto u = static_cast<std::uint8_t>(raw[r.consumed++]);
        if (FPhase == Phase::Done) {
            --r.consumed;
            r.status = DecodeStatus::Error; // fed past the end: Reset first
            return r;
        }
        // In the Start phase, escapes and every other byte are dropped without a check.
        if (FPhase == Phase::Start) {
            if (u == kStart) FPhase = Phase::Header;
            continue;
        }
        if (FEscape) {
            FEscape = false;
            if (u != kEscapedStart && u != kEscapedEscape) {
                FPhase = Phase::Done;
                return DecodeFailed(r, DecodeError::BadEscape);
            }
            r = Take(u == kEscapedStart ? kStart : kEscape, r);
            continue;
        }
        if (u == kEscape) {
            FEscape = true;
            continue;
        }
        r = Take(u, r);
    }
    if (r.status != DecodeStatus::NeedMore) return r;
    switch (FPhase) {
    case Phase::Start: r.need = 7; break; // 8F, LEN, FRAME, CRC with no data
    case Phase::Header:
        // This counts unstuffed bytes, and escapes make the raw input longer. Example: with LEN 05
        // 00 already taken, need = 4 - 2 + 2 + 3 = 7, which is FRAME 2, data 3 and CRC 2.
        r.need = 4 - FHeader.size() + 2;
        // The max keeps a LEN below 2 from underflowing before it has been rejected.
        if (FHeader.size() >= 2) r.need += std::max<std::size_t>(Word(FHeader), 2) - 2;
        break;
    case Phase::Data: r.need = DataLength() - FData.size() + 2; break;
    case Phase::Crc: r.need = 2 - FCrc.size(); break;
    case Phase::Done: break;
    }
    return r;
}

DecodeResult Frame2Decoder::Take(std::uint8_t byte, DecodeResult r)
{
    const char b = static_cast<char>(byte);
    switch (FPhase) {
    case Phase::Header:
        FHeader += b;
        FCrcValue = UpdateCRC(FCrcValue, byte);
        // The check happens only at exactly two header bytes. Without FAcceptSync, FF FF goes on
        // as a length of 65535.
        if (FHeader.size() == 2 && FAcceptSync && Word(FHeader) == 0xFFFF) {
            FSync = true;
            FPhase = Phase::Done;
            r.status = DecodeStatus::Frame;
            return r;
        }
        if (FHeader.size() < 4) return r;
        FLength = Word(FHeader);
        FFrameNumber = Word(std::string_view(FHeader).substr(2));
        if (FLength < 2) {
            FPhase = Phase::Done;
            return DecodeFailed(r, DecodeError::BadLength);
        }
        // LEN 2 means there is no data, so the CRC follows the header directly.
        FPhase = FLength == 2 ? Phase::Crc : Phase::Data;
        return r;
    case Phase::Data:
        FData += b;
        FCrcValue = UpdateCRC(FCrcValue, byte);
        if (FData.size() == DataLength()) FPhase = Phase::Crc;
        return r;
    case Phase::Crc:
        FCrc += b;
        // The received CRC bytes are never fed into FCrcValue; they are compared only once both
        // have arrived.
        if (FCrc.size() < 2) return r;
        FPhase = Phase::Done;
        if (Word(FCrc) != FCrcValue) return DecodeFailed(r, DecodeError::BadCheck);
        r.status = DecodeStatus::Frame;
        return r;
    case Phase::Start:
    case Phase::Done: break;
    }
    return r;
}

} // namespace halvex
