#pragma once
// A named front end of the log file: every line carries the owner's class name, and the bytes
// sent to and received from a device are dumped as hex.
#include "LogFile.h"

#include <cstddef>
#include <exception>
#include <span>
#include <string>
#include <string_view>

namespace common {

class TLogger {
public:
    explicit TLogger(std::string name, TLogFile& file = GetLogFile());

    const std::string& Name() const { return FName; }
    bool Enabled() const { return FFile.Enabled(); }

    // Name + " " + the message's pieces (texts, UTF-16 texts, numbers), put together by the log
    // itself: nothing is made for a line while the log is off, nor copied on its way when it is on.
    template <class... Parts>
    void Info(const Parts&... message) const
    {
        if (Enabled()) FFile.Info(Pieces(message...));
    }
    template <class... Parts>
    void Debug(const Parts&... message) const
    {
        if (Enabled()) FFile.Debug(Pieces(message...));
    }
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
    template <std::size_t N>
    struct LinePieces {
        TLogPiece pieces[N];
        operator std::span<const TLogPiece>() const { return pieces; }
    };
    template <class... Parts>
    LinePieces<sizeof...(Parts) + 2> Pieces(const Parts&... message) const
    {
        return {{TLogPiece(FName), TLogPiece(" "), TLogPiece(message)...}};
    }
    std::string Line(std::string_view message) const;

    std::string FName;
    TLogFile& FFile;
};

} // namespace common
