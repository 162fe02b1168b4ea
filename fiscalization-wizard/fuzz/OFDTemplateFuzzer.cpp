// The OFD parameter template fuzzed: a text is either read or refused with the wizard's own error,
// and the values read, written back as a template, read as the same values.
#include "FuzzCheck.h"
#include "OFDTemplate.h"

#include <EError.h>

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<pellingo::TOFDTemplate> values;
    try {
        values = pellingo::ParseOFDTemplate(xml);
    } catch (const common::EError&) {
        return 0;
    }
    if (!values)
        return 0;
    std::optional<pellingo::TOFDTemplate> again;
    try {
        again = pellingo::ParseOFDTemplate(pellingo::OFDTemplateXml(*values));
    } catch (const common::EError&) {
        FUZZ_CHECK(!"a template written by the wizard is refused");
    }
    FUZZ_CHECK(again && *again == *values);
    return 0;
}
