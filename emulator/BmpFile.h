#pragma once
// A Windows bitmap file as the register's LoadImage reads it: uncompressed, 1, 4, 8, 24 or 32 bits
// per pixel, bottom-up or top-down. Each pixel is black or white: black when it is darker than
// half brightness.
#include <string>
#include <string_view>
#include <vector>

namespace emu {

struct BmpImage {
    int width = 0;
    int height = 0;
    std::vector<bool> black; // row by row from the top, width × height
    bool Black(int x, int y) const { return black[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

// False, with the reason in error, for anything that is not such a file (or a picture over
// 4096 × 4096).
bool ReadBmp(std::string_view data, BmpImage& image, std::string& error);

} // namespace emu
