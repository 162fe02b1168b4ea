#include "DumpImage.h"

#include <cstdint>

namespace emu {

namespace {

struct DumpDevice {
    int code;
    int blocks;
};

// The stationary check reads nothing; the clock is one block.
constexpr DumpDevice kDevices[] = {
    {0x00, 0},   {0x01, 64},  {0x02, 64},  {0x03, 1},   {0x04, 32},  {0x05, 128},
    {0x06, 400}, {0x07, 64},  {0x08, 256}, {0x09, 300}, {0x0A, 200}, {0x86, 128},
};

} // namespace

std::optional<int> DumpBlockCount(int deviceCode)
{
    for (const DumpDevice& d : kDevices)
        if (d.code == deviceCode)
            return d.blocks;
    return std::nullopt;
}

std::string DumpImage(int deviceCode)
{
    const auto blocks = DumpBlockCount(deviceCode);
    if (!blocks)
        return {};
    std::string image(static_cast<std::size_t>(*blocks) * kDumpBlockSize, '\0');
    // Every byte value occurs, zeros and the code page's gaps included.
    std::uint32_t x = 0x9E3779B9u ^ static_cast<std::uint32_t>(deviceCode);
    for (char& byte : image) {
        x = x * 1664525u + 1013904223u;
        byte = static_cast<char>(x >> 24);
    }
    return image;
}

} // namespace emu
