// libFuzzer entry of the block decoder (built with clang only).
#include "BlockFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    halvex::FuzzBlockInput(data, size);
    return 0;
}
