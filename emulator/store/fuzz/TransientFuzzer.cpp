// The parts of what a register holds while it runs, as its database gives them back: what decodes
// encodes to bytes that decode to the same again; a part that does not decode leaves the register
// as it was.
#include "FuzzCheck.h"
#include "TransientParts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto& parts = emu::TransientParts();
    const emu::TransientPart& part = parts[data[0] % parts.size()];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    emu::Transient t;
    const std::string before = part.encode(t);
    if (!part.decode(bytes, t)) {
        FUZZ_CHECK(part.encode(t) == before);
        return 0;
    }
    const std::string once = part.encode(t);
    emu::Transient again;
    FUZZ_CHECK(part.decode(once, again));
    FUZZ_CHECK(part.encode(again) == once);
    return 0;
}
