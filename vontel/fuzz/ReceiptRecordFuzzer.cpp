// A line of the driver's receipt database fuzzed: a line that reads is a record that writes back to
// a line reading as the same record.
#include "FuzzCheck.h"
#include "ReceiptRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto record = vontel::ParseRecord(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!record)
        return 0;
    const std::string line = vontel::FormatRecord(*record);
    const auto again = vontel::ParseRecord(line);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(vontel::FormatRecord(*again) == line);
    return 0;
}
