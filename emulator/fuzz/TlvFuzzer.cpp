// Fiscal-data records fuzzed: the records read from any bytes encode back to the bytes they were
// read from.
#include "FNTagCoding.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view tlv(reinterpret_cast<const char*>(data), size);
    std::string again;
    emu::ForEachTagRecord(tlv, [&](int tag, std::string_view value) {
        FUZZ_CHECK(tag >= 0 && tag <= 0xFFFF && value.size() <= 0xFFFF);
        again += emu::TagRecord(tag, value);
    });
    FUZZ_CHECK(tlv.substr(0, again.size()) == again);
    return 0;
}
