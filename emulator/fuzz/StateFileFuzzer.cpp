// The virtual register's state file fuzzed: a text that loads is saved, and that text loads to a
// state which saves to the same text again (nothing read is lost or changed on the way).
#include "DeviceState.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    emu::DeviceState state;
    if (!emu::LoadState(text, state))
        return 0;
    const std::string saved = emu::SaveState(state);
    emu::DeviceState again;
    FUZZ_CHECK(emu::LoadState(saved, again));
    FUZZ_CHECK(emu::SaveState(again) == saved);
    return 0;
}
