#pragma once
// A named front end of the log file: every line carries the owner's class name, and the bytes
// sent to and received from a device are dumped as hex.
#include "LogFile.h"

#include <exception>
#include <string>
#include <string_view>

namespace common {

class TLogger {
public:
    explicit TLogger(std::string name, TLogFile& file = GetLogFile());

    const std::string& Name() const { return FName; }
    bool Enabled() const { return FFile.Enabled(); }

    void Info(std::string_view message) const;
    void Debug(std::string_view message) const;
    // Name + " " + message + " (" + err's message + ")"; without the bracket when err is null.
    void Error(std::string_view message, const std::exception* err = nullptr) const;

    void WriteMethodName(std::string_view methodName) const;
    // "name: value"
    void WriteMethodValue(std::string_view methodName, const TLogValue& value) const;
    // 60 hyphens.
    void WriteSeparator() const;
    // "-> " and "<- " dumps, 20 bytes a line; empty data gives the prefix alone.
    void WriteTxData(std::string_view data) const;
    void WriteRxData(std::string_view data) const;
    void WriteData(std::string_view prefix, std::string_view data) const;

private:
    std::string Line(std::string_view message) const;

    std::string FName;
    TLogFile& FFile;
};

} // namespace common
