// The emulator's command decoding fuzzed with a fresh virtual register behind it: any bytes a host
// sends as a frame's data (member calls with their fields, parts, raw device commands) get an
// answer that fits the frame.
#include "DeviceCommands.h"
#include "FuzzCheck.h"
#include "VirtualRegister.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // No state file: nothing outlives the input.
    emu::DeviceCommands commands(std::make_shared<emu::VirtualRegister>(std::string()));
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte chooses the frame size (classic or protocol 2); the rest is commands split at 0xFD.
    const std::size_t maxAnswer = !bytes.empty() && (bytes[0] & 1) ? 65532 : 255;
    if (!bytes.empty())
        bytes.remove_prefix(1);
    std::string answer;
    while (!bytes.empty()) {
        const std::size_t cut = bytes.find('\xFD');
        const std::string_view command = bytes.substr(0, cut);
        commands.Execute(command, maxAnswer, answer);
        FUZZ_CHECK(answer.size() <= maxAnswer);
        if (cut == std::string_view::npos)
            break;
        bytes.remove_prefix(cut + 1);
    }
    return 0;
}
