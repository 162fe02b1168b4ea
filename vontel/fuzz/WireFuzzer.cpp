// The driver's wire encoding fuzzed: bytes that decode as a request (or answer) encode back to the
// same bytes (an answer's error byte aside, which is derived from its result code).
#include "FuzzCheck.h"
#include "Wire.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    vontel::Request request;
    std::string error;
    if (vontel::DecodeRequest(bytes, request, &error)) {
        std::string encoded;
        vontel::EncodeRequest(request, encoded);
        FUZZ_CHECK(encoded == bytes);
    } else {
        FUZZ_CHECK(!error.empty());
    }

    vontel::Answer answer;
    error.clear();
    if (vontel::DecodeAnswer(bytes, answer, &error)) {
        std::string encoded;
        vontel::EncodeAnswer(answer, encoded);
        FUZZ_CHECK(encoded.size() == bytes.size());
        FUZZ_CHECK(encoded.substr(0, 1) == bytes.substr(0, 1));
        FUZZ_CHECK(encoded.substr(2) == bytes.substr(2));
    } else {
        FUZZ_CHECK(!error.empty());
    }
    return 0;
}
