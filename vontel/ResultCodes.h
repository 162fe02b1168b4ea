#pragma once
// Result codes and their descriptions: one table for the driver (ResultCodeDescription) and the
// virtual register (ReadErrorDescription). Negative codes are the driver's own, 0..255 the device's.
// The driver's texts follow the language the programs are set to; the register answers in Russian.
#include "Value.h"

#include <optional>

namespace vontel {

namespace rc {
inline constexpr Integer Ok = 0;
inline constexpr Integer NoLink = -1;           // the exchange failed
inline constexpr Integer PortUnavailable = -2;  // the port named by the port map cannot be used
inline constexpr Integer BadAnswer = -3;        // the answer could not be decoded
inline constexpr Integer RequestTooLong = -4;   // a property value too long for a request
inline constexpr Integer NotSupportedByDriver = -5;
inline constexpr Integer PortBusy = -6;         // another program holds the serial port
inline constexpr Integer Cancelled = -7;        // the wait for the register was ended (Vontel::CancelWait)
inline constexpr Integer PortLocked = -18;      // another client holds the port's lock (LockPort)
inline constexpr Integer MoneyOverflow = 0x20;  // 32, a money register would pass its range
inline constexpr Integer BadParameters = 0x33;  // 51
inline constexpr Integer NoData = 0x34;         // 52
inline constexpr Integer BadParameterForSettings = 0x35; // 53
inline constexpr Integer NotSupported = 0x37;   // 55
inline constexpr Integer WrongPassword = 0x4F;  // 79
inline constexpr Integer PrintingPrevious = 0x50; // 80
inline constexpr Integer MultiplicationOverflow = 0x60; // 96
inline constexpr Integer TableNotDefined = 0x5D;  // 93
inline constexpr Integer BadOperation = 0x5E;   // 94
inline constexpr Integer NotInSubmode = 0x72;   // 114
inline constexpr Integer NotInMode = 0x73;      // 115
inline constexpr Integer FieldNotEditable = 0x7A; // 122
inline constexpr Integer DateMismatch = 0x7C;   // 124
inline constexpr Integer BadDateFormat = 0x7D;  // 125
inline constexpr Integer BadLength = 0x7E;      // 126
inline constexpr Integer ConfirmDateTime = 0xC0; // 192
} // namespace rc

// The description of a known code as the register has it (Russian), else nothing.
std::optional<Text> FindResultCodeDescription(Integer code);
// The driver's description, in the language the programs are set to (common::GetRes); an unknown
// code gives "Неизвестная ошибка".
Text ResultCodeDescription(Integer code);
// A Russian text of the register's that the driver hands on (a mode's description, a server's
// error), in the language the programs are set to; a text the catalogue lacks stays as it is.
Text InUserLanguage(const Text& text);

} // namespace vontel
