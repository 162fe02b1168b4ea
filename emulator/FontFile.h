#pragma once
// The user font file that LoadFont takes (".vzf", docs/virtual-register-printing.md):
//   "VZF1", then little-endian 16-bit character width and height in dots (1..64 each), first
//   character code and character count (first + count <= 256, count >= 1), then count glyphs of
//   height rows of ceil(width / 8) bytes each, and nothing after them.
#include <optional>
#include <string>
#include <string_view>

namespace emu {

struct FontFileInfo {
    int charWidth = 0;
    int charHeight = 0;
    int firstChar = 0;
    int charCount = 0;
};

// The font's header, when the bytes are a whole and valid font file; nothing otherwise.
std::optional<FontFileInfo> ParseFontFile(std::string_view bytes);
// A valid file of those metrics with blank glyphs (tests and samples).
std::string MakeFontFile(const FontFileInfo& info);

} // namespace emu
