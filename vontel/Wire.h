#pragma once
// The generic request and answer of a driver method (docs/driver-link.md): the method id and the
// properties it carries as tagged values. The same bytes travel in-process and inside the device
// protocols' frames.
#include "Members.h"
#include "Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vontel {

// First byte of every request and answer: the command code of a member call.
inline constexpr std::uint8_t kMemberCallCommand = 0xF7;
// Header sizes: command, password, method / command, error byte, result code, method.
inline constexpr std::size_t kRequestHeaderSize = 7;
inline constexpr std::size_t kAnswerHeaderSize = 8;
// The longest text a field can carry (its length is 16 bits).
inline constexpr std::size_t kMaxFieldText = 0xFFFF;

struct Field {
    PropertyId id;
    Value value;
};
using Fields = std::vector<Field>;

struct Request {
    std::uint32_t password = 0;
    MethodId method{};
    Fields fields;
};

struct Answer {
    MethodId method{};
    std::int32_t resultCode = 0;
    Fields fields;
};

// Bytes of the request or answer, appended to out. Raises std::length_error for a text field longer
// than kMaxFieldText characters.
void EncodeRequest(const Request& request, std::string& out);
void EncodeAnswer(const Answer& answer, std::string& out);
// Parses the bytes into the given object, reusing its storage. False, with the reason in error,
// for anything malformed: a wrong command code, a short header, an unknown id or tag, a truncated
// field, bytes left over.
bool DecodeRequest(std::string_view bytes, Request& request, std::string* error = nullptr);
bool DecodeAnswer(std::string_view bytes, Answer& answer, std::string* error = nullptr);

// The field of that id, or null.
const Value* FindField(const Fields& fields, PropertyId id);

} // namespace vontel
