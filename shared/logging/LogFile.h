#pragma once
// The process-wide log file: levels, one lock, rotation by size. Off until Enabled and FileName
// are set. Lines are "[time stamp] [thread id] [LEVEL] text" + CR LF, written in the system's
// 8-bit code page, with secrets masked (LogMask.h). Each line is one write to the file before the
// call that logs it returns, so a process killed right afterwards still leaves it there. Several
// processes may share the file: it is opened for appending, and one of them rotates it.
#include "LogValue.h"
#include "UniqueFd.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace common {

// Local time of a line, broken down as the time stamp shows it.
struct LogTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// One piece of a line's text: UTF-8, UTF-16 as a host passes its texts, or a whole number. A line
// given in pieces is put together in the log's own room, so logging a call makes no text of its own.
class TLogPiece {
public:
    TLogPiece(std::string_view text) : FUtf8(text) {}
    TLogPiece(const char* text) : FUtf8(text) {}
    TLogPiece(const std::string& text) : FUtf8(text) {}
    TLogPiece(std::u16string_view text) : FKind(Kind::Utf16), FUtf16(text) {}
    TLogPiece(const std::u16string& text) : FKind(Kind::Utf16), FUtf16(text) {}
    TLogPiece(std::int64_t number) : FKind(Kind::Number), FNumber(number) {}
    TLogPiece(int number) : TLogPiece(std::int64_t{number}) {}

    // The piece in UTF-8 (a number in decimal) after what out holds.
    void AppendTo(std::string& out) const;

private:
    enum class Kind { Utf8, Utf16, Number };
    Kind FKind = Kind::Utf8;
    std::string_view FUtf8;
    std::u16string_view FUtf16;
    std::int64_t FNumber = 0;
};

class TLogFile {
public:
    using Clock = std::function<LogTime()>;
    using ThreadIdSource = std::function<std::uint64_t()>;

    TLogFile();
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    // "dd.mm.yyyy hh:nn:ss.zzz"
    static std::string GetTimeStamp(const LogTime& time);
    static std::string GetTimeStamp();
    // "[time stamp] [thread id, at least 8 digits] "
    static std::string GetLineHeader(const LogTime& time, std::uint64_t threadId);
    static std::string GetLineHeader();
    static LogTime LocalNow();
    static std::uint64_t CurrentThreadId();

    bool Enabled() const { return FEnabled.load(std::memory_order_relaxed); }
    // A different value closes the file.
    void SetEnabled(bool value);
    std::string FileName() const;
    // A different name closes the file; the next line opens the new one.
    void SetFileName(const std::string& value);
    // Rotation threshold in MiB; 0 never rotates.
    int MaxFileSize() const;
    void SetMaxFileSize(int value);
    // Numbered copies kept on rotation; 0 keeps none (and so never rotates).
    int MaxFileCount() const;
    void SetMaxFileCount(int value);

    void Trace(std::string_view data);
    void Info(std::string_view data);
    void Error(std::string_view data);
    void Debug(std::string_view data);
    // One line of the pieces, one after the other.
    void Info(std::span<const TLogPiece> pieces);
    void Debug(std::span<const TLogPiece> pieces);
    // Data + " " + the exception's message.
    void Error(std::string_view data, const std::exception& e);

    // Data followed by the parameter list text, "(p1, p2)".
    void Trace(std::string_view data, const TVariantArray& params);
    void Info(std::string_view data, const TVariantArray& params);
    void Error(std::string_view data, const TVariantArray& params);
    void Debug(std::string_view data, const TVariantArray& params);
    // Data + "=" + the value text.
    void Debug(std::string_view data, const TLogValue& result);
    void Debug(std::string_view data, const TVariantArray& params, const TLogValue& result);

    // Where the header takes its time and thread id from; empty functions restore the system's.
    void SetHeaderSource(Clock clock, ThreadIdSource threadId);

private:
    void WriteLine(std::string_view levelTag, std::string_view text);
    void WriteLine(std::string_view levelTag, std::span<const TLogPiece> pieces);
    void WriteParams(std::string_view levelTag, std::string_view data, const TVariantArray& params);
    // Lock held by the callers of these.
    // The header of a line written now; returns the second it shows, as a count.
    std::int64_t AppendHeader(std::string& line);
    // The time stamp's text up to its milliseconds, made anew when the second changes.
    void StampSecond(std::int64_t second, const LogTime& time);
    void WriteText(std::string_view bytes, std::int64_t second);
    bool RotationOn() const { return FMaxFileSize > 0 && FMaxFileCount > 0; }
    // Whether FFileName still names the open file (another process may have rotated it away).
    bool IsCurrentFile() const;
    void OpenLogFile();
    void CloseLogFile();
    void RotateFiles();

    UniqueFd FHandle;
    dev_t FFileDevice = 0; // identity of the open file
    ino_t FFileNode = 0;
    std::string FFileName;
    std::atomic<bool> FEnabled{false};
    int FMaxFileSize = 0;
    int FMaxFileCount = 0;
    Clock FClock;
    ThreadIdSource FThreadId;
    // The line being written, its text before and after masking, and the masking's own room: their
    // room is kept for the next line.
    std::string FLine;
    std::string FText;
    std::string FMasked;
    std::string FMaskRoom;
    std::int64_t FStampSecond = -1;
    char FStampText[32] = {}; // "[dd.mm.yyyy hh:nn:ss." of FStampSecond
    std::size_t FStampSize = 0;
    std::int64_t FCheckedSecond = -1; // when the file's identity was last checked
    mutable std::mutex FLock; // guards every field above
};

// The one log file of the process, created on first use.
TLogFile& GetLogFile();

} // namespace common
