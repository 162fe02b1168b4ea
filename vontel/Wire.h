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
// The longest text a field of a property can carry; FileData carries up to kMaxFileData bytes (a
// length of 0xFFFF or more goes as 0xFFFF and then 4 bytes).
inline constexpr std::size_t kMaxFieldText = 0xFFFF;
inline constexpr std::size_t kMaxFileData = std::size_t{64} << 20;

// Little-endian 32-bit numbers, as every count and offset of the encoding travels. GetU32 reads
// the bytes that are there (missing ones count as 0).
void PutU32(std::string& out, std::uint32_t value);
std::uint32_t GetU32(std::string_view bytes, std::size_t offset);

// A request or answer too long for one frame of a serial line travels in parts with the part
// command (SerialLink.h, docs/serial-link.md); the register's end of a line speaks it too.
namespace serial {
inline constexpr std::uint8_t kPartCommand = 0xF6;
inline constexpr std::uint8_t kPutPart = 0x01;
inline constexpr std::uint8_t kPutLastPart = 0x02;
inline constexpr std::uint8_t kGetPart = 0x03;
// Command and sub-command or error byte, then the 4-byte offset or total.
inline constexpr std::size_t kPartHeaderSize = 6;
// The longest request or answer either side takes.
inline constexpr std::size_t kMaxMessageSize = 1u << 20;
} // namespace serial

// The bytes of a file the register gives in one answer (members.def, FileDataPieces): half a
// message, so the answer's other fields always fit beside them.
inline constexpr std::size_t kFileDataPieceSize = serial::kMaxMessageSize / 2;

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
