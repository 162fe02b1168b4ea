// The table file of ImportTables fuzzed: a file that reads is taken into a register's tables, and
// what the register exports then reads back to the same tables.
#include "DeviceState.h"
#include "FuzzCheck.h"
#include "TableFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    const auto cells = emu::ParseTableFile(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!cells) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    emu::DeviceState state;
    for (const auto& [cell, value] : *cells)
        state.tableCells[cell] = value;
    const std::string exported = emu::ExportTableFile(state);
    const auto again = emu::ParseTableFile(exported, error);
    FUZZ_CHECK(again.has_value());
    emu::DeviceState reread;
    for (const auto& [cell, value] : *again)
        reread.tableCells[cell] = value;
    FUZZ_CHECK(emu::ExportTableFile(reread) == exported);
    return 0;
}
