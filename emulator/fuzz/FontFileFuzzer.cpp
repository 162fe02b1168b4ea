// The user font file of LoadFont fuzzed: a file that reads names metrics that a file made from
// them reads back as.
#include "FontFile.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto font = emu::ParseFontFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!font)
        return 0;
    const auto again = emu::ParseFontFile(emu::MakeFontFile(*font));
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->charWidth == font->charWidth && again->charHeight == font->charHeight);
    FUZZ_CHECK(again->firstChar == font->firstChar && again->charCount == font->charCount);
    return 0;
}
