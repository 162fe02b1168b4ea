#pragma once
// The errors of the device layer. EDriverError carries the result code that the automation object
// reports; its message is the translated text of that code.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace halvex {

// Result codes raised by the device layer.
inline constexpr std::int32_t kErrNoConnection = -1;    // "Нет связи"
inline constexpr std::int32_t kErrPortUnavailable = -2; // "СOM порт недоступен"
inline constexpr std::int32_t kErrPortBusy = -3;        // "СOM порт занят другим приложением"

// The text of a device-layer code in the current language; empty for other codes.
std::string DriverErrorText(std::int32_t code);

class EDriverError : public std::runtime_error {
public:
    // Create2: any code with its own message (UTF-8).
    EDriverError(std::int32_t code, const std::string& message);
    // One of the device layer's own codes, with its text.
    explicit EDriverError(std::int32_t code);

    std::int32_t ErrorCode() const { return FErrorCode; }
    // The message as wide text.
    std::u16string WideMessage() const;

private:
    std::int32_t FErrorCode;
};

// A frame that cannot be built or read: "Некорректный формат пакета". Deliberately no
// EDriverError, so the automation object reports it with its generic code.
class EPacketFormatError : public std::runtime_error {
public:
    EPacketFormatError();
};

} // namespace halvex
