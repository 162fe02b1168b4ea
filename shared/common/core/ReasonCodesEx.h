#pragma once
// The extended reasons for a change of a register's registration data: the bit of the reason-code
// set (an unsigned 32-bit number) and its text. The registration pages of the test program and the
// fiscalization wizard both show this one table.
#include <span>

namespace common {

struct TReasonCodeExText {
    int bit;
    const char* text; // Russian source text, translated by GetRes
};

// Bits 0..21 and 31, in bit order.
std::span<const TReasonCodeExText> ReasonCodesExTable();

} // namespace common
