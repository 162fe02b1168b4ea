#pragma once
// One input of the decoder fuzzer: the bytes a peer might send, fed to the block decoder in pieces
// and every block that comes out carried out by an interpreter with a small object, and decoded as
// each kind of result. Nothing may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>

namespace halvex {

void FuzzBlockInput(const std::uint8_t* data, std::size_t size);

} // namespace halvex
