#pragma once
// What a frame decoder says after it was fed bytes.
#include <cstddef>

namespace halvex {

enum class DecodeStatus {
    NeedMore, // every byte fed was taken; `need` more bytes at least complete the frame
    Frame,    // a whole frame ended within the bytes fed; the rest were not taken
    Error,    // the bytes taken so far are no valid frame
};

enum class DecodeError {
    None,
    NoFrameStart, // classic: the first byte is no STX
    BadCheck,     // check byte or CRC differs
    BadEscape,    // protocol 2: 0x9F followed by a byte other than 0x81 or 0x83
    BadLength,    // protocol 2: LEN below 2
};

struct DecodeResult {
    DecodeStatus status = DecodeStatus::NeedMore;
    std::size_t consumed = 0; // bytes of the input taken
    std::size_t need = 0;     // NeedMore: bytes still missing at least
    DecodeError error = DecodeError::None;
};

// r, turned into the given error.
inline DecodeResult DecodeFailed(DecodeResult r, DecodeError error)
{
    r.status = DecodeStatus::Error;
    r.error = error;
    return r;
}

} // namespace halvex
