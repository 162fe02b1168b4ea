// The wizard's settings file (*.zvk) fuzzed: any bytes give a record or none, never more, and the
// same bytes always the same answer.
#include "FuzzCheck.h"
#include "SettingsFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto record = nimbar::ParseSettingsFile(bytes);
    FUZZ_CHECK(nimbar::ParseSettingsFile(bytes).has_value() == record.has_value());
    return 0;
}
