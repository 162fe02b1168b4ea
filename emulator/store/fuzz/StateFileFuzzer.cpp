// The files of an earlier build fuzzed as a register takes them in: the state file, then after a
// NUL byte the documents file. What reads gives rows that read back to the same state, and reads
// the same again with a Windows editor's line ends.
#include "DeviceState.h"
#include "FuzzCheck.h"
#include "LegacyStateFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string Rows(const emu::DeviceState& state)
{
    std::string text;
    emu::StateRows(state, [&text](std::string_view key, std::string_view value) {
        text.append(key).append("=").append(value).append("\n");
    });
    return text;
}

std::string WithCarriageReturns(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view state = input.substr(0, nul);
    const std::string_view documents = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

    emu::LegacyRegister read;
    std::string why;
    if (!emu::ReadLegacyRegister(std::string(state), std::string(documents), read, why))
        return 0;
    emu::DeviceState back;
    emu::StateRows(read.state, [&back](std::string_view key, std::string_view value) {
        const std::string text(value);
        FUZZ_CHECK(emu::TakeStateRow(key, &text, back));
    });
    FUZZ_CHECK(Rows(back) == Rows(read.state));
    // A text that already holds CR LF is the same text twice over; a plain one reads as it did.
    if (state.find('\r') == std::string_view::npos && documents.find('\r') == std::string_view::npos) {
        emu::LegacyRegister windows;
        FUZZ_CHECK(emu::ReadLegacyRegister(WithCarriageReturns(state), WithCarriageReturns(documents), windows, why));
        FUZZ_CHECK(Rows(windows.state) == Rows(read.state));
        FUZZ_CHECK(windows.documents == read.documents);
    }
    return 0;
}
