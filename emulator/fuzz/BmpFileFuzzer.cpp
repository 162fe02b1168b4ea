// The bitmap reader of LoadImage fuzzed: a file read gives a picture within the sides it allows,
// with one pixel for each place.
#include "BmpFile.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    emu::BmpImage image;
    std::string error;
    if (!emu::ReadBmp(std::string_view(reinterpret_cast<const char*>(data), size), image, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(image.width > 0 && image.width <= 4096 && image.height > 0 && image.height <= 4096);
    FUZZ_CHECK(image.black.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    return 0;
}
