#pragma once
// What a register holds only while it runs (Transient), as its database keeps it: a few parts, each
// one blob written only when it changed (the small values together, the big ones each on its own);
// the graphics memory a row a line (TransientLineMaps), the paper a row a line (PrintedFormatCode).
#include "Transient.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace emu {

struct TransientPart {
    const char* name;
    // The part's bytes; decode sets the part of a transient from them, false when they do not read.
    std::string (*encode)(const Transient&);
    bool (*decode)(std::string_view, Transient&);
};
const std::array<TransientPart, 4>& TransientParts();

// The maps of lines by number, one row a line.
struct TransientLineMap {
    const char* name;
    std::map<int, std::string> Transient::*lines;
};
const std::array<TransientLineMap, 3>& TransientLineMaps();

// How a printed line was printed, as one number; nullopt for font 1 on both ribbons.
std::int64_t PrintedFormatCode(const PrintedFormat& format);
PrintedFormat PrintedFormatOf(std::int64_t code);

} // namespace emu
