#pragma once
// The fiscal-data tags the virtual storage knows: the driver's tag type (0 byte, 1 Uint16,
// 2 UInt32, 3 VLN, 5 bit field, 6 Unix time, 7 string, 8 STLV, 9 byte array, 11 FVLN), the
// longest value in bytes and the description the storage reports.
#include <string_view>

namespace emu {

struct FNTagInfo {
    int tag;
    int type;
    int maxLength;
    std::string_view description; // UTF-8
};

// Nothing for a tag outside the dictionary.
const FNTagInfo* FindFNTag(int tag);

} // namespace emu
