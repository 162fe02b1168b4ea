/*
 * Builds a named logger's lines and hands them to the shared log file. Messages get the owner's
 * name in front, and method values are masked by the method's name. Device traffic is cut into hex
 * lines. Each writing path checks Enabled before it builds any text, so a disabled log costs no
 * formatting.
 */
#include "Logger.h"

#include "BinUtils.h"
#include "LogMask.h"

namespace common {

namespace {
// Data bytes per dump line: 50 bytes give lines of 20, 20 and 10 bytes.
constexpr std::size_t kBytesPerLine = 20;
} // namespace

TLogger::TLogger(std::string name, TLogFile& file) : FName(std::move(name)), FFile(file) {}

std::string TLogger::Line(std::string_view message) const
{
    std::string line;
    line.reserve(FName.size() + 1 + message.size());
    line.append(FName).append(" ").append(message);
    return line;
}

void TLogger::Error(std::string_view message, const std::exception* err) const
{
    if (!Enabled()) return;
    std::string line = Line(message);
    if (err) line.append(" (").append(err->what()).append(")");
    FFile.Error(line);
}

void TLogger::WriteMethodName(std::string_view methodName) const
{
    Debug(methodName);
}

void TLogger::WriteMethodValue(std::string_view methodName, const TLogValue& value) const
{
    if (!Enabled()) return;
    std::string text(methodName);
    // The value is masked by the method's name: "SetPassword" with the value 30 gives
    // "SetPassword: ***". An empty value stays empty.
    text.append(": ").append(MaskedValue(methodName, value.ToText()));
    Debug(text);
}

void TLogger::WriteSeparator() const
{
    Info(std::string_view("------------------------------------------------------------"));
}

void TLogger::WriteTxData(std::string_view data) const
{
    WriteData("-> ", data);
}

void TLogger::WriteRxData(std::string_view data) const
{
    WriteData("<- ", data);
}

void TLogger::WriteData(std::string_view prefix, std::string_view data) const
{
    if (!Enabled()) return; // the device layer dumps every byte: no hex work while logging is off
    // A do-while, so empty data still writes one line with the prefix alone. Each pass takes at
    // most kBytesPerLine bytes off the front of data until none is left.
    do {
        const auto chunk = data.substr(0, kBytesPerLine);
        data.remove_prefix(chunk.size());
        std::string text(prefix);
        text.append(StrToHex(chunk));
        Debug(text);
    } while (!data.empty());
}

} // namespace common
