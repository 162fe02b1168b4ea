/*
 * Runs the data of one command frame against the target register, dispatching on the first byte. A
 * member call is decoded into request_, run, and encoded into held_; the answer goes out whole if
 * it fits one frame, otherwise as parts read from held_ by later get-part commands. Put-part
 * commands build a request in message_ until the last part runs it. The device commands call one
 * method with no inputs through Run and pack its answer fields into fixed-width bytes. Every
 * answer starts with the two bytes made by Error: command code, then result code.
 */
#include "DeviceCommands.h"

#include "ResultCodes.h"

#include <algorithm>
#include <cmath>

namespace emu {

namespace {

using vontel::Integer;
using vontel::PropertyId;

// Least significant byte first; 0x1234 with bytes 2 gives 34 12.
void PutLE(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t PasswordOf(std::string_view command)
{
    return vontel::GetU32(command, 1);
}

std::string Error(std::uint8_t code, Integer error)
{
    // The result code is cut to its low byte.
    return {static_cast<char>(code), static_cast<char>(error)};
}

Integer IntField(const vontel::Fields& fields, PropertyId id)
{
    const vontel::Value* v = vontel::FindField(fields, id);
    // A missing field, or one that does not convert, reads as 0, so a status record is still built
    // when the register leaves fields out.
    try {
        return v ? vontel::ToInteger(*v) : 0;
    } catch (const vontel::ConversionError&) {
        return 0;
    }
}

std::string BytesField(const vontel::Fields& fields, PropertyId id)
{
    const vontel::Value* v = vontel::FindField(fields, id);
    // A field that is not text gives an empty string.
    return v && std::holds_alternative<vontel::Text>(*v) ? vontel::TextToBytes(std::get<vontel::Text>(*v)) : std::string();
}

// Day, month and two-digit year, or hour, minute and second, of a date field.
void PutDateParts(std::string& out, const vontel::Fields& fields, PropertyId id, bool time)
{
    const vontel::Value* v = vontel::FindField(fields, id);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (v && std::holds_alternative<vontel::Date>(*v))
        vontel::DateToParts(std::get<vontel::Date>(*v), year, month, day, hour, minute, second);
    if (time) {
        out += {static_cast<char>(hour), static_cast<char>(minute), static_cast<char>(second)};
    } else if (v) {
        // Two-digit year: 2024 is written as 24.
        out += {static_cast<char>(day), static_cast<char>(month), static_cast<char>(year % 100)};
    } else {
        out.append(3, '\0');
    }
}

// The leading digits of a text as a number, at most the given bytes wide.
std::uint64_t DigitsValue(const std::string& text, int bytes)
{
    std::uint64_t value = 0;
    for (char c : text) {
        // Reading stops at the first non-digit: "12A3" gives 12.
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Keeps the low 8*bytes bits; with 8 or more bytes the whole value is kept, because a shift by
    // 64 bits would be undefined.
    return bytes >= 8 ? value : value & ((std::uint64_t{1} << (8 * bytes)) - 1);
}

} // namespace

DeviceCommands::DeviceCommands(std::shared_ptr<vontel::Register> target) : target_(std::move(target)) {}

void DeviceCommands::Execute(std::string_view command, std::size_t maxAnswer, std::string& answer)
{
    answer.clear();
    if (command.empty())
        return; // nothing to answer but an empty frame
    const auto code = static_cast<std::uint8_t>(command[0]);
    switch (code) {
    case vontel::kMemberCallCommand: MemberCall(command, maxAnswer, answer, false); return;
    case vontel::serial::kPartCommand: Part(command, maxAnswer, answer); return;
    case kStatusCommand: Status(command, answer); return;
    case kCancelReceiptCommand: CancelReceipt(command, answer); return;
    case kDeviceTypeCommand: DeviceType(answer); return;
    // An unknown code is answered with its own code and NotSupported.
    default: answer = Error(code, vontel::rc::NotSupported); return;
    }
}

void DeviceCommands::MemberCall(std::string_view request, std::size_t maxAnswer, std::string& answer, bool inParts)
{
    // As an in-process link does it: a request that cannot be parsed is answered with an error.
    answer_.fields.clear();
    // Reset first, so a code or fields from the previous call cannot leak into this answer.
    answer_.resultCode = vontel::rc::Ok;
    if (!vontel::DecodeRequest(request, request_)) {
        // The method is whatever DecodeRequest left in request_.
        answer_.method = request_.method;
        answer_.resultCode = vontel::rc::NotSupported;
    } else {
        target_->Execute(request_, answer_);
    }
    held_.clear();
    try {
        vontel::EncodeAnswer(answer_, held_);
    } catch (const std::length_error&) {
        // An answer too long to encode becomes a BadLength error, and held_ is emptied so that a
        // get-part command finds nothing.
        held_.clear();
        answer = Error(vontel::kMemberCallCommand, vontel::rc::BadLength);
        return;
    }
    // A request that came in parts always gets a part answer, even when the answer would fit in
    // one frame.
    if (!inParts && held_.size() <= maxAnswer)
        answer.swap(held_);
    else
        AnswerPart(0, maxAnswer, answer);
}

void DeviceCommands::Part(std::string_view command, std::size_t maxAnswer, std::string& answer)
{
    using namespace vontel::serial;
    using vontel::GetU32;
    using vontel::PutU32;
    // maxAnswer must leave room for at least one answer byte after the part header.
    if (command.size() < kPartHeaderSize || maxAnswer <= kPartHeaderSize) {
        answer = Error(kPartCommand, vontel::rc::BadLength);
        return;
    }
    const auto op = static_cast<std::uint8_t>(command[1]);
    const std::size_t offset = GetU32(command, 2);
    const std::string_view bytes = command.substr(kPartHeaderSize);
    switch (op) {
    case kPutPart:
    case kPutLastPart:
        // A part again (its answer was lost) replaces what came from its offset on.
        if (offset > message_.size() || offset + bytes.size() > kMaxMessageSize) {
            message_.clear();
            answer = Error(kPartCommand, vontel::rc::BadParameters);
            return;
        }
        // Cutting back to offset discards anything a lost part's earlier copy added; a part resent
        // at 0 starts the message over.
        message_.resize(offset);
        message_.append(bytes);
        if (op == kPutPart) {
            answer = Error(kPartCommand, vontel::rc::Ok);
            return;
        }
        {
            std::string whole;
            // message_ is emptied before the call, so the next request starts clean.
            whole.swap(message_);
            MemberCall(whole, maxAnswer, answer, true);
        }
        return;
    case kGetPart:
        // An offset at or past the end is refused; when nothing is held, every offset is refused.
        if (offset >= held_.size()) {
            answer = Error(kPartCommand, vontel::rc::BadParameters);
            return;
        }
        AnswerPart(offset, maxAnswer, answer);
        return;
    default: answer = Error(kPartCommand, vontel::rc::NotSupported); return;
    }
}

void DeviceCommands::AnswerPart(std::size_t offset, std::size_t maxAnswer, std::string& answer) const
{
    using namespace vontel::serial;
    using vontel::GetU32;
    using vontel::PutU32;
    answer = Error(kPartCommand, vontel::rc::Ok);
    // The total length of the held answer, so the host knows how many parts to ask for.
    PutU32(answer, static_cast<std::uint32_t>(held_.size()));
    // At most maxAnswer minus the part header, and never past the end of held_; max keeps the
    // subtraction from wrapping when AnswerPart is reached from MemberCall with a small maxAnswer.
    answer.append(held_, offset, std::max(maxAnswer, kPartHeaderSize + 1) - kPartHeaderSize);
}

Integer DeviceCommands::Run(vontel::MethodId method, std::uint32_t password)
{
    request_.method = method;
    request_.password = password;
    // Cleared so that no fields from an earlier call go to the register as inputs.
    request_.fields.clear();
    answer_.fields.clear();
    answer_.resultCode = vontel::rc::Ok;
    target_->Execute(request_, answer_);
    return answer_.resultCode;
}

void DeviceCommands::Status(std::string_view command, std::string& answer)
{
    // Exactly the code byte and a four-byte password.
    if (command.size() != 5) {
        answer = Error(kStatusCommand, vontel::rc::BadLength);
        return;
    }
    // A nonzero result gives the two-byte error answer and no record.
    if (Integer code = Run(vontel::MethodId::GetECRStatus, PasswordOf(command))) {
        answer = Error(kStatusCommand, code);
        return;
    }
    const vontel::Fields& f = answer_.fields;
    answer = Error(kStatusCommand, vontel::rc::Ok);
    answer.push_back(static_cast<char>(IntField(f, PropertyId::OperatorNumber)));
    std::string version = BytesField(f, PropertyId::ECRSoftVersion);
    // Padded with zeros or cut to exactly 4 bytes.
    version.resize(4, '\0');
    answer += version;
    PutLE(answer, static_cast<std::uint32_t>(IntField(f, PropertyId::ECRBuild)), 2);
    PutDateParts(answer, f, PropertyId::ECRSoftDate, false);
    answer.push_back(static_cast<char>(IntField(f, PropertyId::LogicalNumber)));
    PutLE(answer, static_cast<std::uint32_t>(IntField(f, PropertyId::OpenDocumentNumber)), 2);
    PutLE(answer, static_cast<std::uint32_t>(IntField(f, PropertyId::ECRFlags)), 2);
    // Mode in the low nibble, mode status in the high nibble: mode 4 with status 2 gives 0x24.
    answer.push_back(static_cast<char>((IntField(f, PropertyId::ECRMode) & 0x0F) |
                                       ((IntField(f, PropertyId::ECRModeStatus) & 0x0F) << 4)));
    answer.push_back(static_cast<char>(IntField(f, PropertyId::ECRAdvancedMode)));
    answer.push_back(static_cast<char>(IntField(f, PropertyId::PortNumber)));
    answer.append(4 + 2 + 3, '\0'); // fiscal memory version, build and date: the model has none
    PutDateParts(answer, f, PropertyId::Date, false);
    PutDateParts(answer, f, PropertyId::Time, true);
    answer.push_back('\0'); // fiscal memory flags
    // The serial number's leading digits as a 4-byte number; the INN below gets 6 bytes.
    PutLE(answer, DigitsValue(BytesField(f, PropertyId::SerialNumber), 4), 4);
    PutLE(answer, static_cast<std::uint32_t>(IntField(f, PropertyId::SessionNumber)), 2);
    answer.append(2 + 1 + 1, '\0'); // free session records, registrations made and left
    PutLE(answer, DigitsValue(BytesField(f, PropertyId::INN), 6), 6);
}

void DeviceCommands::CancelReceipt(std::string_view command, std::string& answer)
{
    if (command.size() != 5) {
        answer = Error(kCancelReceiptCommand, vontel::rc::BadLength);
        return;
    }
    answer = Error(kCancelReceiptCommand, Run(vontel::MethodId::CancelCheck, PasswordOf(command)));
}

void DeviceCommands::DeviceType(std::string& answer)
{
    // Device type carries no password, so 0 is passed.
    const Integer code = Run(vontel::MethodId::GetDeviceMetrics, 0);
    answer = Error(kDeviceTypeCommand, code);
    if (code != vontel::rc::Ok)
        return;
    const vontel::Fields& f = answer_.fields;
    // One byte for each field, in this order, followed by the description bytes with no length or
    // padding.
    for (PropertyId id : {PropertyId::UMajorType, PropertyId::UMinorType, PropertyId::UMajorProtocolVersion,
                          PropertyId::UMinorProtocolVersion, PropertyId::UModel, PropertyId::UCodePage})
        answer.push_back(static_cast<char>(IntField(f, id)));
    answer += BytesField(f, PropertyId::UDescription);
}

} // namespace emu
