#pragma once
// Little-endian fields and tagged values inside a block's payload. A reader never reads past the
// payload: a short or malformed field raises EBlockFormat.
#include "Variant.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace halvex {

// A payload that breaks the format. what() is the detail for the log.
class EBlockFormat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TPayloadWriter {
public:
    void U8(std::uint8_t v);
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    // Length (32-bit) and UTF-8 bytes.
    void Text(std::string_view v);
    void Bytes(std::string_view v);
    void Value(const TVariant& v);
    std::string& Data() { return FData; }

private:
    std::string FData;
};

class TPayloadReader {
public:
    explicit TPayloadReader(std::string_view data) : FData(data) {}
    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    // Rejects a length past the payload and text that is not UTF-8.
    std::string Text();
    std::string_view Bytes(std::size_t count);
    TVariant Value();
    // Raises unless every byte was read.
    void End() const;

private:
    std::string_view FData;
    std::size_t FPos = 0;
};

// The bytes are well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool IsValidUtf8(std::string_view text);

} // namespace halvex
