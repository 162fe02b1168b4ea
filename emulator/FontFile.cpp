/*
 * Reads and writes the header of the user font file. ParseFontFile returns the metrics only when
 * the magic, the ranges and the exact total length all agree. MakeFontFile writes a header of the
 * given metrics followed by zeroed glyphs, sized by the same GlyphSize.
 */
#include "FontFile.h"

#include <algorithm>
#include <cstdint>

namespace emu {

namespace {

constexpr std::string_view kMagic = "VZF1";
constexpr std::size_t kHeaderSize = 12;
constexpr int kMaxDots = 64;

int U16(std::string_view b, std::size_t at)
{
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

void PutU16(std::string& out, int value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Rows times whole bytes per row: a 9-dot width takes (9 + 7) / 8 = 2 bytes, so a 9x16 glyph is 32
// bytes.
std::size_t GlyphSize(const FontFileInfo& f) { return static_cast<std::size_t>(f.charHeight) * ((f.charWidth + 7) / 8); }

} // namespace

std::optional<FontFileInfo> ParseFontFile(std::string_view bytes)
{
    if (bytes.size() < kHeaderSize || bytes.substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    FontFileInfo f{U16(bytes, 4), U16(bytes, 6), U16(bytes, 8), U16(bytes, 10)};
    if (f.charWidth < 1 || f.charWidth > kMaxDots || f.charHeight < 1 || f.charHeight > kMaxDots || f.charCount < 1 ||
        f.firstChar + f.charCount > 256)
        return std::nullopt;
    // Trailing bytes are refused as well as short files: an 8x8 font of 10 characters must be
    // exactly 12 + 8 * 10 = 92 bytes.
    if (bytes.size() != kHeaderSize + GlyphSize(f) * static_cast<std::size_t>(f.charCount))
        return std::nullopt;
    return f;
}

std::string MakeFontFile(const FontFileInfo& info)
{
    std::string out(kMagic);
    PutU16(out, info.charWidth);
    PutU16(out, info.charHeight);
    PutU16(out, info.firstChar);
    PutU16(out, info.charCount);
    out.append(GlyphSize(info) * static_cast<std::size_t>(std::max(info.charCount, 0)), '\0');
    return out;
}

} // namespace emu
