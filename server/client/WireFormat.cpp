/*
 * Writes payload fields little-endian and reads them back under bounds checks, with every reader
 * method going through Bytes, which refuses to pass the payload's end. A tagged value carries a
 * 16-bit tag (the type plus kVarByRef for an out parameter) followed by the type's data. Text is a
 * 32-bit length and then UTF-8 bytes, which are checked on reading.
 */
#include "WireFormat.h"

#include "Utf8.h"

namespace halvex {

void TPayloadWriter::U8(std::uint8_t v)
{
    FData.push_back(static_cast<char>(v));
}

void TPayloadWriter::U16(std::uint16_t v)
{
    U8(v & 0xFF);
    // Low byte first: 0x1234 is written as 0x34 and then 0x12.
    U8(v >> 8);
}

void TPayloadWriter::U32(std::uint32_t v)
{
    U16(v & 0xFFFF);
    U16(v >> 16);
}

void TPayloadWriter::Text(std::string_view v)
{
    U32(static_cast<std::uint32_t>(v.size()));
    FData.append(v);
}

void TPayloadWriter::Bytes(std::string_view v)
{
    FData.append(v);
}

void TPayloadWriter::Value(const TVariant& v)
{
    // For example, a by-reference text value gets the tag 8 | 0x4000 = 0x4008.
    U16(static_cast<std::uint16_t>(static_cast<std::uint16_t>(v.Type()) | (v.ByRef ? kVarByRef : 0)));
    switch (v.Type()) {
    case TVarType::Empty: break;
    case TVarType::Int32: I32(v.Int()); break;
    case TVarType::Text: Text(v.Text()); break;
    // True is sent as 0xFFFF and false as 0; the reader refuses any other pattern.
    case TVarType::Bool: U16(std::get<bool>(v.Value) ? 0xFFFF : 0); break;
    }
}

std::string_view TPayloadReader::Bytes(std::size_t count)
{
    // Comparing count with the bytes remaining, rather than comparing FPos + count with the size,
    // keeps a huge count from wrapping past the check.
    if (count > FData.size() - FPos)
        throw EBlockFormat("field runs past the end of the block");
    std::string_view out = FData.substr(FPos, count);
    FPos += count;
    return out;
}

std::uint8_t TPayloadReader::U8()
{
    return static_cast<std::uint8_t>(Bytes(1)[0]);
}

std::uint16_t TPayloadReader::U16()
{
    // The low byte is read into its own variable first, because the order of two U8 calls within
    // one expression is unspecified.
    const std::uint16_t lo = U8();
    return static_cast<std::uint16_t>(lo | (U8() << 8));
}

std::uint32_t TPayloadReader::U32()
{
    const std::uint32_t lo = U16();
    return lo | (static_cast<std::uint32_t>(U16()) << 16);
}

std::string TPayloadReader::Text()
{
    const std::uint32_t length = U32();
    std::string_view bytes = Bytes(length);
    if (!IsValidUtf8(bytes))
        throw EBlockFormat("text is not UTF-8");
    return std::string(bytes);
}

TVariant TPayloadReader::Value()
{
    const std::uint16_t tag = U16();
    TVariant v;
    v.ByRef = (tag & kVarByRef) != 0;
    // The by-reference bit is masked off before the type is matched, so a by-reference value of an
    // unknown type still raises.
    switch (static_cast<TVarType>(tag & ~kVarByRef)) {
    case TVarType::Empty: break;
    case TVarType::Int32: v.Value = I32(); break;
    case TVarType::Text: v.Value = Text(); break;
    case TVarType::Bool: {
        const std::uint16_t b = U16();
        if (b != 0 && b != 0xFFFF)
            throw EBlockFormat("bad Boolean value");
        v.Value = b != 0;
        break;
    }
    default: throw EBlockFormat("unknown value tag");
    }
    return v;
}

void TPayloadReader::End() const
{
    if (FPos != FData.size())
        throw EBlockFormat("bytes left over at the end of the block");
}

bool IsValidUtf8(std::string_view text)
{
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        // An invalid sequence decodes to the replacement character, but so does a genuinely
        // encoded one; comparing the consumed bytes with that encoding tells the two apart.
        if (common::DecodeUtf8(text, pos) == common::kReplacementChar &&
            text.substr(start, pos - start) != kReplacement)
            return false;
    }
    return true;
}

} // namespace halvex
