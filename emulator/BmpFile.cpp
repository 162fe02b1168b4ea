/*
 * Turns an in-memory BMP into a black-and-white grid. It checks the file and info headers, builds
 * a dark/light flag per palette entry for indexed formats, then walks the pixel rows and
 * thresholds each pixel. Rows are stored bottom-up unless the height is negative. The image is
 * written only after every header and size check passes. Any failure returns false with a short
 * reason and leaves the image as it was.
 */
#include "BmpFile.h"

#include <cstdint>
#include <cstdlib>

namespace emu {

namespace {

// Caps both sides, which keeps width × height and the stride arithmetic small.
constexpr int kMaxSide = 4096;

// Reads a little-endian unsigned value of `size` bytes at `at`, e.g. bytes 36 00 00 00 give 54. It
// does no bounds check, so callers must have checked the length first.
std::uint32_t U(std::string_view d, std::size_t at, int size)
{
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(d[at + static_cast<std::size_t>(i)]);
    return v;
}

// Dark when R+G+B is below 384: (128,128,127) is dark, (128,128,128) is not.
bool Dark(unsigned r, unsigned g, unsigned b) { return r + g + b < 3 * 128; }

} // namespace

bool ReadBmp(std::string_view d, BmpImage& image, std::string& error)
{
    // 54 bytes is the 14-byte file header plus the smallest (40-byte) info header.
    if (d.size() < 54 || d.substr(0, 2) != "BM") {
        error = "not a bitmap file";
        return false;
    }
    const std::uint32_t pixelsAt = U(d, 10, 4);
    const std::uint32_t headerSize = U(d, 14, 4);
    if (headerSize < 40 || 14 + headerSize > d.size()) {
        error = "unsupported bitmap header";
        return false;
    }
    // Offsets in the info header: width at 18, height at 22, bits per pixel at 28, compression at
    // 30.
    const auto width = static_cast<std::int32_t>(U(d, 18, 4));
    const auto rawHeight = static_cast<std::int32_t>(U(d, 22, 4));
    const unsigned bits = U(d, 28, 2);
    const std::uint32_t compression = U(d, 30, 4);
    const bool topDown = rawHeight < 0;
    // In 64 bits: the lowest 32-bit height has no positive counterpart.
    const std::int64_t signedHeight = topDown ? -std::int64_t{rawHeight} : std::int64_t{rawHeight};
    if (width <= 0 || signedHeight <= 0 || width > kMaxSide || signedHeight > kMaxSide) {
        error = "bad picture size";
        return false;
    }
    const int height = static_cast<int>(signedHeight);
    // Bit fields are accepted for 32 bits in the usual BGRA order.
    if (!(compression == 0 || (compression == 3 && bits == 32)) ||
        !(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32)) {
        error = "unsupported bitmap format";
        return false;
    }
    std::vector<bool> palette;
    if (bits <= 8) {
        // The colours-used count at offset 46. Zero or more than 2^bits means the full table, e.g.
        // 256 entries (1024 bytes) for 8 bits.
        std::uint32_t colours = U(d, 46, 4);
        if (colours == 0 || colours > (1u << bits))
            colours = 1u << bits;
        // The palette follows the info header, 4 bytes per entry in blue, green, red, reserved
        // order.
        const std::size_t at = 14 + headerSize;
        if (at + colours * 4 > d.size()) {
            error = "truncated palette";
            return false;
        }
        for (std::uint32_t i = 0; i < colours; ++i) {
            const std::size_t p = at + i * 4;
            palette.push_back(Dark(U(d, p + 2, 1), U(d, p + 1, 1), U(d, p, 1)));
        }
    }
    // Rows are padded to 4-byte multiples. Width 10 at 24 bits is 240 bits, so (240+31)/32×4 = 32
    // bytes. Width 10 at 1 bit is 4 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    // pixelsAt is checked first so that d.size() - pixelsAt cannot wrap.
    if (pixelsAt > d.size() || stride * static_cast<std::size_t>(height) > d.size() - pixelsAt) {
        error = "truncated pixel data";
        return false;
    }
    image.width = width;
    image.height = height;
    image.black.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
    for (int y = 0; y < height; ++y) {
        // In a bottom-up file, the first stored row is the picture's last row.
        const std::size_t row = pixelsAt + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            bool dark = false;
            if (bits <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                const unsigned byte = U(d, row + bit / 8, 1);
                // The leftmost pixel sits in the high bits. At 4 bits, x=0 shifts by 4 (high
                // nibble) and x=1 shifts by 0 (low nibble).
                const unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // An index past a short palette counts as white.
                dark = index < palette.size() && palette[index];
            } else {
                // 3 or 4 bytes per pixel. The fourth byte of 32-bit pixels is ignored.
                const std::size_t p = row + static_cast<std::size_t>(x) * (bits / 8);
                dark = Dark(U(d, p + 2, 1), U(d, p + 1, 1), U(d, p, 1));
            }
            image.black[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = dark;
        }
    }
    return true;
}

} // namespace emu
