#pragma once
// Fiscal-data tags as the storage keeps them: a record is the tag and the value's length, both
// 16-bit little-endian, then the value. Numbers go out as VLN (the fewest little-endian bytes),
// FVLN (one byte of decimal places, then the VLN of the scaled number), Unix time (four bytes);
// a structured tag (STLV) holds records of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace emu {

std::string TagRecord(int tag, std::string_view value);
// At least one byte; with width (1..8) exactly that many.
std::string VLN(std::uint64_t value, int width = 0);
// units / 10^places with the fewest decimal places that keep it exact; with width (2..8) the whole
// record is that many bytes. Nothing for a value too large for width.
std::optional<std::string> FixedFVLN(std::uint64_t units, int places, int width = 0);
// The decimal the value stands for, to six places at most (common's DoubleToFixed), as FixedFVLN
// gives it. Nothing for a negative value or one too large.
std::optional<std::string> FVLN(double value, int width = 0);
// An amount in ten-thousandths as the VLN of its kopecks, halves away from zero.
std::string AmountVLN(std::int64_t amount);

// The value of a tag as the driver hands it over (TagType and the value properties), encoded.
struct TagInput {
    int type = 0;
    std::int64_t intValue = 0;
    std::string str{}; // 8-bit bytes
    double unixTime = 0; // OLE date
    int length = 0;
    double fvln = 0;
    std::string bin{}; // 8-bit bytes
    std::string vln{}; // decimal digits
};
// The value bytes; nothing for a type the storage does not take or a value that does not fit.
// Type 3 takes the binary value when there is one, otherwise the decimal VLN text; type 8 (a
// structured tag) is handled by the caller.
std::optional<std::string> EncodeTagValue(const TagInput& in);

// Calls f(tag, value) for each record; stops at a record that runs past the end.
template <class F>
void ForEachTagRecord(std::string_view tlv, F f)
{
    std::size_t pos = 0;
    while (pos + 4 <= tlv.size()) {
        const unsigned tag = static_cast<unsigned char>(tlv[pos]) | static_cast<unsigned char>(tlv[pos + 1]) << 8;
        const std::size_t len = static_cast<unsigned char>(tlv[pos + 2]) | static_cast<unsigned char>(tlv[pos + 3]) << 8;
        if (pos + 4 + len > tlv.size()) return;
        f(static_cast<int>(tag), tlv.substr(pos + 4, len));
        pos += 4 + len;
    }
}

} // namespace emu
