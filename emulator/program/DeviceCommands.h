#pragma once
// What the emulated register does with the data of one command frame: a driver member call of the
// generic encoding (whole, or in parts with the part command F6, see vontel/SerialLink.h), or one
// of the device commands the server itself sends:
//   11 <password:4>  status; the 50 bytes after code and error byte, the mode at offset 15
//   88 <password:4>  cancel the open receipt
//   FC               device type: type, subtype, protocol version and subversion, model, code
//                    page, then the model's name in Windows-1251
// Any other command is answered with its code and error 0x37 ("not supported").
#include "Register.h"
#include "Wire.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace emu {

inline constexpr std::uint8_t kStatusCommand = 0x11;
inline constexpr std::uint8_t kCancelReceiptCommand = 0x88;
inline constexpr std::uint8_t kDeviceTypeCommand = 0xFC;
// The status record after the code and error byte, and where its mode byte sits.
inline constexpr std::size_t kStatusRecordSize = 50;
inline constexpr std::size_t kStatusModeOffset = 15;

class DeviceCommands {
public:
    explicit DeviceCommands(std::shared_ptr<vontel::Register> target);

    // The answer to command; never longer than maxAnswer (the most one frame carries).
    void Execute(std::string_view command, std::size_t maxAnswer, std::string& answer);

private:
    // A request given in parts is answered in parts, however short the answer.
    void MemberCall(std::string_view request, std::size_t maxAnswer, std::string& answer, bool inParts);
    void Part(std::string_view command, std::size_t maxAnswer, std::string& answer);
    // The held answer from offset on, as much as fits.
    void AnswerPart(std::size_t offset, std::size_t maxAnswer, std::string& answer) const;
    void Status(std::string_view command, std::string& answer);
    void CancelReceipt(std::string_view command, std::string& answer);
    void DeviceType(std::string& answer);
    // Runs a method of the register with no inputs; its answer is left in answer_.
    vontel::Integer Run(vontel::MethodId method, std::uint32_t password);

    std::shared_ptr<vontel::Register> target_;
    vontel::Request request_;
    vontel::Answer answer_;
    std::string message_; // a request taken in parts
    std::string held_;    // an answer given out in parts
};

} // namespace emu
