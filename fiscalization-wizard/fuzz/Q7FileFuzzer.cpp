// The Q7 registration file fuzzed: any bytes split into lines without line ends, and reading the
// registration parameters from them either succeeds or fails with the system's error.
#include "EError.h"
#include "FuzzCheck.h"
#include "Q7File.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList lines = pellingo::Q7Lines(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const QString& line : lines)
        FUZZ_CHECK(!line.contains(QLatin1Char('\n')));
    pellingo::TRegParams params;
    try {
        pellingo::ParseQ7RegParams(lines, params);
    } catch (const common::EError&) {
    }
    return 0;
}
